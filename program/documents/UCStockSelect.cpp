#include "UCStockSelect.h"

#include "StockSelectLogic.h"
#include "partners/UnitSelectLogic.h"

#include "CLSPublicEvents.h"
#include "ClsDBFunction.h"
#include "ClsKovraCellExt.h"
#include "Currency.h"
#include "FilterMC.h"
#include "InputCodes.h"
#include "Platform.h"
#include "UTextbox.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QTimer>

namespace kovra {

namespace {

using input::EvDblClick;
using input::EvKeyDown;
using input::EvKeyPress;

// Places in twips. The grid starts where the panel's layout leaves room for the check boxes.
constexpr int ChkTop = 60;
constexpr int ChkHeight = 255;
constexpr int ChkNotZeroLeft = 60;
constexpr int ChkOnlyCurUnitLeft = 2400;
constexpr int CheckBoxRowTwips = 375;

} // namespace

UCStockSelect::UCStockSelect(ClsDBFunction &db, QWidget *parent)
    : QWidget(parent)
    , ChkNotZero(new QCheckBox(NotZeroCaption, this))
    , ChkOnlyCurUnit(new QCheckBox(OnlyCurUnitDesignCaption, this))
    , FilterMC1(new FilterMC(this))
    , LabStockHint(new QLabel(this))
    , m_db(db)
{
    setObjectName(QStringLiteral("UCStockSelect"));
    ChkNotZero->setObjectName(QStringLiteral("ChkNotZero"));
    ChkOnlyCurUnit->setObjectName(QStringLiteral("ChkOnlyCurUnit"));
    FilterMC1->setObjectName(QStringLiteral("FilterMC1"));
    LabStockHint->setObjectName(QStringLiteral("LabStockHint"));
    LabStockHint->setFont(controlFont());
    QPalette hintColours = LabStockHint->palette();
    hintColours.setColor(QPalette::WindowText, QColor(200, 0, 0));
    LabStockHint->setPalette(hintColours);
    LabStockHint->hide();
    for (QCheckBox *chk : {ChkNotZero, ChkOnlyCurUnit}) {
        chk->setFont(controlFont());
        chk->setChecked(true);
        chk->adjustSize();
        chk->resize(chk->width(), twipsToPixels(ChkHeight));
        connect(chk, &QCheckBox::clicked, this, &UCStockSelect::delayRefresh);
    }
    ChkNotZero->move(twipsToPixels(ChkNotZeroLeft), twipsToPixels(ChkTop));
    ChkOnlyCurUnit->move(twipsToPixels(ChkOnlyCurUnitLeft), twipsToPixels(ChkTop));
    ChkOnlyCurUnit->setVisible(false);
    FilterMC1->move(0, twipsToPixels(CheckBoxRowTwips));
    FilterMC1->MC()->installEventFilter(this);

    connect(FilterMC1, qOverload<>(&FilterMC::Load), this, [this] {
        if (!m_started)
            return;
        KovraCell *mc = FilterMC1->MC();
        mc->SetIndicateBeginningAndEnding(true);
        mc->SetShadowMode(true);
        mc->SetSelectMode(1);
    });
    connect(
        FilterMC1, &FilterMC::GetMCTitleAndTpye, this,
        [this](QString &Openstr, int &) {
            if (m_started)
                Openstr = stockTitleSelect(m_mode, Openstr);
        },
        Qt::DirectConnection);
    connect(FilterMC1, &FilterMC::SetFastFilter, this, [this] {
        if (!m_started)
            return;
        ClsKovraCellExt().LoadMCColsWidth(*FilterMC1->MC(), stockWidthsKey(m_mode));
        // Pinyin initials find an item where a sale is keyed, as in the item list.
        FilterMC1->SearchCombinedMnemonic(ItemNameTitle, ItemCombinedMnemonic);
    });
    connect(
        FilterMC1, qOverload<QString &>(&FilterMC::RefreshMC), this, &UCStockSelect::onRefresh, Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::BeforeSetMCColour, this,
        [this](bool &) {
            if (m_started)
                FilterMC1->MC()->SetSelectedSingleRow(1);
        },
        Qt::DirectConnection);
    connect(FilterMC1, &FilterMC::AfterSetMCColour, this, &UCStockSelect::afterRefresh, Qt::DirectConnection);
    // The lots' places follow the load as its rows come in; anything else that moves rows loses them.
    connect(FilterMC1, &FilterMC::rowsRead, this, [this](int firstRow, int lastRow) {
        // Only a stock list has its rows' stock put in place after a posting.
        KovraCell *mc = FilterMC1->MC();
        const bool stockList = m_mode == ModePurchase || m_mode == ModeSales;
        m_lotRows.rowsRead(mc->model(), stockList ? mc->GetColNumByCap(LotSerialTitle) : -1, firstRow, lastRow);
    });
    KovraCell *grid = FilterMC1->MC();
    connect(
        grid, &KovraCell::RowsChange, this,
        [this](int &, int &) {
            if (!FilterMC1->isReading())
                m_lotRows.drop();
        },
        Qt::DirectConnection);
    connect(
        grid, &KovraCell::ColsChange, this, [this](int &, int &) { m_lotRows.drop(); }, Qt::DirectConnection);
    connect(
        grid, &KovraCell::SortedByCol, this, [this](int &, bool &) { m_lotRows.drop(); }, Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::MCEventTriggered, this,
        [this](QString EventName, short Button, float, float, int Row, int, short, QString, int, QString, bool,
            QVector<bool> &) { onGridEvent(EventName, Button, Row); },
        Qt::DirectConnection);
    connect(
        FilterMC1, &FilterMC::FastFilterEvents, this,
        [this](QString &EventName, int &Index, short &, float &, float &, short &KeyAscii, short &, short &KeyCode) {
            onFilterBoxEvent(EventName, Index, KeyAscii, KeyCode);
        },
        Qt::DirectConnection);

    resize(640, 320);
}

UCStockSelect::~UCStockSelect()
{
    const QString key = stockWidthsKey(m_mode);
    if (m_started && !key.isEmpty())
        ClsKovraCellExt().SaveMCColsWidth(*FilterMC1->MC(), key);
}

void UCStockSelect::setMode(int mode)
{
    m_mode = mode;
    const std::optional<NotZeroState> state = notZeroStateForMode(mode);
    if (!state)
        return;
    ChkNotZero->setVisible(state->visible);
    if (state->checked)
        ChkNotZero->setChecked(*state->checked);
}

void UCStockSelect::setSelectedUnitSn(qint32 partner)
{
    const std::optional<QString> shortName = partner == 0 ? std::nullopt : partnerShortName(m_db, partner);
    if (!shortName) {
        m_partner = 0;
        m_partnerShortName.clear();
        ChkOnlyCurUnit->setVisible(false);
        if (partner == 0)
            return;
    } else {
        m_partner = partner;
        m_partnerShortName = *shortName;
        if (m_mode == ModePurchase || m_mode == ModeSales) {
            ChkOnlyCurUnit->setText(onlyCurUnitCaption(m_partnerShortName));
            ChkOnlyCurUnit->adjustSize();
            ChkOnlyCurUnit->resize(ChkOnlyCurUnit->width(), twipsToPixels(ChkHeight));
        }
        if (const std::optional<bool> visible = onlyCurUnitVisibleForMode(m_mode))
            ChkOnlyCurUnit->setVisible(*visible);
    }
    FilterMC1->RefreshMC();
}

void UCStockSelect::StartToWork()
{
    if (m_started)
        return;
    m_started = true;
    FilterMC1->Load(true);
    focusFilterBox();
}

void UCStockSelect::focusFilterBox()
{
    const int index = m_pickBox >= 0 ? m_pickBox : FilterMC1->MC()->GetColNumByCap(ItemNameTitle);
    // A list without the column simply has no box to focus.
    if (UTextbox *box = FilterMC1->FastFilter(index)) {
        box->TB->setFocus();
        box->TB->selectAll();
    }
}

void UCStockSelect::RefreshStock()
{
    FilterMC1->RefreshMC();
}

void UCStockSelect::RefreshStockOf(const QList<qint32> &lots)
{
    KovraCell *mc = FilterMC1->MC();
    const int lotCol = mc->GetColNumByCap(LotSerialTitle);
    const int stockCol = mc->GetColNumByCap(StockTitle);
    // The stock lists only: a posting whose lots all stand in the list adds no row to it (with the
    // partner's items ticked, the lots' items are the partner's already) and changes only their stock.
    if (!m_started || lots.isEmpty() || lotCol < 0 || stockCol < 0 || (m_mode != ModePurchase && m_mode != ModeSales)) {
        RefreshStock();
        return;
    }
    // Each lot stands in the list once and has one stock row; its stock is put in place unless the
    // row must go.
    const std::optional<QHash<QString, int>> found = m_lotRows.rowsOf(mc->model(), lotCol, lots);
    if (!found) {
        RefreshStock();
        return;
    }
    const QHash<QString, int> &rowOf = *found;
    ClsDBFunction::TextTable table;
    long ii = -1, jj = -1;
    if (m_db.GetDBByOpenstr3(stockOfLotsSelect(lots), table, ii, jj) != 0 || int(table.size()) != int(rowOf.size())) {
        RefreshStock();
        return;
    }
    std::vector<std::pair<int, QString>> changes;
    for (const QStringList &row : table) {
        const auto it = rowOf.constFind(row.value(0));
        const QString stock = row.value(1);
        const bool goes = ChkNotZero->isChecked() && Currency::parse(stock).value_or(Currency()) == Currency();
        if (it == rowOf.constEnd() || it.value() == 0 || goes) {
            RefreshStock();
            return;
        }
        changes.emplace_back(it.value(), stock);
    }
    for (const auto &[r, stock] : changes)
        mc->SetTextByCell(stock, r, stockCol);
    mc->ReDrawGrid();
}

void UCStockSelect::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_placing)
        return;
    FilterMC1->setGeometry(
        FilterMC1->x(), FilterMC1->y(), width(), std::max(0, height() - twipsToPixels(CheckBoxRowTwips)));
    scheduleFit();
}

