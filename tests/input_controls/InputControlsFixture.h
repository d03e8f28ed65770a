#pragma once

// Shared set-up of the input-control tests: a recording platform whose clock is fixed
// (2024-03-15 10:30 unless a test sets another day before creating its controls).

#include "LibStrings.h"
#include "RecordingPlatform.h"
#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

class InputControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.fixedNow = QDateTime(QDate(2024, 3, 15), QTime(10, 30));
        kovra::reloadLibStrings();
    }
    void setToday(const QDate &day) { platform.fixedNow = QDateTime(day, QTime(10, 30)); }

    kovra::ScopedRecordingPlatform platform;
};

// One argument set of an event as a host received it.
struct RecordedEvent {
    QString name;
    short keyCode, keyAscii, button, shift;
    float x, y;
};

// A wheel turn delivered as the window system delivers it: to the widget under the pointer.
inline bool turnWheel(QWidget *widget, QPoint pos, int distance)
{
    QWheelEvent event(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), QPoint(0, distance), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// A pointer move over a widget with no button down (QTest moves the cursor only).
inline void movePointer(QWidget *widget, QPointF pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline QColor pixel(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

using kovra::test::typeText;

// A message box of the program, answered as soon as it is up. The window system gives the
// activation back to the program's window only after the program has gone on (afterwards), as a
// real display does.
inline void answerMessageBoxThen(QWidget &window, const std::function<void()> &afterwards)
{
    QTimer answer;
    int ticks = 0;
    QObject::connect(&answer, &QTimer::timeout, [&ticks] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && (QApplication::activeWindow() == box || ++ticks > 100))
            box->accept();
    });
    answer.start(10);
    QMessageBox::warning(&window, QStringLiteral("Kovra"), QStringLiteral("用户编号错误!"));
    answer.stop();
    afterwards();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}
