#include "DealDocument.h"

#include "DealSql.h"
#include "shell/ShopContext.h"

#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "KovraCellModel.h"
#include "Mnemonic.h"
#include "Platform.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace kovra {

namespace {

const QString FrmDealsWhere = QStringLiteral("KovraDB.FrmDeals.");
const QString MaxStreamSnWhere = QStringLiteral("KovraDB.ModProjectMain.GetMaxStreamSn");
const QString LatestUnitPriceWhere = QStringLiteral("KovraDB.ModProjectMain.GetLatestUnitPrice");
const QString TrueText = QStringLiteral("True");

// Steps of SaveDoc, numbered as its procedure is: the write is one step, all or nothing.
constexpr int SaveStepCheck = 4;
constexpr int SaveStepWrite = 6;
constexpr int UnpostStepWrite = 2;
constexpr int VoidStepWrite = 2;

// Numbers are made by the program, but a number read from a changed database may hold anything.
QString quoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

Currency cellAmount(const QString &text)
{
    return Currency::parse(text).value_or(Currency());
}

QString candidateSn(int kind, const QDate &today, int i)
{
    return docTitleWord(kind) + today.toString(QStringLiteral("yyyy-MM-dd-"))
        + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
}

// The first free number of the day, empty when all 999 are taken.
QString firstFreeDocSn(Connection &c, int kind, const QDate &today)
{
    for (int i = 1; i <= 999; ++i) {
        const QString candidate = candidateSn(kind, today, i);
        if (c.readTexts(DocSnTaken + quoted(candidate)).rows.isEmpty())
            return candidate;
    }
    return QString();
}

qint32 readMaxStreamSn(Connection &c)
{
    const TextResult r = c.readTexts(MaxStreamSn);
    const QString text = r.rows.isEmpty() ? QString() : r.rows.first().value(0);
    return (QLatin1Char('0') + text).toInt();
}

} // namespace

QString docTitleWord(int kind)
{
    switch (kind) {
    case DocPurchase:
        return QStringLiteral("采购");
    case DocPurchaseReturn:
        return QStringLiteral("退出");
    case DocSales:
        return QStringLiteral("销售");
    case DocSalesReturn:
        return QStringLiteral("退回");
    default:
        return QString();
    }
}

QString docLineTitles(const QStringList &itemExtra, const QStringList &ledgerExtra)
{
    QStringList t {LotTitle, ItemTitle, QStringLiteral("商品名称"), QStringLiteral("计量单位")};
    t << itemExtra << ledgerExtra << QuantityTitle << PriceTitle << AmountTitle;
    return t.join(QLatin1Char(','));
}

QString shortLotMessage(int kind, const ShortLot &s)
{
    if (kind == DocSalesReturn)
        return QStringLiteral("退回数量不能大于曾经销售的数量!\r\n流水号") + s.lot
            + QStringLiteral("的商品,要求退回数量为") + s.requested + QStringLiteral(",但仅有") + s.available
            + QStringLiteral("的销售数量,无法完成退回!");
    return QStringLiteral("出库数量不能大于库存数量!\r\n流水号") + s.lot + QStringLiteral("的商品,要求出库数量为")
        + s.requested + QStringLiteral(",但当前库存仅有") + s.available + QStringLiteral(",无法完成出库!");
}

QString foreignLotMessage(const QString &lot, const QString &partnerName)
{
    return QStringLiteral("退出的商品必须是从该供货商购进的!\r\n流水号") + lot + QStringLiteral("的商品不是从")
        + partnerName + QStringLiteral("购进的,无法完成退出!");
}

std::optional<QString> numberRefusal(const QString &title, const QString &text)
{
    if (text.isEmpty() || Currency::parse(text))
        return std::nullopt;
    // Digits, a sign, separators and an exponent the currency cannot hold are a number too big.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?[0-9,]*\\.?[0-9]+([eE][+-]?[0-9]+)?\\s*$"));
    const bool tooBig = number.match(text).hasMatch();
    if (title == QuantityTitle)
        return tooBig ? MsgQuantityOutOfRange : MsgQuantityNotNumber;
    return tooBig ? MsgPriceOutOfRange : MsgPriceNotNumber;
}

QString loadFailedMessage(const QString &docSn)
{
    return QStringLiteral("显示单据失败,请检查是否有编号为") + docSn + QStringLiteral("的单据");
}

