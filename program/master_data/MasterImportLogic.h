#pragma once

// Importing items or partners from a spreadsheet, without a widget: the file's title row matched
// to the table's columns (read from the table at run time, so that a column the owner added is
// matched like the others), every row checked as the editors check a record, the rows previewed
// as they will be stored, and all accepted rows stored in one transaction with their mnemonic
// codes written as the editors write them.

#include "MasterListLogic.h"
#include "spreadsheet/SheetFile.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <vector>

namespace kovra {

enum class DuplicateChoice { Skip, Update };
enum class RowAction { Add, Update, Skip };

// A column of the table that a file column may fill: every column but the key and the mnemonic
// columns, which the database and the import fill themselves.
struct ImportTarget {
    QString column;
    int type = 0; // FieldType
};

// A row that cannot be stored, or is skipped as a duplicate: its row number in the file, the
// column concerned (empty for the whole row) and the reason.
struct ImportProblem {
    int row = 0;
    QString column;
    QString reason;
};

struct ImportCounts {
    int added = 0;
    int updated = 0;
    int skipped = 0;
};

// A data row as it will be stored: the texts by target (empty where no file column fills it).
struct ImportRow {
    int row = 0;
    RowAction action = RowAction::Add;
    long key = 0; // the record an update changes
    QStringList values;
};

inline const QString ImportCaption = QStringLiteral("导入...");
inline const QString ExportTemplateCaption = QStringLiteral("导出模板");
inline const QString ImportPreviewCaption = QStringLiteral("导入预览");
inline const QString ConfirmImportCaption = QStringLiteral("确认导入");
inline const QString NotImportedCaption = QStringLiteral("不导入");
inline const QString ImportFilterXlsx = QStringLiteral("Excel工作簿(*.xlsx)");
inline const QString ImportFilterCsv = QStringLiteral("CSV文件(*.csv)");
inline const QString ImportFilterAll = QStringLiteral("所有文件(*.*)");

inline const QString ImportDoneText = QStringLiteral("导入完成!新增%1条,更新%2条,跳过%3条。");
inline const QString ImportFailedText = QStringLiteral("导入失败,没有保存任何记录!\r\n%1");
inline const QString ImportNothingText = QStringLiteral("文件中没有可以导入的行!");
inline const QString ImportMissingColumnText = QStringLiteral("没有对应到'%1'的列,不能导入!");
inline const QString ImportMissingKindText
    = QStringLiteral("没有对应到'作为供货商'或'作为客户'的列,请选择这些往来单位的性质!");
inline const QString TemplateSavedText = QStringLiteral("模板已保存到'%1'。");
inline const QString TemplateFailedText = QStringLiteral("模板保存失败!\r\n%1");

inline const QString RowNumberCaption = QStringLiteral("行号");
inline const QString ActionCaption = QStringLiteral("处理");
inline const QString AddActionCaption = QStringLiteral("新增");
inline const QString UpdateActionCaption = QStringLiteral("更新");
inline const QString PlannedText = QStringLiteral("可以导入%1行:新增%2行,更新%3行;跳过%4行。");

inline const QString TooLongReason = QStringLiteral("文字过长:%1个字,这一列最多%2个字");
inline const QString NotNumberReason = QStringLiteral("'%1'不是数字");
inline const QString NotWholeNumberReason = QStringLiteral("'%1'不是整数");
inline const QString NotDateReason = QStringLiteral("'%1'不是日期");
inline const QString NotYesNoReason = QStringLiteral("'%1'不是'是'或'否'");
inline const QString SameInFileReason = QStringLiteral("与第%1行重复");
inline const QString SameNameReason = QStringLiteral("已有同名的%1(编号%2),跳过");
inline const QString SameBarcodeReason = QStringLiteral("已有条形码相同的%1(编号%2),跳过");
inline const QString SeveralSameNameReason = QStringLiteral("已有%1个同名的%2,不能确定更新哪一个");
inline const QString NameBarcodeConflictReason = QStringLiteral("名称与编号%1相同,条形码却与编号%2相同");

// The column that holds a barcode, where the item table has one.
inline const QString BarcodeColumn = QStringLiteral("条形码");
// A text column (Jet's TEXT) holds at most this many characters; a memo has no limit.
inline constexpr int TextColumnChars = 255;
// How many rows the preview shows as they will be stored.
inline constexpr int PreviewRows = 20;

class MasterImportLogic {
public:
    MasterImportLogic(MasterKind kind, const ShopContext &shop);
    MasterImportLogic(MasterKind kind, ShopContext &&shop) = delete; // the context must outlive it

