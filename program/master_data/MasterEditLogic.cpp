#include "MasterEditLogic.h"

#include "MasterDataSql.h"

#include "ClsDBFunction.h"
#include "Engine.h"

namespace kovra {

namespace {

const EditorTexts ItemEditor {QStringLiteral("FrmItemEdit"), QStringLiteral("商品编辑"),
    {QStringLiteral("添加商品"), QStringLiteral("编辑已有商品信息"), QStringLiteral("复制并添加为新商品")},
    QStringLiteral("商品编号"), sql::ItemColumns, sql::ItemLoadHead, sql::ItemAdd, sql::ItemEditHead, sql::ItemLastKey,
    sql::ItemCombinedHead, QStringLiteral("商品名称"), QStringLiteral("商品简称"), QStringLiteral("商品助记码"), 3, 633,
    633, QStringLiteral("FrmItemEdit.Save_Err")};

const EditorTexts PartnerEditor {QStringLiteral("FrmCompanyEdit"), QStringLiteral("往来单位编辑"),
    {QStringLiteral("添加往来单位"), QStringLiteral("编辑已有往来单位信息"), QStringLiteral("复制并添加为新往来单位")},
    QStringLiteral("往来单位编号"), sql::PartnerColumns, sql::PartnerLoadHead, sql::PartnerAdd, sql::PartnerEditHead,
    sql::PartnerLastKey, sql::PartnerCombinedHead, QStringLiteral("往来单位名称"), QStringLiteral("往来单位简称"),
    QStringLiteral("往来单位助记码"), 5, 150, 138, QStringLiteral("FrmCompanyEdit.Save")};

const EditorTexts UserEditor {QStringLiteral("FrmUserEdit"), QStringLiteral("用户编辑"),
    {QStringLiteral("添加用户"), QStringLiteral("编辑已有用户信息"), QStringLiteral("复制并添加为新用户")},
    QStringLiteral("用户编号"), sql::UserColumns, sql::UserLoadHead, sql::UserAdd, sql::UserEditHead, sql::UserLastKey,
    QString(), QStringLiteral("用户姓名"), QString(), QString(), 3, 633, 633, QStringLiteral("FrmUserEdit.Save_Err")};

constexpr int TextRowTwips = 483;
constexpr int LabelRowTwips = 495;
constexpr int ConfirmBelowTwips = 500;

} // namespace

const EditorTexts &editorTexts(MasterKind kind)
{
    switch (kind) {
    case MasterKind::Items:
        return ItemEditor;
    case MasterKind::Partners:
        return PartnerEditor;
    case MasterKind::Users:
        break;
    }
    return UserEditor;
}

QString editorCaption(MasterKind kind, int formProperty)
{
    const EditorTexts &t = editorTexts(kind);
    return formProperty >= FormAdd && formProperty <= FormCopy ? t.captions[formProperty] : t.designCaption;
}

QString confirmCaption(int formProperty)
{
    return formProperty == FormEdit ? ConfirmEditCaption : ConfirmAddCaption;
}

std::vector<GeneratedField> generatedFields(MasterKind kind, const QStringList &columns, const QString &mnemonicWord)
{
    const EditorTexts &t = editorTexts(kind);
    std::vector<GeneratedField> fields;
    // The table's last column is never offered.
    for (int i = t.firstGenerated; i < int(columns.size()) - 1; ++i) {
        const QString &name = columns[i];
        if (!mnemonicWord.isEmpty() && name.contains(mnemonicWord))
            break;
        GeneratedField field;
        field.index = i;
        field.column = name;
        field.date = kind == MasterKind::Users && name.contains(DateWord);
        field.textTop = i * TextRowTwips + t.textTopBase;
        field.labelTop = i * LabelRowTwips + t.labelTopBase;
        fields.push_back(field);
    }
    return fields;
}

int confirmTop(const std::vector<GeneratedField> &fields, int designed)
{
    return fields.empty() ? designed : fields.back().textTop + ConfirmBelowTwips;
}

bool partnerNameTaken(ClsDBFunction &db, const QString &name, int formProperty, long key)
{
    QStringList found;
    if (formProperty == FormEdit)
        return db.GetDBByOpenstr2(sql::PartnerSameNameOther, found, {}, {name, qint64(key)}) >= 0;
    return db.GetDBByOpenstr2(sql::PartnerSameName, found, {}, {name}) >= 0;
}

long nextUserNumber(ClsDBFunction &db)
{
    QString highest;
    db.GetDBByOpenstr(sql::UserLastKey, highest);
    return highest.toLong() + 1;
}

long writeCombinedMnemonic(const ShopContext &shop, MasterKind kind, int formProperty, long key)
{
    const EditorTexts &t = editorTexts(kind);
    Connection &db = shop.connection();
    if (formProperty != FormEdit) {
        auto last = db.openRecordset(t.lastKeySql);
        key = last->EOF() ? 0 : last->value(0).toLongLong();
    }
    if (t.combinedHead.isEmpty())
        return key;
    auto rs = db.openRecordset(t.loadHead + QString::number(key));
    const int combined = rs->fieldIndex(t.combinedColumn);
    const int name = rs->fieldIndex(t.nameColumn);
    const int shortName = rs->fieldIndex(t.shortColumn);
    if (!rs->EOF() && combined >= 0 && name >= 0) {
        rs->setValue(
            combined, combinedMnemonic(*shop.pub, rs->text(name), shortName >= 0 ? rs->text(shortName) : QString()));
        rs->Update();
    }
    rs->Close();
    return key;
}

} // namespace kovra
