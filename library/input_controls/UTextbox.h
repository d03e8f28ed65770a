#pragma once

// A one-line text box that reports all its happenings through one event, Events, whose
// arguments a host may change: KeyCode of "KeyDown"/"KeyUp" and KeyAscii of "KeyPress" go back to
// the box (KeyAscii 0 keeps the character out). A middle-button press empties an unlocked box.

#include <QFont>
#include <QLineEdit>
#include <QVariantMap>
#include <QWidget>

#include <utility>

namespace kovra {

class UTextbox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText USER true)
public:
    explicit UTextbox(QWidget *parent = nullptr);
    ~UTextbox() override;

    // The inner text box; it always fills the control.
    QLineEdit *const TB;

    QString Text() const;
    void setText(const QString &value);
    bool Enabled() const;
    void setEnabled(bool value);
    bool Locked() const;
    void setLocked(bool value);
    // 0 none, 1 single.
    short BorderStyle() const;
    void setBorderStyle(short value);
    // 0 left, 1 right, 2 centre.
    short Alignment() const;
    void setAlignment(short value);
    // Colours with red in the low byte, then green, then blue.
    qint32 ForeColor() const;
    void setForeColor(qint32 value);
    qint32 BackColor() const;
    void setBackColor(qint32 value);
    QString PasswordChar() const;
    void setPasswordChar(const QString &value);
    float FontSize() const;
    void setFontSize(float value);
    QWidget *hWnd() const { return TB; }
    // The inner box takes the focus, so it is the one a screen reader names: it gets the name too.
    void setAccessibleName(const QString &name)
    {
        QWidget::setAccessibleName(name);
        TB->setAccessibleName(name);
    }
    void setSelStart(qint32 value);
    void setSelLength(qint32 value);
    // The pixels over TB, left and right edge, in which the box's font draws the characters from
    // index `from` up to `to` (not included) of the shown text.
    std::pair<qreal, qreal> textSpan(int from, int to) const;

    // The persisted properties, as the form that holds the control stores them.
    void ReadProperties(const QVariantMap &PropBag);
    void WriteProperties(QVariantMap &PropBag) const;

    QSize sizeHint() const override;

    // Raises Events with the given name and arguments; used by the inner box.
    void raiseEvent(
        const QString &name, short &KeyCode, short &KeyAscii, short &Button, short &Shift, float &x, float &y);

signals:
    // Connect with Qt::DirectConnection: a handler's changes must reach the box.
    void Events(QString &EventName, short &KeyCode, short &KeyAscii, short &Button, short &Shift, float &x, float &y);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_passwordChar;
};

// Colour conversions for the controls' 32-bit colours (red in the low byte).
QColor colorFromCode(qint32 code);
qint32 codeFromColor(const QColor &color);
// The system's window background colour as a colour code.
qint32 systemWindowBackColor();
// The controls' font, Tahoma 8.25; where Tahoma is missing, the installed faces nearest to its
// metrics (narrow Latin digits, CJK glyphs).
QFont controlFont();

} // namespace kovra