    MasterKind kind() const { return m_kind; }
    const std::vector<ImportTarget> &targets() const { return m_targets; }

    // The sheet to import: its first row is the title row. Each title is matched to a target.
    void setSheet(sheet::Sheet sheet);
    const QStringList &titles() const { return m_titles; }
    int dataRowCount() const { return int(m_sheet.rows.size()) - (m_sheet.rows.empty() ? 0 : 1); }

    // The target a file column fills: an index into targets(), or -1 for "不导入". Choosing a
    // target that another file column had sets that one to "不导入".
    int target(int fileColumn) const;
    void setTarget(int fileColumn, int targetIndex);

    // The kinds a new partner gets where the file has no column for a kind: none by default,
    // and a file without either column is refused until one is chosen.
    void setUnmappedKinds(const PartnerKinds &kinds) { m_unmappedKinds = kinds; }

    DuplicateChoice duplicates() const { return m_duplicates; }
    void setDuplicates(DuplicateChoice choice) { m_duplicates = choice; }

    // Checks every row against the table as it is now. The refusal of the whole file (a required
    // column not matched, no data row) comes back as a message; empty when rows can be stored.
    QString check();
    const std::vector<ImportProblem> &problems() const { return m_problems; }
    const std::vector<ImportRow> &plannedRows() const { return m_rows; }

    // A planned row's value of a target as the list shows it once stored ("是"/"否" for a flag).
    QString shownValue(const ImportRow &row, int targetIndex) const;
    // The combined mnemonic a planned row gets (empty for a table without one).
    QString combinedMnemonicOf(const ImportRow &row) const;

    // The preview of the first `count` rows to store: the titles (row number, action, the targets
    // filled, the combined mnemonic) and the rows as they will be stored.
    QStringList previewTitles() const;
    std::vector<QStringList> previewRows(int count) const;
    // How many rows an import would add, update and skip as checked now.
    ImportCounts plannedCounts() const;

    // Checks again and stores every accepted row in one transaction. Throws what the database
    // throws; then nothing is stored.
    ImportCounts store();

    // "确认导入": stores and says how many rows were added, updated and skipped; 0 when stored,
    // -1 after the refusal or the failure was shown. `busy` is told when the storing starts (true)
    // and ends (false), before any message.
    int confirm(const std::function<void(bool)> &busy = {});

private:
    struct Existing;
    void readExisting(Existing &existing);
    int targetIndex(const QString &column) const;
    QString checkValue(const ImportTarget &target, const QString &text, QString &stored) const;
    struct WritePlan;
    WritePlan writePlan(RowAction action) const;
    QVariantList boundRow(const ImportRow &row, const WritePlan &plan) const;
    QString finalName(const ImportRow &row) const;
    QString finalShortName(const ImportRow &row) const;
    // The partner kinds no file column fills, with the value chosen for them.
    std::vector<std::pair<QString, bool>> unmappedKinds() const;

    MasterKind m_kind;
    const ShopContext &m_shop;
    const MasterListTexts &m_texts;
    QStringList m_tableColumns;
    std::vector<ImportTarget> m_targets;
    sheet::Sheet m_sheet;
    QStringList m_titles;
    std::vector<int> m_mapping;
    DuplicateChoice m_duplicates = DuplicateChoice::Skip;
    PartnerKinds m_unmappedKinds {false, false};
    std::vector<ImportProblem> m_problems;
    std::vector<ImportRow> m_rows;
    bool m_withCombined = false;
    // Set by check(): the name's and the short name's targets, and whether a file column fills it.
    int m_nameTarget = -1;
    int m_shortTarget = -1;
    bool m_shortMapped = false;
    // Per updated key: the stored name and short name, for the combined mnemonic.
    QHash<long, QStringList> m_existingNames;
};

// The template of a table to fill in: its targets as the title row and one example row.
// Throws std::runtime_error when the file cannot be written.
void writeImportTemplate(const MasterImportLogic &logic, const QString &path);

} // namespace kovra
