#include "ViewBuilder.h"

#include <sqlite3.h>

namespace kovra::shop_file {

UnusableColumnName::UnusableColumnName(const QString &columnName)
    : std::runtime_error(("unusable column name: " + columnName).toStdString())
    , name(columnName)
{
}

ExtraColumnLists formExtraColumnLists(const QStringList &itemColumns, const QStringList &ledgerColumns)
{
    ExtraColumnLists lists;
    splitExtraColumns(itemColumns, ItemFixedColumnCount, lists.I, lists.IM);
    splitExtraColumns(ledgerColumns, LedgerFixedColumnCount, lists.L, lists.LM);
    return lists;
}

namespace {

bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty() || name[0].isDigit()) {
        return false;
    }
    for (QChar c : name) {
        if (!c.isLetterOrNumber() && c != u'_') {
            return false;
        }
    }
    return true;
}

// A name such as Order or Group reads as a word of the statement, True and False as values.
bool isReservedWord(const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    return sqlite3_keyword_check(bytes.constData(), int(bytes.size())) != 0
        || name.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0
        || name.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0;
}

QString columnReference(const QString &name)
{
    if (isPlainIdentifier(name) && !isReservedWord(name)) {
        return name;
    }
    for (QChar c : name) {
        if (c == u'[' || c == u']' || c.category() == QChar::Other_Control) {
            throw UnusableColumnName(name);
        }
    }
    if (name.trimmed().isEmpty()) {
        throw UnusableColumnName(name);
    }
    return u'[' + name + u']';
}

// A select or GROUP BY list under construction: elements joined by ", ", empty lists adding nothing.
class Elements {
public:
    Elements &operator<<(const QString &element)
    {
        m_items.append(element);
        return *this;
    }
    Elements &operator<<(const QStringList &elements)
    {
        m_items.append(elements);
        return *this;
    }
    QString joined() const { return m_items.join(QStringLiteral(", ")); }

private:
    QStringList m_items;
};

QString selectText(const Elements &select, const QString &tail)
{
    return QStringLiteral("SELECT ") + select.joined() + tail;
}

const QString LedgerJoins = QStringLiteral(
    "FROM ((流水清单 LEFT JOIN 流水清单_流水属性 ON 流水清单.单据属性 = 流水清单_流水属性.属性编号) LEFT JOIN 商品信息 "
    "ON 流水清单.商品编号 = 商品信息.商品编号) LEFT JOIN 往来单位信息 ON 流水清单.往来单位 = "
    "往来单位信息.往来单位编号 ");
const QString LedgerJoinsWithCost = QStringLiteral(
    "FROM ((((流水清单 LEFT JOIN 流水清单_流水属性 ON 流水清单.单据属性 = 流水清单_流水属性.属性编号) LEFT JOIN "
    "商品信息 "
    "ON 流水清单.商品编号 = 商品信息.商品编号) LEFT JOIN 流水号成本来源查询 ON 流水清单.流水号 = "
    "流水号成本来源查询.流水号) "
    "LEFT JOIN 往来单位信息 AS 往来单位信息_1 ON 流水号成本来源查询.往来单位 = 往来单位信息_1.往来单位编号) LEFT JOIN "
    "往来单位信息 ON 流水清单.往来单位 = 往来单位信息.往来单位编号 ");
const QString PostedNotVoid = QStringLiteral("WHERE (((流水清单.是否上账)=True) AND ((流水清单.是否作废)=False)) ");

} // namespace

QStringList qualified(const QStringList &names, const QString &qualifier)
{
    QStringList result;
    result.reserve(names.size());
    for (const QString &name : names) {
        result.append(qualifier + u'.' + columnReference(name));
    }
    return result;
}

QStringList viewNames()
{
    return {QStringLiteral("库存数量_辅助"), QStringLiteral("库存数量"), QStringLiteral("库存数量_商品信息_成本信息"),
        QStringLiteral("库存数量_商品信息"), QStringLiteral("交易单据查询"), QStringLiteral("可退出项目查询"),
        QStringLiteral("可退回项目查询"), QStringLiteral("流水查询"), QStringLiteral("流水查询_价格"),
        QStringLiteral("流水查询_价格_成本")};
}