bool UCStockSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FilterMC1->MC() && event->type() == QEvent::Resize)
        scheduleFit();
    return QWidget::eventFilter(watched, event);
}

void UCStockSelect::scheduleFit()
{
    // The inner grid settles its height (whole rows) in its own resize, which a hidden panel's
    // children handle only once shown: the fit reads it when the events of the moment are done.
    if (m_fitPending)
        return;
    m_fitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_fitPending = false;
        fitToGrid();
    });
}

void UCStockSelect::fitToGrid()
{
    if (m_placing || !isVisible())
        return;
    m_placing = true;
    // The grid and then the panel end where the inner grid ends, so that no strip is left empty.
    const KovraCell *mc = FilterMC1->MC();
    const int bottom = mc->y() + mc->height();
    if (FilterMC1->height() != bottom)
        FilterMC1->resize(FilterMC1->width(), bottom);
    if (height() != FilterMC1->y() + bottom)
        resize(width(), FilterMC1->y() + bottom);
    m_placing = false;
}

StockQuery UCStockSelect::currentQuery(const QString &handedIn) const
{
    StockQuery q;
    q.mode = m_mode;
    q.partner = m_partner;
    q.onlyCurUnit = ChkOnlyCurUnit->isChecked();
    q.notZero = ChkNotZero->isChecked();
    q.quickFilter = ClsKovraCellExt().MakeOpenstr(*FilterMC1, FilterMC1->MC()->GetCols());
    q.handedIn = handedIn;
    return q;
}

