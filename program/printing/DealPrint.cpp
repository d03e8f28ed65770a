#include "printing/DealPrint.h"

#include "documents/DealDocument.h"
#include "partners/UnitSelectLogic.h"
#include "shell/ShopContext.h"

#include "ClsDBFunction.h"
#include "KovraCellModel.h"

namespace kovra {

namespace {

const QStringList LeftOutColumns = {QStringLiteral("流水号"), QStringLiteral("商品编号")};
const QStringList NumberColumns = {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")};

} // namespace

PrintDocument printDocumentOf(const DealDocument &doc, const KovraCellModel &lines, const ShopContext &shop)
{
    PrintDocument print;
    print.CompanyName = shop.CompanyName;
    print.DateText = doc.DocDate;
    print.Number = doc.DocSn;
    print.Remark = doc.Remark;
    if (shop.db) {
        print.PartnerName = partnerName(*shop.db, doc.SelectedUnitSn).value_or(QString());
        shop.db->GetDBByOpenstr(MakerNameQuery, print.MakerName, QString(), {doc.DocMaker});
    }

    std::vector<int> columns;
    for (int c = 0; c <= lines.lastVisibleCol(); ++c) {
        const QString title = lines.GetTextByCell(0, c);
        if (LeftOutColumns.contains(title))
            continue;
        columns.push_back(c);
        print.titles << title;
        const bool number = NumberColumns.contains(title);
        print.alignments.push_back(number ? 1 : 0);
        print.widths.push_back(title == QStringLiteral("商品名称") ? 30 : number ? 12 : 10);
    }
    for (int r = 1; r <= lines.GetRows(); ++r) {
        QStringList line;
        bool empty = true;
        for (int c : columns) {
            line << lines.GetTextByCell(r, c);
            empty = empty && line.back().isEmpty();
        }
        if (!empty)
            print.lines.push_back(line);
    }
    return print;
}

} // namespace kovra
