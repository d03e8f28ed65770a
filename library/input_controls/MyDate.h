#pragma once

// A month calendar painted on a surface of fixed size (269 x 155 pixels). Four arrow areas step
// the shown month by years and months; a press picks a day, today or (when allowed) no date.

#include <QDate>
#include <QImage>
#include <QWidget>

namespace kovra {

class MyDate : public QWidget {
    Q_OBJECT
public:
    static constexpr int SurfaceWidth = 269;
    static constexpr int SurfaceHeight = 155;
    static constexpr int BackgroundWidth = 267;
    static constexpr int BackgroundHeight = 151;

    explicit MyDate(QWidget *parent = nullptr);
    ~MyDate() override;

    bool CanBeEmpty() const { return m_canBeEmpty; }
    void setCanBeEmpty(bool value);
    QDate Today() const { return m_today; }
    void setToday(const QDate &value) { m_today = value; }
    QWidget *GetHwnd() { return this; }
    // The selected date as a date text; the empty text is no date.
    QString SelDate() const { return m_selDate; }
    // Accepts the empty text or a date text, stored unchanged; any other text is ignored.
    void setSelDate(const QString &value);
    // The shown date as "yyyy-MM-dd".
    QString ShowDate() const;
    void setShowDate(const QString &value);
    void Draw();

    // The retained surface the widget shows.
    const QImage &surface() const { return m_surface; }
    // The press handling at a point of the surface, as a press of the mouse runs it.
    void pressAt(short Button, short Shift, float x, float y);

    // The fixed background picture (band, arrows, weekday names, today ellipse).
    static const QImage &backgroundPicture();

signals:
    void PickDate();
    void MDExitFocus();
    void MDLostFocus();
    // Forwarded mouse events after the calendar's own handling; connect with Qt::DirectConnection.
    void MouseMove(short &Button, short &Shift, float &x, float &y);
    void MouseDown(short &Button, short &Shift, float &x, float &y);
    void MouseUp(short &Button, short &Shift, float &x, float &y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QDate firstOfShownMonth() const;
    int leadOfShownMonth() const;

    QDate m_shown;
    QDate m_today;
    QString m_selDate;
    bool m_canBeEmpty = false;
    short m_lastButton = 0;
    float m_lastX = 0;
    float m_lastY = 0;
    QImage m_surface;
};

} // namespace kovra
