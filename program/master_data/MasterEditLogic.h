#pragma once

// The rules of the three master-data editors without a widget: their captions, the generated
// fields for the table's further columns, the required fields, the partner's unique name, and
// what a save writes beside the bound row (the key the program assigns, the combined mnemonic).

#include "MasterListLogic.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kovra {

class Connection;

// FormProperty
inline constexpr int FormAdd = 0;
inline constexpr int FormEdit = 1;
inline constexpr int FormCopy = 2;

inline const QString ConfirmAddCaption = QStringLiteral("确认添加");
inline const QString ConfirmEditCaption = QStringLiteral("确认编辑");
inline const QString ContinueAddCaption = QStringLiteral("继续添加");
inline const QString CancelCaption = QStringLiteral("取消");
inline const QString AskSaveText = QStringLiteral("是否保存?");
inline const QString MiddleClearTip = QStringLiteral("中键清除");
inline const QString RequiredFieldsCaption = QStringLiteral("必填项目");
inline const QString FurtherFieldsCaption = QStringLiteral("附加项目");
inline const QString ItemNameRequiredText = QStringLiteral("必须填写商品名称!");
inline const QString ItemUnitRequiredText = QStringLiteral("必须填写计量单位!");
inline const QString PartnerKindRequiredText = QStringLiteral("请选择往来单位的性质!");
inline const QString PartnerNameRequiredText = QStringLiteral("请至少填写往来单位名称!");
inline const QString UserNameRequiredText = QStringLiteral("必须填写用户姓名!");
inline const QString DuplicatePartnerHead = QStringLiteral("已经存在名字为'");
inline const QString DuplicatePartnerTail = QStringLiteral("'的往来单位,不能重复添加");
inline const QString DateWord = QStringLiteral("日期");

struct EditorTexts {
    QString objectName; // FrmItemEdit, FrmCompanyEdit, FrmUserEdit
    QString designCaption;
    QString captions[3]; // by FormProperty
    QString keyColumn;
    QString columnsSql;
    QString loadHead;
    QString addSql;
    QString editHead;
    QString lastKeySql;
    QString combinedHead; // empty: the table has no combined mnemonic
    QString nameColumn;
    QString shortColumn;
    QString combinedColumn;
    int firstGenerated;
    int textTopBase;
    int labelTopBase;
    QString saveWhere; // the procedure the error report names
};
const EditorTexts &editorTexts(MasterKind kind);

QString editorCaption(MasterKind kind, int formProperty);
QString confirmCaption(int formProperty);

// One generated field: column `index` of the table, placed in twips.
struct GeneratedField {
    int index = 0;
    QString column;
    bool date = false; // a date picker in place of a text box
    int textTop = 0;
    int labelTop = 0;
};

// The fields from the editor's first generated column up to the table's next-to-last column,
// stopping at the first whose name holds mnemonicWord.
std::vector<GeneratedField> generatedFields(MasterKind kind, const QStringList &columns, const QString &mnemonicWord);

// The twips top of "确认": below the last generated field, or `designed` without one.
int confirmTop(const std::vector<GeneratedField> &fields, int designed);

// Whether another partner than `key` (any partner for an add or copy) has this name.
bool partnerNameTaken(ClsDBFunction &db, const QString &name, int formProperty, long key);

// The number a new user gets: one above the highest.
long nextUserNumber(ClsDBFunction &db);

// After the bound row was written: the key of the saved row (the highest for an add) and the
// combined mnemonic column written from the row's name and short name, as the batch reset writes
// it. Throws what the engine throws.
long writeCombinedMnemonic(const ShopContext &shop, MasterKind kind, int formProperty, long key);

} // namespace kovra
