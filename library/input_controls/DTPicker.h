#pragma once

// A date box: a text box that shows a date as "yyyy-MM-dd", with a drop button at its right end
// that opens a calendar under the box. Typed dates (and the compact digit forms on Enter) are
// committed, Esc undoes typing, the mouse wheel steps the year, month or day under the pointer.

#include <QVariantMap>
#include <QWidget>

namespace kovra {

class UTextbox;
class MyDate;
class clsHookWindowMsg;

class DTPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int DropButtonSize = 17;

    explicit DTPicker(QWidget *parent = nullptr);
    ~DTPicker() override;

    UTextbox *const Txt;
    QWidget *const Picture1;
    MyDate *const MyDate1;

    // The text box takes the focus, so it carries the picker's name as well.
    void setAccessibleName(const QString &name);

    bool CanBeEmpty() const;
    void setCanBeEmpty(bool value);
    // 0 none, 1 single.
    short BorderStyle() const;
    void setBorderStyle(short value);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool value);
    QString SelDate() const { return m_selDate; }
    // Accepts the empty text or a date text (shown as "yyyy-MM-dd"); any other text is ignored.
    void setSelDate(const QString &value);

    // Receives the text box's window messages from the hook.
    void C_HookWindowMsg_GetWindowMessage(qint32 &Result, QWidget *cHwnd, qint32 Message, qint32 wParam, qint32 lParam);

    // The click of the drop button.
    void openCalendar();
    bool isCalendarOpen() const;

    // The commit of Enter: the typed date, or the date of a compact digit form, becomes SelDate
    // and PickDate is raised; any other text changes nothing. A host that moves on by other keys
    // (the grid's date editor) commits so first.
    void commitTyped();

    void ReadProperties(const QVariantMap &PropBag);
    void WriteProperties(QVariantMap &PropBag) const;

    QSize sizeHint() const override;

signals:
    void PickDate();
    // Every event of the text box, after the picker's own handling. Connect with Qt::DirectConnection.
    void TxtEvents(
        QString &EventName, short &KeyCode, short &KeyAscii, short &Button, short &Shift, float &x, float &y);
    void PropertyChanged(const QString &PropertyName);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void layOut();
    void onTxtEvents(
        QString &EventName, short &KeyCode, short &KeyAscii, short &Button, short &Shift, float &x, float &y);
    void showSelDate();
    void closeCalendar();
    void onCalendarPick();
    void onCalendarMouseMove(short &Button, short &Shift, float &x, float &y);
    void onCalendarMouseDown(short &Button, short &Shift, float &x, float &y);
    void onCalendarMouseUp(short &Button, short &Shift, float &x, float &y);

    QString m_selDate;
    bool m_enabled = true;
    qint32 m_pointerX = 0;
    bool m_beenInside = false;
    clsHookWindowMsg *m_hook = nullptr;
};

// The date text a compact digit form stands for (8, 7 or 6 digits), or the empty text.
QString dateTextOfDigits(const QString &digits);

} // namespace kovra