QString unpostRefusedMessage(const QString &lot, const QString &takerSn)
{
    return QStringLiteral("流水号") + lot + QStringLiteral("的商品已被单据") + takerSn
        + QStringLiteral("使用,解除上账后库存将小于0,无法解除上账!");
}

QString unpostReturnedMessage(const QString &lot, const QString &returnSn)
{
    return QStringLiteral("流水号") + lot + QStringLiteral("的商品已被单据") + returnSn
        + QStringLiteral("退回,解除上账后退回数量将大于销售数量,无法解除上账!");
}

qint32 GetMaxStreamSn(Connection &db)
{
    // Open and read are one statement on this engine; the steps keep the numbers of the report.
    qint32 result = 0;
    std::optional<TextResult> r;
    runStep(MaxStreamSnWhere, 100, [&] { r = db.readTexts(MaxStreamSn); });
    runStep(MaxStreamSnWhere, 102, [&] {
        if (r) {
            const QString text
                = r->rows.isEmpty() ? QString() : r->rows.first().value(r->names.indexOf(MaxStreamSnField));
            result = (QLatin1Char('0') + text).toInt();
        }
    });
    return result;
}

int lineOfPick(const KovraCellModel &lines, int kind, qint32 item, const KovraCellModel &source, int row)
{
    const QString lot = source.GetTextByCell2(row, LotTitle);
    for (int line = 1; line <= lines.GetRows(); ++line) {
        if (lines.GetTextByCell2(line, ItemTitle).toLongLong() != item)
            continue;
        if (kind == DocPurchase || lines.GetTextByCell2(line, LotTitle) == lot)
            return line;
    }
    return 0;
}

QString quantityAfterRepeatedPick(const QString &quantity)
{
    const std::optional<Currency> now = Currency::parse(quantity.trimmed());
    const Currency before = quantity.trimmed().isEmpty() || !now ? Currency::fromInt(1) : *now;
    return (before + Currency::fromInt(1)).toString();
}

Currency GetLatestUnitPrice(Connection &db, qint32 ItemSn, qint32 UnitSn, int DocStyle)
{
    const int referenceKind = DocStyle == DocPurchase || DocStyle == DocPurchaseReturn ? DocPurchase : DocSales;
    Currency result;
    runStep(LatestUnitPriceWhere, 100, [&] {
        const TextResult r = db.readTexts(LatestUnitPriceStart + QString::number(UnitSn) + LatestUnitPriceItem
            + QString::number(ItemSn) + LatestUnitPriceKind + QString::number(referenceKind));
        if (!r.rows.isEmpty() && !r.rows.first().value(0).isEmpty())
            result = cellAmount(r.rows.first().value(0));
    });
    return result;
}

struct DealDocument::LineValues {
    QString lot;
    qint32 item = 0;
    QString quantityText, priceText; // as typed
    Currency quantity, price;
    QStringList extra; // LedgerExtraCols, in order
    QStringList mnemonicSource; // the cells LedgerExtraMnemonicCols are made from
};

DealDocument::DealDocument(int docStyle, const ShopContext &shop, KovraCellModel &lines)
    : m_DocStyle(docStyle)
    , m_shop(shop)
    , m_lines(lines)
{
}

bool DealDocument::mayDo(int ownOffset) const
{
    const bool own = DocMaker == m_shop.user.OperatorNo;
    return m_shop.user.hasPower(docPermission(m_DocStyle, own ? ownOffset : ownOffset + 1));
}

bool DealDocument::mayOpen() const
{
    return m_shop.user.hasPower(docPermission(m_DocStyle, PowerOpen));
}

void DealDocument::setUpLines()
{
    m_lines.SetTitTexts(docLineTitles(m_shop.ItemExtraCols.list, m_shop.LedgerExtraCols.list), true);
    m_lines.SetFormatByCol2(McColFormatNum, QuantityTitle, QuantityTitle);
    m_lines.SetFormatByCol2(McColFormatNum, PriceTitle, PriceTitle);
    for (const QString &t : {LotTitle, ItemTitle, QuantityTitle, PriceTitle, AmountTitle})
        m_lines.SetAlignmentByCol2(McColAlignmentRight, t, t);
}

int DealDocument::lineCount() const
{
    return m_lines.GetRows();
}

QString DealDocument::GetNewDocSn()
{
    QString sn;
    runStep(FrmDealsWhere + QStringLiteral("GetNewDocSn"), 1,
        [&] { sn = firstFreeDocSn(m_shop.connection(), m_DocStyle, platform().today()); });
    return sn;
}

