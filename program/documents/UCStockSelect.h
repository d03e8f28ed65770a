#pragma once

// The stock panel of a document screen: what the document may take its lines from (the stock for
// purchase receipts and sales issues, the partner's returnable lots for returns) in a filter grid,
// picked by a double click or by Enter in a quick-filter box. Nothing answers the grid until the
// first StartToWork.

#include "StockSelectLogic.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace kovra {

class ClsDBFunction;

class FilterMC;
class KovraCell;

class UCStockSelect : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Mode READ Mode WRITE setMode)
    Q_PROPERTY(qint32 SelectedUnitSn READ SelectedUnitSn WRITE setSelectedUnitSn)
public:
    // The partners are read through `db`.
    explicit UCStockSelect(ClsDBFunction &db, QWidget *parent = nullptr);
    // Stores the column widths under the mode's key once started.
    ~UCStockSelect() override;

    int Mode() const { return m_mode; }
    // The document kind 1-4; sets up the stock filter box for it.
    void setMode(int mode);
    qint32 SelectedUnitSn() const { return m_partner; }
    // 0 clears the partner without a refresh; another number that names exactly one partner
    // becomes the partner (any other clears it), and the list refreshes.
    void setSelectedUnitSn(qint32 partner);
    // The first call loads the list and puts the focus into the 商品名称 box; later calls do nothing.
    void StartToWork();
    void RefreshStock();
    // After a posting (not an unposting, which may take an item from the partner's list) that
    // moved the stock of `lots`: their stock is read again and put in place, so that the cost does
    // not grow with the list; where a row would appear or go, or the list is not a stock list, the
    // whole list is refreshed.
    void RefreshStockOf(const QList<qint32> &lots);
    bool started() const { return m_started; }
    // The filter box the last pick was made from (the 商品名称 box before any); it takes the focus
    // back when the picked line's quantity is entered.
    void focusFilterBox();

    QCheckBox *const ChkNotZero;
    QCheckBox *const ChkOnlyCurUnit;
    FilterMC *const FilterMC1;
    // Why the list shows nothing, or why Enter picked nothing; hidden otherwise.
    QLabel *const LabStockHint;

signals:
    // A row was picked: its 商品编号 and 流水号 (an empty cell reads 0), the row and the grid.
    void Selected(qint32 ItemSn, qint32 StreamSN, int Row, kovra::KovraCell *MC);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onRefresh(QString &Openstr);
    // The refresh as the boxes and the check boxes now stand.
    StockQuery currentQuery(const QString &handedIn) const;
    void onGridEvent(const QString &EventName, short Button, int Row);
    void onFilterBoxEvent(const QString &EventName, int Index, short KeyAscii, short KeyCode);
    void enterIn(int index);
    void showHint(const QString &text);
    void afterRefresh();
    void pick(int row);
    void delayRefresh();
    void scheduleFit();
    void fitToGrid();

    ClsDBFunction &m_db;
    int m_mode = 0;
    qint32 m_partner = 0;
    QString m_partnerShortName;
    bool m_started = false;
    bool m_placing = false;
    bool m_fitPending = false;
    int m_pickBox = -1;
    LotRows m_lotRows;
};

} // namespace kovra