std::vector<ViewDefinition> buildViews(const ExtraColumnLists &lists)
{
    const QString ledger = QStringLiteral("流水清单");
    const QString items = QStringLiteral("商品信息");
    const QString stockHelper = QStringLiteral("库存数量_辅助");
    const QString stock = QStringLiteral("库存数量");

    const QStringList iItems = qualified(lists.I, items);
    const QStringList imItems = qualified(lists.IM, items);
    const QStringList lLedger = qualified(lists.L, ledger);
    const QStringList lmLedger = qualified(lists.LM, ledger);
    const QStringList lHelper = qualified(lists.L, stockHelper);
    const QStringList lmHelper = qualified(lists.LM, stockHelper);
    const QStringList lStock = qualified(lists.L, stock);
    const QStringList lmStock = qualified(lists.LM, stock);
    // A ledger line's item with its extra columns, at the head of the trade and return views.
    const QStringList ledgerLine = QStringList {QStringLiteral("流水清单.流水号"), QStringLiteral("流水清单.商品编号"),
                                       QStringLiteral("商品信息.商品名称"), QStringLiteral("商品信息.计量单位")}
        + iItems + lLedger;
    // The head of the three ledger queries: the document, the partner and the item of a line.
    const QStringList ledgerQueryHead
        = QStringList {QStringLiteral("流水清单.编号"), QStringLiteral("流水清单_流水属性.单据类型"),
              QStringLiteral("流水清单.流水号"), QStringLiteral("流水清单.单据编号"), QStringLiteral("流水清单.日期"),
              QStringLiteral("往来单位信息.往来单位简称"), QStringLiteral("商品信息.商品编号"),
              QStringLiteral("商品信息.商品名称"), QStringLiteral("商品信息.计量单位")}
        + iItems + QStringList {QStringLiteral("流水清单.数量")};

    const QStringList names = viewNames();
    std::vector<ViewDefinition> views;
    views.reserve(names.size());
    auto add = [&](const Elements &select, const QString &tail) {
        views.push_back({names[qsizetype(views.size())], selectText(select, tail)});
    };

    // 1. 库存数量_辅助
    {
        Elements select;
        select << "流水清单.流水号"
               << "流水清单.商品编号" << lLedger << lmLedger << "Sum(流水清单.数量) AS 库存数量";
        Elements group;
        group << "流水清单.流水号"
              << "流水清单.商品编号" << lLedger << lmLedger;
        add(select, " FROM 流水清单 WHERE 流水清单.是否上账=True GROUP BY " + group.joined());
    }
    // 2. 库存数量
    {
        Elements select;
        select << "库存数量_辅助.流水号"
               << "商品信息.商品编号" << lHelper << lmHelper << "库存数量_辅助.库存数量";
        add(select, " FROM 库存数量_辅助 RIGHT JOIN 商品信息 ON 库存数量_辅助.商品编号 = 商品信息.商品编号");
    }
    // 3. 库存数量_商品信息_成本信息
    {
        Elements select;
        select << "库存数量.流水号"
               << "库存数量.商品编号"
               << "商品信息.商品名称"
               << "商品信息.计量单位" << iItems << lStock << "库存数量.库存数量"
               << "流水号成本来源查询.单价 AS 成本单价"
               << "[库存数量]*[流水号成本来源查询].[单价] AS 成本金额"
               << "往来单位信息.往来单位简称 AS 供货商"
               << "往来单位信息.往来单位简称助记码 AS 供货商助记码" << imItems << lmStock;
        add(select,
            " FROM ((商品信息 RIGHT JOIN 库存数量 ON 商品信息.商品编号 = 库存数量.商品编号) LEFT JOIN "
            "流水号成本来源查询 ON 库存数量.流水号 = 流水号成本来源查询.流水号) LEFT JOIN 往来单位信息 ON "
            "流水号成本来源查询.往来单位 = 往来单位信息.往来单位编号 ");
    }
    // 4. 库存数量_商品信息
    {
        Elements select;
        select << "库存数量.流水号"
               << "库存数量.商品编号"
               << "商品信息.商品名称"
               << "商品信息.计量单位" << iItems << lStock << "库存数量.库存数量" << imItems << lmStock;
        add(select, " FROM 商品信息 RIGHT JOIN 库存数量 ON 商品信息.商品编号 = 库存数量.商品编号");
    }
    // 5. 交易单据查询
    {
        Elements select;
        select << ledgerLine << "Abs([流水清单].[数量]) AS 数量"
               << "流水清单.单价"
               << "[数量]*[单价] AS 金额"
               << "流水清单.单据编号"
               // Last, where no screen's titles reach: the ledger's autonumber, written in line
               // order, is the one key by which a document's lines come back in their order.
               << "流水清单.编号";
        add(select, " FROM 流水清单 LEFT JOIN 商品信息 ON 流水清单.商品编号 = 商品信息.商品编号");
    }
    // 6. 可退出项目查询
    {
        Elements select;
        select << ledgerLine << "Sum(流水清单.数量) AS 可退数量"
               << "流水号成本来源查询.单价" << imItems << lmLedger << "流水号成本来源查询.往来单位";
        Elements group;
        group << ledgerLine << "流水号成本来源查询.单价" << imItems << lmLedger << "流水号成本来源查询.往来单位"
              << "流水清单.是否上账";
        add(select,
            " FROM 流水号成本来源查询 INNER JOIN (商品信息 INNER JOIN 流水清单 ON 商品信息.商品编号 = "
            "流水清单.商品编号) ON 流水号成本来源查询.流水号 = 流水清单.流水号 GROUP BY "
                + group.joined() + " HAVING (((Sum(流水清单.数量))<>0) AND ((流水清单.是否上账)=True))");
    }
    // 7. 可退回项目查询
    {
        Elements select;
        select << ledgerLine << "Sum(0-[数量]) AS 可退数量"
               << "流水清单.单价" << imItems << lmLedger << "流水清单.往来单位";
        Elements group;
        group << ledgerLine << "流水清单.单价" << imItems << lmLedger << "流水清单.往来单位"
              << "流水清单.是否上账";
        add(select,
            " FROM 商品信息 INNER JOIN 流水清单 ON 商品信息.商品编号 = 流水清单.商品编号 WHERE "
            "(((流水清单.单据属性)=3 Or (流水清单.单据属性)=4)) GROUP BY "
                + group.joined() + " HAVING (((Sum(0-[数量]))<>0) AND ((流水清单.是否上账)=True))");
    }
    // 8. 流水查询, 9. 流水查询_价格
    for (bool withPrices : {false, true}) {
        Elements select;
        select << ledgerQueryHead;
        if (withPrices) {
            select << "流水清单.单价"
                   << "[流水清单.数量]*[流水清单.单价] AS 金额";
        }
        select << lLedger << lmLedger << imItems << "往来单位信息.往来单位简称助记码"
               << "流水清单.是否上账"
               << "流水清单.是否作废";
        add(select, u' ' + LedgerJoins + PostedNotVoid);
    }
    // 10. 流水查询_价格_成本
    {
        Elements select;
        select << ledgerQueryHead << "流水清单.单价"
               << "[流水清单.数量]*[流水清单.单价] AS 金额" << lLedger << "流水号成本来源查询.单价 AS 成本单价"
               << "[流水清单.数量]*[流水号成本来源查询].[单价] AS 成本金额"
               << "往来单位信息_1.往来单位简称 AS 供货商" << lmLedger << imItems << "往来单位信息.往来单位简称助记码"
               << "流水清单.是否上账"
               << "流水清单.是否作废"
               << "往来单位信息_1.往来单位简称助记码 AS 供货商助记码";
        add(select, u' ' + LedgerJoinsWithCost + PostedNotVoid);
    }
    return views;
}

} // namespace kovra::shop_file