void UCStockSelect::onRefresh(QString &Openstr)
{
    m_lotRows.drop();
    if (!m_started)
        return;
    Openstr = stockRefreshSelect(currentQuery(Openstr));
}

void UCStockSelect::onGridEvent(const QString &EventName, short Button, int Row)
{
    if (m_started && EventName == EvDblClick && Button == input::ButtonLeft && Row >= 1
        && Row <= FilterMC1->MC()->GetRows())
        pick(Row);
}

void UCStockSelect::onFilterBoxEvent(const QString &EventName, int Index, short KeyAscii, short KeyCode)
{
    if (!m_started)
        return;
    KovraCell *mc = FilterMC1->MC();
    const int selected = mc->GetSelectedSingleRow();
    if (EventName == EvKeyDown) {
        const int next = rowAfterArrowKey(selected, mc->GetRows(), KeyCode);
        if (next != selected) {
            mc->SetSelectedSingleRow(next);
            mc->ReDrawGrid();
        }
    } else if (EventName == EvKeyPress && KeyAscii == input::KeyReturn) {
        enterIn(Index);
    }
}

void UCStockSelect::enterIn(int index)
{
    KovraCell *mc = FilterMC1->MC();
    UTextbox *box = FilterMC1->FastFilter(index);
    const QString text = box ? box->Text().trimmed() : QString();
    int row = rowForEnter(mc->model(), text, mc->GetSelectedSingleRow());
    if (row == 0 && !text.isEmpty() && mc->GetRows() == 0) {
        // A code scanned into another column's box (the name box has the focus at first) is found
        // by the box of the column that carries it, alone: it names one item whatever the other
        // boxes held for the item before.
        const QString column = codeColumnOf(m_db, text);
        const int col = column.isEmpty() ? -1 : mc->GetColNumByCap(column);
        if (UTextbox *codeBox = FilterMC1->FastFilter(col); codeBox && col != index) {
            FilterMC1->ClearFastFilter();
            codeBox->setText(text);
            FilterMC1->TimDelay()->stop();
            FilterMC1->RefreshMC();
            row = rowForEnter(mc->model(), text, mc->GetSelectedSingleRow());
        }
    }
    if (row == 0) {
        if (!text.isEmpty()) {
            platform().beep();
            showHint(notFoundText(text));
        }
        return;
    }
    m_pickBox = index;
    pick(row);
}

