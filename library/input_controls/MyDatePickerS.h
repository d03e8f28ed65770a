#pragma once

// A period picker: a start and an end date, each with its switch, and buttons that set common
// periods in one press. Index 0 is the start of the period, index 1 its end.

#include <QVariantMap>
#include <QWidget>

#include <array>

class QCheckBox;
class QPushButton;

namespace kovra {

class DTPicker;

class MyDatePickerS : public QWidget {
    Q_OBJECT
public:
    static constexpr int HeightTwips = 660;
    static constexpr int Style0WidthTwips = 4305;
    static constexpr int Style1WidthTwips = 6285;

    explicit MyDatePickerS(QWidget *parent = nullptr);
    ~MyDatePickerS() override;

    std::array<QCheckBox *, 2> Chk {};
    std::array<DTPicker *, 2> DTPickers {};
    QPushButton *cmdYear = nullptr;
    QPushButton *cmdMonth = nullptr;
    QPushButton *cmdLastMonth = nullptr;
    QPushButton *cmdNextMonth = nullptr;
    QPushButton *LastDay = nullptr;
    QPushButton *NextDay = nullptr;
    QPushButton *CmdYestoday = nullptr;
    QPushButton *cmdToday = nullptr;
    QPushButton *cmdAll = nullptr;

    qint32 Style() const { return m_style; }
    void setStyle(qint32 value);
    // Throws std::out_of_range for an index other than 0 and 1.
    bool DateEnable(qint32 Index) const;
    void setDateEnable(qint32 Index, bool value);
    // Reports a bad index (and reads as the empty text).
    QString SelDate(qint32 Index) const;
    // Accepts the empty text or a date text; any other text is ignored; raises no event.
    void setSelDate(qint32 Index, const QString &value);

    void ReadProperties(const QVariantMap &PropBag);
    void WriteProperties(QVariantMap &PropBag) const;

    // The buttons' clicks.
    void cmdYear_Click();
    void cmdMonth_Click();
    void cmdLastMonth_Click();
    void cmdNextMonth_Click();
    void LastDay_Click();
    void NextDay_Click();
    void CmdYestoday_Click();
    void cmdToday_Click();
    void cmdAll_Click();

signals:
    void DateChange();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();
    void DTPicker_PickDate();
    void Chk_Click();
    void bothSwitches(bool on);
    void setPeriod(const QString &start, const QString &end);
    template <typename Body> void guarded(const char *procedure, const int &step, Body body);
    // A period button: both switches on, then the period that compute() gives written and announced.
    template <typename Compute> void choosePeriod(const char *procedure, Compute compute);

    qint32 m_style = 0;
    int m_procedureDepth = 0;
};

} // namespace kovra