void DealDocument::applyState()
{
    const bool open = m_DocState == DocNew || m_DocState == DocUnposted;
    const int cells = open ? McColEditableWrite : McColEditableWriteButCanNotSave;
    if (m_lines.GetColNumByCap(QuantityTitle) >= 0) {
        m_lines.SetEditableByCol2(cells, QuantityTitle, QuantityTitle);
        m_lines.SetEditableByCol2(cells, PriceTitle, PriceTitle);
    }
    // SetExtraColsEditable: the ledger's own columns are typed only into a purchase, which opens the lot.
    const int extra = open && m_DocStyle == DocPurchase ? McColEditableWrite : McColEditableReadOnly;
    for (const QString &col : m_shop.LedgerExtraCols.list)
        if (m_lines.GetColNumByCap(col) >= 0)
            m_lines.SetEditableByCol2(extra, col, col);
    if (stateApplied)
        stateApplied();
}

int DealDocument::NewDoc()
{
    if (!m_shop.user.hasPower(docPermission(m_DocStyle, PowerNew)))
        return -2;
    DocDate = platform().today().toString(QStringLiteral("yyyy-MM-dd"));
    DocMaker = m_shop.user.OperatorNo;
    DocSn = GetNewDocSn();
    SelectedUnitSn = 0;
    SavePrice = true;
    Remark.clear();
    m_lines.SetRows(0);
    DoCountAndSum();
    m_DocState = DocNew;
    applyState();
    return 0;
}

std::vector<DealDocument::LineValues> DealDocument::readLines() const
{
    std::vector<LineValues> lines;
    for (int r = 1; r <= m_lines.GetRows(); ++r) {
        LineValues v;
        v.lot = m_lines.GetTextByCell2(r, LotTitle);
        v.item = m_lines.GetTextByCell2(r, ItemTitle).toInt();
        v.quantityText = m_lines.GetTextByCell2(r, QuantityTitle);
        v.priceText = m_lines.GetTextByCell2(r, PriceTitle);
        v.quantity = cellAmount(v.quantityText);
        v.price = cellAmount(v.priceText);
        for (const QString &col : m_shop.LedgerExtraCols.list)
            v.extra << m_lines.GetTextByCell2(r, col);
        for (QString col : m_shop.LedgerExtraMnemonicCols.list)
            v.mnemonicSource << m_lines.GetTextByCell2(r, col.remove(MnemonicMarker));
        lines.push_back(v);
    }
    return lines;
}

namespace {

// The columns of LedgerInsertHead.
constexpr int LedgerWrittenColumns = 12;
// Rows a statement writes: fewer statements to run, their values within every engine's limit.
constexpr int RowsPerInsert = 40;

// A value its column cannot take.
bool cannotTake(const EngineError &e)
{
    return e.code == ErrCantConvertValue || e.code == ErrTypeMismatch;
}

// `head` (an INSERT up to its column list) followed by " VALUES " and a "(?,…)" per row.
QString insertOf(const QString &head, qsizetype columns, qsizetype rows)
{
    const QString marks = QStringLiteral("(?") + QStringLiteral(",?").repeated(columns - 1) + QLatin1Char(')');
    return head + QStringLiteral(" VALUES ") + QStringList(rows, marks).join(QLatin1Char(','));
}

// The rows, in their order, through INSERTs of up to RowsPerInsert rows: every full batch has the
// same text, which the engine keeps prepared. A batch with a value its column cannot take goes row
// by row, and such a row to `refused` (the error is thrown on when there is none).
void insertInBatches(Connection &c, const QString &head, const std::vector<QVariantList> &rows,
    const std::function<void(const QVariantList &)> &refused = {})
{
    if (rows.empty())
        return;
    const qsizetype columns = rows.front().size();
    const QString batch = insertOf(head, columns, RowsPerInsert);
    for (std::size_t first = 0; first < rows.size(); first += RowsPerInsert) {
        const std::size_t count = std::min<std::size_t>(RowsPerInsert, rows.size() - first);
        QVariantList params;
        params.reserve(qsizetype(count) * columns);
        for (std::size_t r = first; r < first + count; ++r)
            params += rows[r];
        try {
            c.execute(count == RowsPerInsert ? batch : insertOf(head, columns, qsizetype(count)), params);
            continue;
        } catch (const EngineError &e) {
            if (!refused || !cannotTake(e))
                throw;
        }
        const QString one = insertOf(head, columns, 1);
        for (std::size_t r = first; r < first + count; ++r) {
            try {
                c.execute(one, rows[r]);
            } catch (const EngineError &e) {
                if (!cannotTake(e))
                    throw;
                refused(rows[r]);
            }
        }
    }
}

// One ledger row through the recordset of LedgerRowColumns (its key first), a value its column
// cannot take left out.
void writeLeavingOut(Recordset &rs, const QVariantList &row)
{
    rs.AddNew();
    for (int col = 0; col < row.size(); ++col) {
        try {
            rs.setValue(col + 1, row[col]);
        } catch (const EngineError &e) {
            if (col < LedgerWrittenColumns || !cannotTake(e))
                throw;
        }
    }
    rs.Update();
}

} // namespace

