#pragma once

// Reading widgets as a screen reader does, in-process: the accessible interface Qt hands a client,
// and every update the widgets announce while a client is said to listen.

#include <QAccessible>
#include <QStringList>
#include <QWidget>

// Only the platform says a client listens; the offscreen one is told so through its private side.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>

#include <vector>

namespace kovra::test {

struct Announcement {
    QObject *object = nullptr;
    QAccessible::Event type = QAccessible::InvalidEvent;
    int child = -1;
};

// Records the announcements and, when listening, makes QAccessible::isActive() true for the test's span.
class ListeningClient {
public:
    explicit ListeningClient(bool listening = true)
    {
        s_current = this;
        QAccessible::installUpdateHandler(&ListeningClient::record);
        setListening(listening);
    }
    ~ListeningClient()
    {
        setListening(false);
        QAccessible::installUpdateHandler(nullptr);
        s_current = nullptr;
    }
    static void setListening(bool listening)
    {
        if (QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(listening);
    }

    // Those of one object, of one kind.
    std::vector<Announcement> of(const QObject *object, QAccessible::Event type) const
    {
        std::vector<Announcement> out;
        for (const Announcement &a : announcements)
            if (a.object == object && a.type == type)
                out.push_back(a);
        return out;
    }

    std::vector<Announcement> announcements;

private:
    static void record(QAccessibleEvent *event)
    {
        if (s_current)
            s_current->announcements.push_back({event->object(), event->type(), event->child()});
    }
    static inline ListeningClient *s_current = nullptr;
};

inline QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

inline QString accessibleName(QObject *object)
{
    QAccessibleInterface *iface = accessible(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// A row of a table as a client reads it.
inline QStringList rowTexts(QAccessibleTableInterface *table, int row)
{
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c) {
        QAccessibleInterface *cell = table->cellAt(row, c);
        out << (cell ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>"));
    }
    return out;
}

} // namespace kovra::test
