#pragma once

// The filter grid: a grid bound to the host's SELECT texts, with one quick-filter box over each
// visible column, a row-count label, a clear label and the 600 ms delay timer. The host answers
// the control's events (connect them with Qt::DirectConnection: the by-reference arguments carry
// the host's answers back).
//
// Two events share their names with members: the event Load() and the member Load(CallRefresh),
// the event RefreshMC(Openstr) and the member RefreshMC(). Connect the events with
// qOverload<>(&FilterMC::Load) and qOverload<QString &>(&FilterMC::RefreshMC).

#include "ClsKovraCellExt.h"
#include "FilterHost.h"
#include "KovraCell.h"

#include <QVector>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QMenu;
class QTimer;

namespace kovra {

class BackgroundRows;
class UTextbox;

class FilterMC : public QWidget, public FilterHost {
    Q_OBJECT

public:
    static constexpr int DelayMilliseconds = 600;
    // Read in a few milliseconds, and more than any window shows.
    static constexpr int DefaultRowsShownFirst = 1000;

    explicit FilterMC(QWidget *parent = nullptr);
    ~FilterMC() override;

    QTimer *TimDelay() const override { return UTimDelay; }
    QCheckBox *ChkBlur() const override { return UChkBlur; }
    QObjectList Controls() const { return children(); }
    UTextbox *FastFilter(int Index) const override;
    KovraCell *MC() const override { return UMC; }
    bool CanRefresh() const { return m_canRefresh; }
    void setCanRefresh(bool value) { m_canRefresh = value; }

    // Shows the host's menu at (x, y) in the control's pixels (the control's origin when both are
    // negative); DefaultMenu is made the menu's active entry.
    void PopupMenu(QMenu *PMenu, int Flags = 0, int x = -1, int y = -1, QAction *DefaultMenu = nullptr);
    // The set-up: the events Load, GetMCTitleAndTpye and SetFastFilter, the columns and boxes;
    // with CallRefresh the first refresh follows after the delay.
    void Load(bool CallRefresh);
    // A load of a shop file shows its first rows when they are read and takes the rest from the
    // event loop, read meanwhile on a thread of its own; the count label says that it is still
    // reading, and the colouring, the count and DoCountAndSum follow the last row. A new load or
    // the end of the control stops the one before.
    void RefreshMC();
    void LoadFromDBBySqlCom(const QString &Openstr);
    void ClearFastFilter();

    // Whether a load is still reading rows.
    bool isReading() const { return bool(m_reading); }
    // Waits for the rest of the load under the busy cursor (after a moment with a progress display
    // and its cancel button), so that what reads the whole list reads all of it. False when the
    // operator cancelled the wait; the reading goes on.
    bool completeRows();
    // How many rows a load reads before it shows them (what a refresh waits for); a list of no more
    // rows is complete when RefreshMC returns.
    int rowsShownFirst() const { return m_rowsShownFirst; }
    void setRowsShownFirst(int rows) { m_rowsShownFirst = std::max(rows, 1); }

    // Makes the box over column `nameColumn` search `combinedColumn` (with r and l folded into n),
    // a mnemonic field of the set-up query that holds a record's names and their initials, when the
    // name has no mnemonic companion of its own: pinyin initials then find the record in any of its
    // names. False when the query has no such field or no such column.
    bool SearchCombinedMnemonic(const QString &nameColumn, const QString &combinedColumn);

    // FilterHost
    void setUpFieldsRead(const QStringList &names) override { m_setUpFields = names; }
    int fastFilterCount() const override { return int(UFastFilter.size()); }
    UTextbox *addFastFilter(int Index) override;
    QString hostName() const override { return objectName(); }

    // Parts of the control, by the names the host and the tests find them by.
    KovraCell *const UMC;
    QTimer *const UTimDelay;
    QCheckBox *const UChkBlur;
    QLabel *const LabMCCount;
    QLabel *const LabUFastFilterClear;

    // The texts the grid shows in shadow mode.
    KovraTextMatrix CellTitleTexts;
    KovraTextRefTable CellTitleTextsPtr;
    KovraTextMatrix CellTexts;
    KovraTextRefTable CellTextsPtr;

signals:
    void Load();
    void GetMCTitleAndTpye(QString &Openstr, int &HideCols);
    void SetFastFilter();
    void RefreshMC(QString &Openstr);
    void DoCountAndSum();
    void MCEventTriggered(QString EventName, short Button, float x, float y, int Row, int Col, short Shift,
        QString OldValue, int ErrNum, QString ClickText, bool Desc, QVector<bool> &ColsWidthResize);
    void FastFilterEvents(QString &EventName, int &Index, short &Button, float &x, float &y, short &KeyAscii,
        short &Shift, short &KeyCode);
    void BeforeSetMCColour(bool &AsStyle1);
    void AfterSetMCColour();
    // Rows firstRow .. lastRow of a load still reading have come into the grid, banded or not
    // yet: a host may colour them as AfterSetMCColour will colour all rows once the last is in.
    // The grid is redrawn after it, where these rows show.
    void rowsRead(int firstRow, int lastRow);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UserControl_Initialize();
    void UTimDelay_Timer();
    void UChkBlur_Click();
    void UMC_EventTriggered(QString &EventName, short &Button, float &x, float &y, int &Row, int &Col, short &Shift,
        QString &OldValue, int &ErrNum, QString &ClickText, bool &Desc, QVector<bool> &ColsWidthResize);
    void UMC_MouseMove(int Row);
    void UFastFilter_Events(int Index, QString &EventName, short &KeyCode, short &KeyAscii, short &Button, short &Shift,
        float &x, float &y);
    void keyPress(int Index, short &KeyAscii);
    // Whether a release of the button at y (twips) opens the column's value list, which lists
    // the values of the whole list.
    bool opensValueList(int Index, short Button, float y) const;
    void LabMCCount_MouseDown();
    void LabUFastFilterClear_Click();
    // Runs one numbered step and reports its failure, the load going on.
    using StepRunner = std::function<void(int step, const std::function<void()> &body)>;
    void loadRows(const QString &Openstr, const StepRunner &step);
    // The loading of Part 5.2 in one go, for a connection that cannot be read beside.
    void loadAtOnce(const QString &Openstr);
    // The shop file a load can read on a connection of its own; empty when there is none.
    static QString backgroundDatabasePath();
    // Takes the rows read meanwhile into the grid; true while more are to come. Rethrows the
    // reading's failure.
    bool takeReadRows();
    void appendReadRows(std::vector<KovraTextTable> parts, int rows);
    void fitWidthsToFirstRows(bool complete);
    void readTimer_Timer();
    void finishLoad(const StepRunner &step);
    void showReadingCount();
    void stopReading();
    void layOutGrid();
    UTextbox *makeBox(int Index);
    // Each quick-filter box is named after the title of the column it filters.
    void nameFastFilters();

    std::vector<UTextbox *> UFastFilter;
    bool m_canRefresh = false;
    // The load still reading, with its SELECT and the steps that report its failures.
    std::unique_ptr<BackgroundRows> m_reading;
    QString m_readingOpenstr;
    StepRunner m_readingSteps;
    // Whether its rows have replaced those of the load before.
    bool m_readingShown = false;
    QTimer *const m_readTimer;
    int m_rowsShownFirst = DefaultRowsShownFirst;
    QStringList m_setUpFields;
};

} // namespace kovra
