#include "MasterImportLogic.h"

#include "MasterDataSql.h"
#include "MasterEditLogic.h"

#include "CPublic.h"
#include "Engine.h"
#include "KovraCellModel.h"
#include "LibStrings.h"
#include "Mnemonic.h"
#include "Platform.h"
#include "TextRules.h"

#include <QHash>

#include <cmath>
#include <stdexcept>

namespace kovra {

namespace {

const QString ItemName = QStringLiteral("商品名称");
const QString ItemUnit = QStringLiteral("计量单位");
const QString ItemShort = QStringLiteral("商品简称");
const QString PartnerName = QStringLiteral("往来单位名称");
const QString PartnerShort = QStringLiteral("往来单位简称");
const QString Supplier = QStringLiteral("作为供货商");
const QString Customer = QStringLiteral("作为客户");
const QString ItemNoun = QStringLiteral("商品");
const QString PartnerNoun = QStringLiteral("往来单位");
const QString Yes = QStringLiteral("-1");
// New rows a statement inserts: far below the database's limit of bound values for any table.
constexpr int ImportBatchRows = 100;
const QString No = QStringLiteral("0");

// Other titles a shop's own sheet gives these columns: the editors' labels and common words.
const QHash<QString, QString> &aliases(MasterKind kind)
{
    static const QHash<QString, QString> items {{QStringLiteral("名称"), ItemName}, {QStringLiteral("品名"), ItemName},
        {QStringLiteral("商品"), ItemName}, {QStringLiteral("单位"), ItemUnit}, {QStringLiteral("简称"), ItemShort}};
    static const QHash<QString, QString> partners {{QStringLiteral("单位名称"), PartnerName},
        {QStringLiteral("名称"), PartnerName}, {QStringLiteral("简称"), PartnerShort},
        {QStringLiteral("单位简称"), PartnerShort}, {QStringLiteral("供货商"), Supplier},
        {QStringLiteral("客户"), Customer}};
    return kind == MasterKind::Partners ? partners : items;
}

// A title as it is compared: without blanks around it and a closing colon.
QString plainTitle(const QString &title)
{
    QString t = title.trimmed();
    while (t.endsWith(u':') || t.endsWith(u'：') || t.endsWith(u'*'))
        t.chop(1);
    return t.trimmed();
}

// Names compare as the database compares them (NOCASE folds ASCII letters only).
QString folded(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return out;
}

std::optional<bool> yesNo(const QString &text)
{
    static const QStringList yes {QStringLiteral("是"), QStringLiteral("true"), QStringLiteral("1"),
        QStringLiteral("-1"), QStringLiteral("y"), QStringLiteral("yes"), QStringLiteral("√"), QStringLiteral("真")};
    static const QStringList no {QStringLiteral("否"), QStringLiteral("false"), QStringLiteral("0"),
        QStringLiteral("n"), QStringLiteral("no"), QStringLiteral("×"), QStringLiteral("假")};
    const QString t = folded(text);
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    return std::nullopt;
}

bool isNumberType(int type)
{
    return type == adInteger || type == adDouble || type == adCurrency;
}

// The value bound for a checked text of a column of this type.
QVariant boundValue(int type, const QString &text)
{
    if (text.isEmpty())
        return QVariant();
    switch (type) {
    case adBoolean:
        return text == Yes ? -1 : 0;
    case adInteger:
        return qint64(std::llround(Currency::parse(text)->toDouble()));
    case adDouble:
    case adCurrency:
        return Currency::parse(text)->toDouble();
    case adDate:
        return storedDateText(*parseDateText(text));
    default:
        return text;
    }
}

} // namespace

struct MasterImportLogic::Existing {
    QHash<QString, QList<long>> byName;
    QHash<QString, long> byBarcode;
};

MasterImportLogic::MasterImportLogic(MasterKind kind, const ShopContext &shop)
    : m_kind(kind)
    , m_shop(shop)
    , m_texts(masterListTexts(kind))
{
    const EditorTexts &editor = editorTexts(kind);
    auto rs = shop.connection().openRecordset(editor.columnsSql + QStringLiteral(" where 1=2"));
    for (int i = 0; i < rs->fieldCount(); ++i) {
        const QString name = rs->fieldName(i);
        m_tableColumns << name;
        if (name != m_texts.keyColumn && !isMnemonicColumnName(name))
            m_targets.push_back({name, int(rs->fieldType(i))});
    }
    rs->Close();
    const QString combined = editor.combinedColumn;
    m_withCombined = !combined.isEmpty() && m_tableColumns.contains(combined);
}

int MasterImportLogic::targetIndex(const QString &column) const
{
    for (std::size_t i = 0; i < m_targets.size(); ++i) {
        if (m_targets[i].column == column)
            return int(i);
    }
    return -1;
}

void MasterImportLogic::setSheet(sheet::Sheet sheet)
{
    m_sheet = std::move(sheet);
    m_titles.clear();
    m_mapping.clear();
    m_problems.clear();
    m_rows.clear();
    if (m_sheet.rows.empty())
        return;
    for (const QString &title : m_sheet.rows.front().cells)
        m_titles << plainTitle(title);
    m_mapping.assign(std::size_t(m_titles.size()), -1);
    // Exact names first, so that an alias never takes a column that a title names.
    for (qsizetype i = 0; i < m_titles.size(); ++i) {
        const int t = targetIndex(m_titles[i]);
        if (t >= 0 && std::find(m_mapping.begin(), m_mapping.end(), t) == m_mapping.end())
            m_mapping[std::size_t(i)] = t;
    }
    for (qsizetype i = 0; i < m_titles.size(); ++i) {
        if (m_mapping[std::size_t(i)] >= 0)
            continue;
        const int t = targetIndex(aliases(m_kind).value(m_titles[i]));
        if (t >= 0 && std::find(m_mapping.begin(), m_mapping.end(), t) == m_mapping.end())
            m_mapping[std::size_t(i)] = t;
    }
}

int MasterImportLogic::target(int fileColumn) const
{
    return fileColumn >= 0 && std::size_t(fileColumn) < m_mapping.size() ? m_mapping[std::size_t(fileColumn)] : -1;
}

void MasterImportLogic::setTarget(int fileColumn, int targetIndexValue)
{
    if (fileColumn < 0 || std::size_t(fileColumn) >= m_mapping.size())
        return;
    if (targetIndexValue < 0 || std::size_t(targetIndexValue) >= m_targets.size())
        targetIndexValue = -1;
    if (targetIndexValue >= 0) {
        for (int &t : m_mapping) {
            if (t == targetIndexValue)
                t = -1;
        }
    }
    m_mapping[std::size_t(fileColumn)] = targetIndexValue;
}

void MasterImportLogic::readExisting(Existing &existing)
{
    const TextResult table = m_shop.connection().readTexts(editorTexts(m_kind).columnsSql);
    const int key = int(table.names.indexOf(m_texts.keyColumn));
    const int name = int(table.names.indexOf(m_texts.nameColumn));
    const int shortName = int(table.names.indexOf(m_kind == MasterKind::Items ? ItemShort : PartnerShort));
    const int barcode = m_kind == MasterKind::Items ? int(table.names.indexOf(BarcodeColumn)) : -1;
    m_existingNames.clear();
    for (const QStringList &row : table.rows) {
        const long k = row.value(key).toLong();
        existing.byName[folded(row.value(name).trimmed())].append(k);
        if (barcode >= 0 && !row.value(barcode).trimmed().isEmpty())
            existing.byBarcode.insert(row.value(barcode).trimmed(), k);
        m_existingNames.insert(k, {row.value(name), shortName >= 0 ? row.value(shortName) : QString()});
    }
}

QString MasterImportLogic::checkValue(const ImportTarget &target, const QString &text, QString &stored) const
{
    stored = text;
    if (text.isEmpty())
        return QString();
    if (target.type == adBoolean) {
        const std::optional<bool> flag = yesNo(text);
        if (!flag)
            return NotYesNoReason.arg(text);
        stored = *flag ? Yes : No;
        return QString();
    }
    if (isNumberType(target.type)) {
        const std::optional<Currency> amount = IsStringNumeric(text) ? Currency::parse(text) : std::nullopt;
        if (!amount)
            return NotNumberReason.arg(text);
        const double value = amount->toDouble();
        if (target.type == adInteger && (value != std::floor(value) || std::fabs(value) > 2147483647.0))
            return NotWholeNumberReason.arg(text);
        stored = numberToText(value);
        return QString();
    }
    if (target.type == adDate) {
        const std::optional<QDateTime> when = parseDateText(text);
        if (!when)
            return NotDateReason.arg(text);
        stored = formatShortDateTime(*when);
        return QString();
    }
    if (target.type == adVarWChar && text.size() > TextColumnChars)
        return TooLongReason.arg(text.size()).arg(TextColumnChars);
    return QString();
}

QString MasterImportLogic::check()
{
    m_problems.clear();
    m_rows.clear();
    if (dataRowCount() <= 0)
        return ImportNothingText;
    const bool items = m_kind == MasterKind::Items;
    const QStringList required = items ? QStringList {ItemName, ItemUnit} : QStringList {PartnerName};
    auto mapped = [this](const QString &column) {
        const int t = targetIndex(column);
        return t >= 0 && std::find(m_mapping.begin(), m_mapping.end(), t) != m_mapping.end();
    };
    for (const QString &column : required) {
        if (!mapped(column))
            return ImportMissingColumnText.arg(column);
    }
    const bool supplierMapped = mapped(Supplier);
    const bool customerMapped = mapped(Customer);
    if (!items && !supplierMapped && !customerMapped && !m_unmappedKinds.suppliers && !m_unmappedKinds.customers)
        return ImportMissingKindText;

    Existing existing;
    readExisting(existing);
    m_nameTarget = targetIndex(m_texts.nameColumn);
    m_shortTarget = targetIndex(items ? ItemShort : PartnerShort);
    m_shortMapped = mapped(items ? ItemShort : PartnerShort);
    const int nameTarget = m_nameTarget;
    const int unitTarget = targetIndex(ItemUnit);
    const int shortTarget = targetIndex(items ? ItemShort : PartnerShort);
    const int barcodeTarget = items ? targetIndex(BarcodeColumn) : -1;
    const int supplierTarget = targetIndex(Supplier);
    const int customerTarget = targetIndex(Customer);
    const QString &noun = items ? ItemNoun : PartnerNoun;
    QHash<QString, int> fileNames;
    QHash<QString, int> fileBarcodes;

    for (std::size_t r = 1; r < m_sheet.rows.size(); ++r) {
        const sheet::SheetRow &source = m_sheet.rows[r];
        ImportRow row;
        row.row = source.number;
        for (std::size_t t = 0; t < m_targets.size(); ++t)
            row.values << QString();
        bool bad = false;
        auto refuse = [&](const QString &column, const QString &reason) {
            m_problems.push_back({row.row, column, reason});
            bad = true;
        };
        for (std::size_t c = 0; c < m_mapping.size(); ++c) {
            const int t = m_mapping[c];
            if (t < 0)
                continue;
            QString stored;
            const QString reason
                = checkValue(m_targets[std::size_t(t)], source.cells.value(qsizetype(c)).trimmed(), stored);
            if (!reason.isEmpty())
                refuse(m_targets[std::size_t(t)].column, reason);
            row.values[t] = stored;
        }
        if (items) {
            if (row.values[nameTarget].isEmpty())
                refuse(ItemName, ItemNameRequiredText);
            if (row.values[unitTarget].isEmpty())
                refuse(ItemUnit, ItemUnitRequiredText);
        } else {
            const bool supplier = supplierMapped ? row.values[supplierTarget] == Yes : m_unmappedKinds.suppliers;
            const bool customer = customerMapped ? row.values[customerTarget] == Yes : m_unmappedKinds.customers;
            if (!supplier && !customer && !bad)
                refuse(Supplier + u'/' + Customer, PartnerKindRequiredText);
            if (row.values[nameTarget].isEmpty())
                refuse(PartnerName, PartnerNameRequiredText);
            if (shortTarget >= 0 && mapped(PartnerShort) && row.values[shortTarget].isEmpty())
                row.values[shortTarget] = row.values[nameTarget];
        }
        if (!bad) {
            const QString name = folded(row.values[nameTarget]);
            const QString barcode = barcodeTarget >= 0 ? row.values[barcodeTarget] : QString();
            if (const auto same = fileNames.constFind(name); same != fileNames.constEnd())
                refuse(QString(), SameInFileReason.arg(*same));
            else if (const auto code = fileBarcodes.constFind(barcode);
                     !barcode.isEmpty() && code != fileBarcodes.constEnd())
                refuse(BarcodeColumn, SameInFileReason.arg(*code));
            if (!bad) {
                fileNames.insert(name, row.row);
                if (!barcode.isEmpty())
                    fileBarcodes.insert(barcode, row.row);
                const QList<long> byName = existing.byName.value(name);
                const long byCode = barcode.isEmpty() ? 0 : existing.byBarcode.value(barcode, 0);
                if (byName.isEmpty() && byCode == 0) {
                    row.action = RowAction::Add;
                } else if (byCode != 0 && !byName.isEmpty() && !byName.contains(byCode)) {
                    refuse(QString(), NameBarcodeConflictReason.arg(byName.front()).arg(byCode));
                } else if (m_duplicates == DuplicateChoice::Skip) {
                    refuse(byCode != 0 ? BarcodeColumn : m_texts.nameColumn,
                        byCode != 0 ? SameBarcodeReason.arg(noun).arg(byCode)
                                    : SameNameReason.arg(noun).arg(byName.front()));
                } else if (byCode == 0 && byName.size() > 1) {
                    refuse(m_texts.nameColumn, SeveralSameNameReason.arg(byName.size()).arg(noun));
                } else {
                    row.action = RowAction::Update;
                    row.key = byCode != 0 ? byCode : byName.front();
                }
            }
        }
        if (bad)
            row.action = RowAction::Skip;
        m_rows.push_back(std::move(row));
    }
    return QString();
}

QString MasterImportLogic::shownValue(const ImportRow &row, int targetIndexValue) const
{
    const QString &value = row.values.value(targetIndexValue);
    if (m_targets[std::size_t(targetIndexValue)].type == adBoolean && !value.isEmpty())
        return value == Yes ? LibStrings().StrTure : LibStrings().StrFalse;
    return value;
}

std::vector<std::pair<QString, bool>> MasterImportLogic::unmappedKinds() const
{
    std::vector<std::pair<QString, bool>> kinds;
    if (m_kind != MasterKind::Partners)
        return kinds;
    const std::pair<QString, bool> all[]
        = {{Supplier, m_unmappedKinds.suppliers}, {Customer, m_unmappedKinds.customers}};
    for (const auto &[column, on] : all) {
        const int t = targetIndex(column);
        if (t >= 0 && std::find(m_mapping.begin(), m_mapping.end(), t) == m_mapping.end())
            kinds.emplace_back(column, on);
    }
    return kinds;
}

QStringList MasterImportLogic::previewTitles() const
{
    QStringList titles {RowNumberCaption, ActionCaption};
    for (const int t : m_mapping) {
        if (t >= 0)
            titles << m_targets[std::size_t(t)].column;
    }
    for (const auto &kind : unmappedKinds())
        titles << kind.first;
    const QString combined = editorTexts(m_kind).combinedColumn;
    if (!combined.isEmpty() && m_tableColumns.contains(combined))
        titles << combined;
    return titles;
}

std::vector<QStringList> MasterImportLogic::previewRows(int count) const
{
    std::vector<QStringList> out;
    const QString combined = editorTexts(m_kind).combinedColumn;
    const bool withCombined = !combined.isEmpty() && m_tableColumns.contains(combined);
    for (const ImportRow &row : m_rows) {
        if (int(out.size()) >= count)
            break;
        if (row.action == RowAction::Skip)
            continue;
        QStringList cells {
            QString::number(row.row), row.action == RowAction::Add ? AddActionCaption : UpdateActionCaption};
        for (const int t : m_mapping) {
            if (t >= 0)
                cells << shownValue(row, t);
        }
        // An update leaves the kinds the record has.
        for (const auto &kind : unmappedKinds())
            cells << (row.action != RowAction::Add ? QString()
                    : kind.second                  ? LibStrings().StrTure
                                                   : LibStrings().StrFalse);
        if (withCombined)
            cells << combinedMnemonicOf(row);
        out.push_back(cells);
    }
    return out;
}

ImportCounts MasterImportLogic::plannedCounts() const
{
    ImportCounts counts;
    for (const ImportRow &row : m_rows) {
        if (row.action == RowAction::Add)
            ++counts.added;
        else if (row.action == RowAction::Update)
            ++counts.updated;
        else
            ++counts.skipped;
    }
    return counts;
}

QString MasterImportLogic::finalName(const ImportRow &row) const
{
    return row.values.value(m_nameTarget);
}

QString MasterImportLogic::finalShortName(const ImportRow &row) const
{
    const bool items = m_kind == MasterKind::Items;
    if (m_shortMapped)
        return row.values.value(m_shortTarget);
    if (row.action == RowAction::Update)
        return m_existingNames.value(row.key).value(1);
    // A new partner without a short name takes its name, as the editor gives it.
    return items ? QString() : finalName(row);
}

QString MasterImportLogic::combinedMnemonicOf(const ImportRow &row) const
{
    if (!m_withCombined)
        return QString();
    return combinedMnemonic(*m_shop.pub, finalName(row), finalShortName(row));
}

// How each column a write names gets its text, worked out once for all rows of one action.
struct MasterImportLogic::WritePlan {
    enum class From { Target, Name, Fixed, Mnemonic, Combined };
    struct Column {
        From from = From::Target;
        int index = 0; // the target, or the column whose text a mnemonic is made of
        QString fixed;
    };
    QStringList columns;
    std::vector<int> types;
    std::vector<Column> sources;
};

MasterImportLogic::WritePlan MasterImportLogic::writePlan(RowAction action) const
{
    WritePlan plan;
    auto add = [&](const QString &column, int type, WritePlan::Column source) {
        plan.columns << column;
        plan.types.push_back(type);
        plan.sources.push_back(std::move(source));
    };
    const bool items = m_kind == MasterKind::Items;
    const QString shortColumn = items ? ItemShort : PartnerShort;
    bool shortWritten = false;
    for (const int t : m_mapping) {
        if (t < 0)
            continue;
        const ImportTarget &target = m_targets[std::size_t(t)];
        add(target.column, target.type, {WritePlan::From::Target, t, {}});
        shortWritten = shortWritten || target.column == shortColumn;
    }
    if (!items && action == RowAction::Add) {
        if (!shortWritten && m_tableColumns.contains(shortColumn))
            add(shortColumn, adVarWChar, {WritePlan::From::Name, 0, {}});
        // A kind the file has no column for is the one chosen for the whole file.
        for (const auto &[column, on] : unmappedKinds())
            add(column, adBoolean, {WritePlan::From::Fixed, 0, on ? Yes : No});
    }
    // Each text beside its mnemonic column, as the editors' binding writes it.
    const qsizetype written = plan.columns.size();
    for (qsizetype i = 0; i < written; ++i) {
        const QString companion = plan.columns[i] + MnemonicMarker;
        const int type = plan.types[std::size_t(i)];
        if ((type == adVarWChar || type == adLongVarWChar) && m_tableColumns.contains(companion))
            add(companion, adVarWChar, {WritePlan::From::Mnemonic, int(i), {}});
    }
    const QString combined = editorTexts(m_kind).combinedColumn;
    if (!combined.isEmpty() && m_tableColumns.contains(combined))
        add(combined, adVarWChar, {WritePlan::From::Combined, 0, {}});
    return plan;
}

QVariantList MasterImportLogic::boundRow(const ImportRow &row, const WritePlan &plan) const
{
    QStringList texts;
    texts.reserve(plan.columns.size());
    QVariantList values;
    values.reserve(plan.columns.size() + 1);
    for (std::size_t i = 0; i < plan.sources.size(); ++i) {
        const WritePlan::Column &source = plan.sources[i];
        switch (source.from) {
        case WritePlan::From::Target:
            texts << row.values[source.index];
            break;
        case WritePlan::From::Name:
            texts << finalName(row);
            break;
        case WritePlan::From::Fixed:
            texts << source.fixed;
            break;
        case WritePlan::From::Mnemonic:
            texts << mnemonicText(*m_shop.pub, texts[source.index]);
            break;
        case WritePlan::From::Combined:
            texts << combinedMnemonicOf(row);
            break;
        }
        values << boundValue(plan.types[i], texts.back());
    }
    return values;
}

ImportCounts MasterImportLogic::store()
{
    Connection &db = m_shop.connection();
    Transaction transaction(db);
    const PinyinCache pinyin(*m_shop.pub);
    if (const QString refusal = check(); !refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    ImportCounts counts;
    const WritePlan adds = writePlan(RowAction::Add);
    const WritePlan updates = writePlan(RowAction::Update);
    const QString updateSql = sql::importUpdate(m_texts.table, updates.columns, m_texts.keyColumn);
    // New rows go in batches, one statement a batch: a statement prepared per row would cost more
    // than the rows themselves.
    QVariantList batch;
    int batchRows = 0;
    auto flush = [&] {
        if (batchRows == 0)
            return;
        db.execute(sql::importInsert(m_texts.table, adds.columns, batchRows), batch);
        batch.clear();
        batchRows = 0;
    };
    for (const ImportRow &row : m_rows) {
        if (row.action == RowAction::Skip) {
            ++counts.skipped;
        } else if (row.action == RowAction::Add) {
            if (batchRows == ImportBatchRows)
                flush();
            batch << boundRow(row, adds);
            ++batchRows;
            ++counts.added;
        } else {
            QVariantList values = boundRow(row, updates);
            values << qint64(row.key);
            db.execute(updateSql, values);
            ++counts.updated;
        }
    }
    flush();
    transaction.commit();
    return counts;
}

int MasterImportLogic::confirm(const std::function<void(bool)> &busy)
{
    QString refusal;
    if (!runStep(QStringLiteral("MasterImportLogic.check"), 1, [&] { refusal = check(); }))
        return -1;
    if (!refusal.isEmpty()) {
        platform().messageBox(refusal, MsgButtons::Ok, MsgIcon::Exclamation);
        return -1;
    }
    ImportCounts counts;
    if (busy)
        busy(true);
    try {
        counts = store();
        if (busy)
            busy(false);
    } catch (const std::exception &e) {
        if (busy)
            busy(false);
        platform().messageBox(ImportFailedText.arg(describeError(e)), MsgButtons::Ok, MsgIcon::Exclamation);
        return -1;
    }
    platform().messageBox(
        ImportDoneText.arg(counts.added).arg(counts.updated).arg(counts.skipped), MsgButtons::Ok, MsgIcon::Information);
    return 0;
}

void writeImportTemplate(const MasterImportLogic &logic, const QString &path)
{
    const std::vector<ImportTarget> &targets = logic.targets();
    KovraCellModel grid;
    grid.SetCols(int(targets.size()));
    grid.SetRows(1);
    for (std::size_t c = 0; c < targets.size(); ++c) {
        const ImportTarget &t = targets[c];
        grid.SetTextByCell(t.column, 0, int(c));
        QString example;
        if (t.column == ItemName)
            example = QStringLiteral("可口可乐330ml");
        else if (t.column == ItemUnit)
            example = QStringLiteral("听");
        else if (t.column == ItemShort)
            example = QStringLiteral("可乐");
        else if (t.column == PartnerName)
            example = QStringLiteral("东街便利店");
        else if (t.column == PartnerShort)
            example = QStringLiteral("东街");
        else if (t.column == Customer)
            example = LibStrings().StrTure;
        else if (t.type == adBoolean) // 作为供货商 and the owner's flags
            example = LibStrings().StrFalse;
        else if (isNumberType(t.type))
            example = QStringLiteral("0");
        else if (t.type == adDate)
            example = formatDate(platform().today());
        grid.SetTextByCell(example, 1, int(c));
    }
    grid.SaveGridToXlsx(path);
}

} // namespace kovra