void DealDocument::fillCheckTable(Connection &c, const std::vector<LineValues> &lines)
{
    c.execute(CheckTableDelete);
    std::vector<QVariantList> rows;
    rows.reserve(lines.size());
    for (const LineValues &l : lines)
        rows.push_back({l.lot.toInt(), QVariant::fromValue(l.quantity)});
    insertInBatches(c, CheckRowInsertHead, rows);
}

std::optional<QString> DealDocument::checkStock(Connection &c, const std::vector<LineValues> &lines)
{
    if (m_DocStyle == DocPurchase)
        return std::nullopt;
    fillCheckTable(c, lines);
    std::optional<QString> refusal;
    // A supplier takes back only what he sold: a lot of another's would leave this document
    // naming him as the source of goods he never delivered.
    if (m_DocStyle == DocPurchaseReturn) {
        const TextResult foreign = c.readTexts(CheckForeignLots, {SelectedUnitSn});
        if (!foreign.rows.isEmpty()) {
            const TextResult name = c.readTexts(DocPartnerName, {SelectedUnitSn});
            refusal = foreignLotMessage(
                foreign.rows.first().value(0), name.rows.isEmpty() ? QString() : name.rows.first().value(0));
        }
    }
    if (!refusal) {
        const QString sql
            = m_DocStyle == DocSalesReturn ? CheckShortReturn + QString::number(SelectedUnitSn) : CheckShortStock;
        const TextResult r = c.readTexts(sql);
        if (!r.rows.isEmpty()) {
            const QStringList &row = r.rows.first();
            refusal = shortLotMessage(m_DocStyle, ShortLot {row.value(0), row.value(1), row.value(2)});
        }
    }
    c.execute(CheckTableDelete);
    return refusal;
}

void DealDocument::writeDoc(
    Connection &c, const QString &sn, bool post, const std::vector<LineValues> &lines, qint32 maker)
{
    // A new serial lies above every serial in use, this document's old rows and its own lines
    // included: a line deleted or moved before a re-save must not hand its lot to another.
    qint32 base = readMaxStreamSn(c);
    for (const LineValues &l : lines)
        if (l.lot != NotAssignedSerial)
            base = std::max(base, l.lot.toInt());
    c.execute(DeleteDocRows, {sn});
    const QDateTime stamp(QDate::fromString(DocDate, QStringLiteral("yyyy-MM-dd")), platform().now().time());
    const bool negative = m_DocStyle == DocPurchaseReturn || m_DocStyle == DocSales;

    const QStringList extraColumns = m_shop.LedgerExtraCols.list + m_shop.LedgerExtraMnemonicCols.list;
    QString head = LedgerInsertHead;
    for (const QString &column : extraColumns)
        head += QLatin1Char(',') + column;
    head += QLatin1Char(')');
    std::vector<QVariantList> rows;
    rows.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineValues &l = lines[i];
        QVariantList row {l.lot == NotAssignedSerial ? base + qint32(i) + 1 : l.lot.toInt(), post, false, sn, stamp,
            SelectedUnitSn, m_DocStyle, l.item, QVariant::fromValue(negative ? Currency() - l.quantity : l.quantity),
            QVariant::fromValue(l.price), SavePrice, maker};
        for (const QString &t : l.extra)
            row << t;
        for (const QString &t : l.mnemonicSource)
            row << (t.isEmpty() ? QString() : mnemonicText(*m_shop.pub, t));
        rows.push_back(std::move(row));
    }
    // A row with an extra value its column cannot take goes through a recordset, which leaves the
    // value out, as the query helpers leave it.
    std::unique_ptr<Recordset> leavingOut;
    insertInBatches(c, head, rows, [&](const QVariantList &row) {
        if (!leavingOut)
            leavingOut = c.openRecordset(LedgerRowColumns
                + (extraColumns.isEmpty() ? QString() : QLatin1Char(',') + extraColumns.join(QLatin1Char(',')))
                + LedgerRowFrom);
        writeLeavingOut(*leavingOut, row);
    });
    if (leavingOut)
        leavingOut->Close();

    auto remark = c.openRecordset(RemarkRowBySn + quoted(sn));
    if (remark->EOF()) {
        remark->AddNew();
        remark->setValue(0, sn);
    }
    remark->setValue(1, Remark);
    remark->Update();
    remark->Close();
}