void UCStockSelect::showHint(const QString &text)
{
    LabStockHint->setText(text);
    LabStockHint->adjustSize();
    const QCheckBox *left = ChkOnlyCurUnit->isVisible() ? ChkOnlyCurUnit : ChkNotZero;
    const int x = left->isVisible() ? left->x() + left->width() + twipsToPixels(ChkNotZeroLeft * 4) : 0;
    LabStockHint->move(x, twipsToPixels(ChkTop) + (twipsToPixels(ChkHeight) - LabStockHint->height()) / 2);
    LabStockHint->setVisible(!text.isEmpty());
}

void UCStockSelect::afterRefresh()
{
    if (!m_started)
        return;
    const bool partnerFilter = ChkOnlyCurUnit->isVisible() && ChkOnlyCurUnit->isChecked() && m_partner != 0
        && (m_mode == ModePurchase || m_mode == ModeSales);
    const bool filtered = !ClsKovraCellExt().MakeOpenstr(*FilterMC1, FilterMC1->MC()->GetCols()).isEmpty();
    showHint(FilterMC1->MC()->GetRows() == 0 && partnerFilter && !filtered ? onlyCurUnitEmptyText(m_partnerShortName)
                                                                           : QString());
}

void UCStockSelect::pick(int row)
{
    KovraCell *mc = FilterMC1->MC();
    const qint32 item = mc->GetTextByCell2(row, ItemNumberTitle).toInt();
    const qint32 lot = mc->GetTextByCell2(row, LotSerialTitle).toInt();
    emit Selected(item, lot, row, mc);
}

void UCStockSelect::delayRefresh()
{
    if (m_started)
        CLSPublicEvents().PDelayAndRefreshMC(*FilterMC1);
}

} // namespace kovra