int DealDocument::SaveDoc(bool Post)
{
    if (m_DocState != DocNew && m_DocState != DocUnposted)
        return -1;
    if (!mayDo(Post ? PowerPostOwn : PowerSaveOwn))
        return -2;
    if (SelectedUnitSn == 0) {
        platform().messageBox(MsgNeedPartner, MsgButtons::Ok, MsgIcon::Critical);
        return -1;
    }
    if (lineCount() == 0) {
        platform().messageBox(MsgNeedLine, MsgButtons::Ok, MsgIcon::Critical);
        return -1;
    }
    const std::vector<LineValues> lines = readLines();
    // A text that is no amount would be stored as 0 by either save; the signs matter to a posting.
    for (const LineValues &l : lines) {
        std::optional<QString> refusal = numberRefusal(QuantityTitle, l.quantityText);
        if (!refusal && Post && l.quantity <= Currency())
            refusal = MsgQuantityNotPositive;
        if (!refusal)
            refusal = numberRefusal(PriceTitle, l.priceText);
        if (!refusal && Post && l.price < Currency())
            refusal = MsgPriceNegative;
        if (!refusal && !Currency::fromDouble(l.quantity.toDouble() * l.price.toDouble()))
            refusal = MsgAmountOutOfRange;
        if (refusal) {
            platform().messageBox(*refusal, MsgButtons::Ok, MsgIcon::Exclamation);
            return -1;
        }
    }
    Connection &c = m_shop.connection();
    if (m_DocState == DocNew && GetNewDocSn().isEmpty()) {
        platform().messageBox(MsgNumbersUsedUp, MsgButtons::Ok, MsgIcon::Exclamation);
        return -1;
    }
    if (Post) {
        // The scratch rows of this first check never outlive it: the transaction is rolled back.
        std::optional<QString> shortLot;
        const bool ran = runStep(FrmDealsWhere + QStringLiteral("SaveDoc"), SaveStepCheck, [&] {
            retryWriteConflicts([&] {
                Transaction t(c);
                shortLot = checkStock(c, lines);
            });
        });
        if (!ran)
            return -1;
        if (shortLot) {
            platform().messageBox(*shortLot, MsgButtons::Ok, MsgIcon::Exclamation);
            return -1;
        }
        if (platform().messageBox(MsgConfirmPost, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
            return -1;
    }

    // The write: the check again, the number, the serials, the rows and the remark, all or nothing.
    // Another copy of the program waits here and then sees what this one wrote; on a server, the
    // one of two overlapping writes that read what the other wrote is undone and made again.
    enum class Outcome { Written, Short, NoNumber, Posted, Void, Failed } outcome = Outcome::Failed;
    std::optional<QString> shortLot;
    QString sn = DocSn;
    QString failure;
    try {
        retryWriteConflicts([&] {
            outcome = Outcome::Failed;
            shortLot.reset();
            sn = DocSn;
            Transaction t(c);
            // Another copy of the program may have posted or voided the document since it was shown.
            const TextResult flags = m_DocState == DocUnposted ? c.readTexts(DocStoredFlags, {sn}) : TextResult();
            const bool storedPosted = !flags.rows.isEmpty() && flags.rows.first().value(0) == TrueText;
            const bool storedVoid = !flags.rows.isEmpty() && flags.rows.first().value(1) == TrueText;
            if (Post && !storedPosted && !storedVoid)
                shortLot = checkStock(c, lines);
            if (storedPosted) {
                outcome = Outcome::Posted;
            } else if (storedVoid) {
                outcome = Outcome::Void;
            } else if (shortLot) {
                outcome = Outcome::Short;
            } else {
                if (m_DocState == DocNew)
                    sn = firstFreeDocSn(c, m_DocStyle, platform().today());
                if (sn.isEmpty()) {
                    outcome = Outcome::NoNumber;
                } else {
                    writeDoc(c, sn, Post, lines, m_DocState == DocNew ? m_shop.user.OperatorNo : DocMaker);
                    t.commit();
                    outcome = Outcome::Written;
                }
            }
        });
    } catch (const std::exception &e) {
        failure = describeError(e);
    }
    switch (outcome) {
    case Outcome::Short:
        platform().messageBox(*shortLot, MsgButtons::Ok, MsgIcon::Exclamation);
        return -1;
    case Outcome::NoNumber:
        platform().messageBox(MsgNumbersUsedUp, MsgButtons::Ok, MsgIcon::Exclamation);
        return -1;
    case Outcome::Posted:
    case Outcome::Void:
        platform().messageBox(
            outcome == Outcome::Posted ? MsgPostedFixed : MsgVoidFixed, MsgButtons::Ok, MsgIcon::Exclamation);
        LoadDoc(sn);
        updateDocSnList(sn);
        return -1;
    case Outcome::Failed:
        reportApplicationError(failure, FrmDealsWhere + QStringLiteral("SaveDoc"), SaveStepWrite);
        return -1;
    case Outcome::Written:
        break;
    }
    LoadDoc(sn);
    updateDocSnList(sn);
    if (Post && stockChanged)
        stockChanged();
    return 0;
}

bool DealDocument::LoadDoc(const QString &docSn)
{
    ClsDBFunction &f = *m_shop.db;
    QStringList titles;
    for (int c = 0; c <= m_lines.GetCols(); ++c)
        titles << m_lines.GetTextByCell(0, c);
    ClsDBFunction::TextTable table;
    long ii = -1, jj = -1;
    if (f.GetDBByOpenstr3(
            QStringLiteral("select ") + titles.join(QLatin1Char(',')) + LinesFrom + quoted(docSn), table, ii, jj)
        == -1) {
        platform().messageBox(loadFailedMessage(docSn), MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    m_lines.SetRows(0);
    m_lines.SetRows(int(ii) + 1);
    for (int r = 0; r <= ii; ++r)
        for (int c = 0; c <= jj && c <= m_lines.GetCols(); ++c)
            m_lines.SetTextByCell(table[r][c], r + 1, c);
    m_lines.SetGridColorStyle1(0, m_lines.GetCols());
    DoCountAndSum();
    DocSn = docSn;
    ClsDBFunction::TextTable headerRow;
    long headerRows = -1, headerColumns = -1;
    const bool headerRead = f.GetDBByOpenstr3(HeaderRow + quoted(docSn), headerRow, headerRows, headerColumns) == 0;
    auto header = [&](int column) { return headerRead ? headerRow.front().value(column) : QString(); };
    DocDate = header(0).left(10);
    SelectedUnitSn = header(1).toInt();
    DocMaker = header(2).toInt();
    SavePrice = header(3) == TrueText;
    if (header(4) == TrueText)
        m_DocState = DocPosted;
    else if (header(5) == TrueText)
        m_DocState = DocVoid;
    else
        m_DocState = DocUnposted;
    QString remark;
    if (f.GetDBByOpenstr(RemarkBySn + quoted(docSn), remark) == -1)
        remark.clear();
    Remark = remark;
    applyState();
    return true;
}

std::optional<QString> DealDocument::unpostRefusal(Connection &c, const QString &docSn) const
{
    auto first = [](const TextResult &r) { return r.rows.isEmpty() ? QString() : r.rows.first().value(0); };
    // A lot this document opens or fills may already be taken from by a later posting.
    if (m_DocStyle == DocPurchase || m_DocStyle == DocSalesReturn) {
        for (const QStringList &lot : c.readTexts(DocLots, {docSn}).rows) {
            if (cellAmount(first(c.readTexts(LotStockWithout, {lot.value(0), docSn}))) < Currency())
                return unpostRefusedMessage(lot.value(0), first(c.readTexts(LotTaker, {lot.value(0), docSn})));
        }
    }
    // What the customer gave back of a sale stays counted: without the sale, the return would put
    // back units he never took away.
    if (m_DocStyle == DocSales) {
        for (const QStringList &row : c.readTexts(DocLotPartners, {docSn}).rows) {
            const QVariantList lotAndPartner {row.value(0), row.value(1)};
            if (cellAmount(first(c.readTexts(LotReturnableWithout, lotAndPartner + QVariantList {docSn}))) < Currency())
                return unpostReturnedMessage(row.value(0), first(c.readTexts(LotReturner, lotAndPartner)));
        }
    }
    return std::nullopt;
}

int DealDocument::UnpostDoc(const QString &docSn)
{
    if (!mayDo(PowerUnpostOwn))
        return -2;
    Connection &c = m_shop.connection();
    std::optional<QString> refusal;
    bool written = false;
    const bool ran = runStep(FrmDealsWhere + QStringLiteral("UnpostDoc"), UnpostStepWrite, [&] {
        retryWriteConflicts([&] {
            refusal.reset();
            Transaction t(c);
            const TextResult flags = c.readTexts(DocStoredFlags, {docSn});
            if (flags.rows.isEmpty() || flags.rows.first().value(0) != TrueText)
                return;
            refusal = unpostRefusal(c, docSn);
            if (refusal)
                return;
            c.execute(UnpostRows, {docSn});
            t.commit();
            written = true;
        });
    });
    if (refusal) {
        platform().messageBox(*refusal, MsgButtons::Ok, MsgIcon::Exclamation);
        return -1;
    }
    if (!ran)
        return -1;
    LoadDoc(DocSn);
    updateDocSnList(docSn);
    if (written && stockChanged)
        stockChanged();
    return 0;
}

int DealDocument::VoidDoc(const QString &docSn)
{
    if (!mayDo(PowerVoidOwn))
        return -2;
    Connection &c = m_shop.connection();
    runStep(FrmDealsWhere + QStringLiteral("VoidDoc"), VoidStepWrite, [&] {
        retryWriteConflicts([&] {
            Transaction t(c);
            // Only an unposted document is voided: a void one stays as it is, a posted one is unposted first.
            const TextResult flags = c.readTexts(DocStoredFlags, {docSn});
            if (flags.rows.isEmpty() || flags.rows.first().value(0) == TrueText
                || flags.rows.first().value(1) == TrueText)
                return;
            c.execute(VoidRows, {docSn});
            t.commit();
        });
    });
    LoadDoc(DocSn);
    updateDocSnList(docSn);
    return 0;
}

QString DealDocument::stripMark(const QString &entry)
{
    QString sn = entry;
    sn.remove(UnpostedMark);
    sn.remove(VoidMark);
    return sn;
}

QString DealDocument::listEntry(const QStringList &row)
{
    const bool posted = row.value(1) == TrueText;
    const bool isVoid = row.value(2) == TrueText;
    return row.value(0) + (posted ? PostedMark : isVoid ? VoidMark : UnpostedMark);
}

qint64 DealDocument::dataVersion() const
{
    const TextResult r = m_shop.connection().readTexts(DataVersion);
    return r.rows.isEmpty() ? -1 : r.rows.first().value(0).toLongLong();
}

void DealDocument::ReloadDocSn()
{
    DocSnList.clear();
    DocSnListIndex = -1;
    ClsDBFunction::TextTable table;
    long ii = -1, jj = -1;
    try {
        m_listDataVersion = dataVersion();
    } catch (const std::exception &) {
        m_listDataVersion = -1; // the query below reports what is wrong
    }
    if (m_shop.db->GetDBByOpenstr3(DocSnListStart + QString::number(m_DocStyle) + DocSnListGroup, table, ii, jj) == 0) {
        for (const QStringList &row : table)
            DocSnList << listEntry(row);
    } else {
        m_listDataVersion = -1;
    }
    for (const QString &mark : {PostedMark, UnpostedMark, VoidMark}) {
        DocSnListIndex = int(DocSnList.indexOf(DocSn + mark));
        if (DocSnListIndex >= 0)
            break;
    }
    if (listReloaded)
        listReloaded();
}

void DealDocument::updateDocSnList(const QString &docSn)
{
    std::optional<TextResult> rows;
    try {
        if (m_listDataVersion >= 0 && dataVersion() == m_listDataVersion)
            rows = m_shop.connection().readTexts(DocSnListOne, {m_DocStyle, docSn});
    } catch (const std::exception &) {
        rows.reset(); // the refill reports the failure
    }
    if (!rows) {
        ReloadDocSn();
        return;
    }
    // The list is in the query's order: by number (without case), then by the flags. The number's
    // entries stand together; a number not yet listed goes where its first entry would stand.
    const QString sn = rows->rows.isEmpty() ? docSn : rows->rows.first().value(0);
    const auto numberOf = [](const QString &entry) { return stripMark(entry); };
    const auto first = std::partition_point(DocSnList.begin(), DocSnList.end(),
        [&](const QString &entry) { return compareNoCase(numberOf(entry), sn) < 0; });
    const auto last = std::partition_point(
        first, DocSnList.end(), [&](const QString &entry) { return compareNoCase(numberOf(entry), sn) == 0; });
    const int at = int(first - DocSnList.begin());
    const int removed = int(last - first);
    DocSnList.erase(first, last);
    QStringList entries;
    for (const QStringList &row : rows->rows)
        entries << listEntry(row);
    for (int i = 0; i < entries.size(); ++i)
        DocSnList.insert(at + i, entries[i]);
    DocSnListIndex = -1;
    for (const QString &mark : {PostedMark, UnpostedMark, VoidMark}) {
        const int i = int(entries.indexOf(DocSn + mark));
        if (i >= 0) {
            DocSnListIndex = at + i;
            break;
        }
    }
    if (DocSnListIndex < 0)
        for (const QString &mark : {PostedMark, UnpostedMark, VoidMark}) {
            DocSnListIndex = int(DocSnList.indexOf(DocSn + mark));
            if (DocSnListIndex >= 0)
                break;
        }
    if (listSpliced)
        listSpliced(at, removed, int(entries.size()));
    else if (listReloaded)
        listReloaded();
}

void DealDocument::DoCountAndSum()
{
    const int q = m_lines.GetColNumByCap(QuantityTitle);
    const int p = m_lines.GetColNumByCap(PriceTitle);
    const int a = m_lines.GetColNumByCap(AmountTitle);
    QuantitySum = AmountSum = Currency();
    if (q < 0 || p < 0 || a < 0)
        return;
    for (int r = 1; r <= m_lines.GetRows(); ++r) {
        const double amount = m_lines.GetTextByCell(r, q).toDouble() * m_lines.GetTextByCell(r, p).toDouble();
        m_lines.SetTextByCell(QString::number(amount, 'f', 4), r, a);
    }
    for (const QString &t : {QuantityTitle, PriceTitle, AmountTitle})
        m_lines.SetGridColorStyle2(t);
    m_lines.GetColSum2(QuantityTitle, QuantitySum);
    m_lines.GetColSum2(AmountTitle, AmountSum);
}

std::optional<Currency> DealDocument::presetPrice(qint32 item) const
{
    if (m_DocStyle != DocPurchase && m_DocStyle != DocSales)
        return std::nullopt;
    return GetLatestUnitPrice(m_shop.connection(), item, SelectedUnitSn, m_DocStyle);
}

bool DealDocument::askToSaveNew(bool &refused)
{
    refused = false;
    if (m_DocState != DocNew || lineCount() == 0)
        return false;
    if (platform().messageBox(MsgAskSaveNew, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return false;
    // A save refused for lack of permission says so and keeps the lines, like any other refusal.
    const int r = SaveDoc(false);
    if (r == -2)
        platform().messageBox(MsgNoSavePower);
    refused = r != 0;
    return true;
}

int DealDocument::newDocFromButton()
{
    bool refused = false;
    askToSaveNew(refused);
    if (refused)
        return -1;
    const int r = NewDoc();
    if (r == -2)
        platform().messageBox(MsgNoNewPower);
    return r;
}

bool DealDocument::mayClose()
{
    bool refused = false;
    askToSaveNew(refused);
    return !refused;
}

int DealDocument::saveFromButton(bool post)
{
    const int r = SaveDoc(post);
    if (r == -2)
        platform().messageBox(post ? MsgNoPostPower : MsgNoSavePower);
    return r;
}

int DealDocument::unpostFromButton()
{
    const int r = UnpostDoc(DocSn);
    if (r == -2)
        platform().messageBox(MsgNoUnpostPower);
    return r;
}

int DealDocument::voidFromButton()
{
    if (!mayDo(PowerVoidOwn)) {
        platform().messageBox(MsgNoVoidPower);
        return -2;
    }
    if (platform().messageBox(MsgConfirmVoid, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return -1;
    return VoidDoc(DocSn);
}

} // namespace kovra
