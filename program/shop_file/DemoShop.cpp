#include "DemoShop.h"

#include "CPublic.h"
#include "Engine.h"
#include "Mnemonic.h"
#include "TextRules.h"
#include "shell/ExtraColumns.h"
#include "users/PasswordHash.h"

#include <QRandomGenerator>
#include <QTime>

#include <algorithm>
#include <vector>

namespace kovra::shop_file {

namespace {

// Every permission of the editor, its group flag and its group.
const QString PowerNamesByNumber
    = QStringLiteral("SELECT 权限编号, 作为母权限, 母权限 FROM 权限名称表 ORDER BY 权限编号");

struct DemoItem {
    const char *name;
    const char *unit;
    const char *shortName;
};

// Item number = position + 1: the table is new, so the database numbers them from 1.
const std::vector<DemoItem> Items = {
    {"康师傅红烧牛肉面", "袋", "牛肉面"},
    {"农夫山泉矿泉水", "瓶", "矿泉水"},
    {"可口可乐", "瓶", "可乐"},
    {"雪碧", "瓶", "雪碧"},
    {"王老吉凉茶", "罐", "凉茶"},
    {"青岛啤酒", "瓶", "啤酒"},
    {"金龙鱼食用油", "桶", "食用油"},
    {"五常大米", "袋", "大米"},
    {"香满园面粉", "袋", "面粉"},
    {"海天酱油", "瓶", "酱油"},
    {"恒顺香醋", "瓶", "香醋"},
    {"太太乐鸡精", "袋", "鸡精"},
    {"中盐加碘精制盐", "袋", "食盐"},
    {"白砂糖", "袋", "白糖"},
    {"双汇火腿肠", "根", "火腿肠"},
    {"奥利奥饼干", "盒", "饼干"},
    {"德芙巧克力", "块", "巧克力"},
    {"伊利纯牛奶", "箱", "牛奶"},
    {"蒙牛酸奶", "杯", "酸奶"},
    {"旺旺雪饼", "包", "雪饼"},
    {"洽洽香瓜子", "袋", "瓜子"},
    {"乐事薯片", "袋", "薯片"},
    {"清风抽纸", "提", "抽纸"},
    {"舒肤佳香皂", "块", "香皂"},
    {"高露洁牙膏", "支", "牙膏"},
    {"海飞丝洗发水", "瓶", "洗发水"},
    {"立白洗衣粉", "袋", "洗衣粉"},
    {"南孚电池", "节", "电池"},
    {"晨光中性笔", "支", "中性笔"},
    {"得力笔记本", "本", "笔记本"},
};

enum ItemNo {
    牛肉面 = 1,
    矿泉水,
    可乐,
    雪碧,
    凉茶,
    啤酒,
    食用油,
    大米,
    面粉,
    酱油,
    香醋,
    鸡精,
    食盐,
    白糖,
    火腿肠,
    饼干,
    巧克力,
    牛奶,
    酸奶,
    雪饼,
    瓜子,
    薯片,
    抽纸,
    香皂,
    牙膏,
    洗发水,
    洗衣粉,
    电池,
    中性笔,
    笔记本,
};

struct DemoPartner {
    const char *name;
    const char *shortName;
    bool supplier;
    bool customer;
};

const std::vector<DemoPartner> Partners = {
    {"顺通饮料配送中心", "顺通饮料", true, false},
    {"金丰粮油贸易有限公司", "金丰粮油", true, false},
    {"华润万家批发部", "华润批发", true, false},
    {"鑫达日化经销部", "鑫达日化", true, false},
    {"宏远文具批发", "宏远文具", true, false},
    {"城南百货商行", "城南百货", true, true},
    {"东街便利店", "东街便利", false, true},
    {"阳光小学食堂", "阳光食堂", false, true},
    {"李记早餐店", "李记早餐", false, true},
    {"幸福里社区超市", "幸福里超市", false, true},
};

enum PartnerNo {
    顺通饮料 = 1,
    金丰粮油,
    华润批发,
    鑫达日化,
    宏远文具,
    城南百货,
    东街便利,
    阳光食堂,
    李记早餐,
    幸福里超市
};

enum class State { Unposted, Posted, Void };

struct Line {
    int lot; // 0: a purchase receipt line, which opens the next lot
    int item;
    const char *quantity;
    const char *price;
};

struct DemoDocument {
    int kind;
    int partner;
    int daysAgo;
    const char *time;
    State state;
    int maker;
    bool priceReference;
    const char *remark;
    std::vector<Line> lines;
};

// Lots are numbered in the order the receipt lines appear here, from 1.
const std::vector<DemoDocument> Documents = {
    {1, 顺通饮料, 20, "09:12:40", State::Posted, 3, true, "月初补货",
        {{0, 可乐, "100", "2.2"}, {0, 雪碧, "80", "2.1"}, {0, 矿泉水, "200", "1.1"}, {0, 凉茶, "60", "3"},
            {0, 啤酒, "48", "3.5"}}},
    {1, 金丰粮油, 18, "10:05:11", State::Posted, 3, true, "",
        {{0, 食用油, "20", "58"}, {0, 大米, "30", "45"}, {0, 面粉, "25", "32"}, {0, 酱油, "40", "8.5"},
            {0, 香醋, "30", "6.2"}, {0, 鸡精, "50", "4.5"}, {0, 食盐, "80", "1.8"}, {0, 白糖, "40", "5.6"}}},
    {1, 华润批发, 15, "14:30:00", State::Posted, 3, true, "",
        {{0, 牛肉面, "120", "2.8"}, {0, 火腿肠, "200", "1.2"}, {0, 饼干, "50", "6.5"}, {0, 巧克力, "60", "7.8"},
            {0, 牛奶, "20", "52"}, {0, 酸奶, "48", "3.2"}, {0, 雪饼, "40", "5.5"}, {0, 瓜子, "60", "4"},
            {0, 薯片, "80", "5"}}},
    {1, 鑫达日化, 14, "16:45:20", State::Posted, 3, true, "",
        {{0, 抽纸, "30", "18"}, {0, 香皂, "60", "3.5"}, {0, 牙膏, "40", "8"}, {0, 洗发水, "24", "22"},
            {0, 洗衣粉, "30", "12"}}},
    {1, 宏远文具, 12, "11:20:05", State::Posted, 1, false, "开学季备货",
        {{0, 电池, "100", "1.5"}, {0, 中性笔, "200", "1"}, {0, 笔记本, "100", "2.5"}}},
    {1, 顺通饮料, 5, "08:55:30", State::Posted, 3, true, "", {{0, 可乐, "60", "2.15"}}},
    {1, 城南百货, 1, "15:10:00", State::Unposted, 3, false, "等对方发票",
        {{0, 可乐, "24", "2.3"}, {0, 薯片, "30", "4.8"}}},
    {1, 金丰粮油, 10, "09:40:00", State::Void, 3, false, "录错供货商,作废", {{0, 大米, "10", "44"}}},

    {2, 顺通饮料, 8, "10:00:00", State::Posted, 3, false, "包装破损退货", {{2, 雪碧, "10", "2.1"}}},
    {2, 鑫达日化, 2, "13:25:00", State::Unposted, 3, false, "", {{25, 牙膏, "5", "8"}}},
    {2, 华润批发, 9, "15:00:00", State::Void, 3, false, "供货商不收退货", {{16, 饼干, "3", "6.5"}}},

    {3, 东街便利, 10, "09:30:00", State::Posted, 2, true, "",
        {{1, 可乐, "30", "3"}, {3, 矿泉水, "50", "1.5"}, {14, 牛肉面, "40", "3.5"}, {15, 火腿肠, "60", "1.8"}}},
    {3, 阳光食堂, 9, "08:15:00", State::Posted, 2, true, "每周配送",
        {{6, 食用油, "5", "68"}, {7, 大米, "10", "55"}, {9, 酱油, "10", "10.5"}, {13, 白糖, "8", "7"}}},
    {3, 李记早餐, 7, "07:20:00", State::Posted, 2, true, "",
        {{18, 牛奶, "4", "60"}, {11, 鸡精, "6", "6"}, {3, 矿泉水, "40", "1.5"}}},
    {3, 幸福里超市, 4, "17:05:00", State::Posted, 2, true, "",
        {{1, 可乐, "50", "2.9"}, {31, 可乐, "10", "2.9"}, {21, 瓜子, "20", "6"}, {23, 抽纸, "10", "25"},
            {28, 电池, "40", "2.5"}}},
    {3, 城南百货, 3, "10:40:00", State::Posted, 1, false, "", {{29, 中性笔, "50", "1.6"}, {30, 笔记本, "30", "3.8"}}},
    {3, 东街便利, 0, "09:00:00", State::Unposted, 2, false, "下午送货", {{5, 啤酒, "24", "5"}}},
    {3, 阳光食堂, 6, "08:30:00", State::Void, 2, false, "重复开单", {{8, 面粉, "5", "40"}}},

    {4, 东街便利, 6, "18:00:00", State::Posted, 2, false, "临期退回", {{1, 可乐, "5", "3"}, {15, 火腿肠, "10", "1.8"}}},
    {4, 幸福里超市, 1, "11:00:00", State::Unposted, 2, false, "", {{21, 瓜子, "2", "6"}}},
    {4, 李记早餐, 5, "12:00:00", State::Void, 2, false, "顾客取消退货", {{18, 牛奶, "1", "60"}}},
};

const char *const TitleWords[] = {"", "采购", "退出", "销售", "退回"};

struct DemoUser {
    int number;
    const char *name;
    const char *sex;
    const char *position;
    const char *mobile;
    std::vector<int> powers;
};

std::vector<int> range(int first, int last)
{
    std::vector<int> r;
    for (int i = first; i <= last; ++i) {
        r.push_back(i);
    }
    return r;
}

std::vector<int> joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> r;
    for (const auto &p : parts) {
        r.insert(r.end(), p.begin(), p.end());
    }
    return r;
}

QVariant currency(const char *text)
{
    return QVariant::fromValue(*Currency::parse(QString::fromUtf8(text)));
}

class Inserter {
public:
    explicit Inserter(Connection &db)
        : m_db(db)
    {
    }

    void insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            marks << QStringLiteral("?");
        }
        m_db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
    }

private:
    Connection &m_db;
};

} // namespace

DemoPasswords generateDemoPasswords()
{
    // No 0/O, 1/l/I: the passwords are read off a terminal and typed in.
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKMNPQRSTUVWXYZ23456789");
    auto one = [] {
        QString p;
        for (int i = 0; i < 10; ++i) {
            p += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
        }
        return p;
    };
    return {one(), one(), one()};
}

void addDemoShop(Connection &db, const DemoPasswords &passwords, const QDate &today)
{
    ScopedLibraryShop library(&db);
    CPublic pub;
    Transaction transaction(db);
    Inserter rows(db);

    const QString shortNameColumn = QStringLiteral("商品简称");
    const QString itemMnemonicColumn = QStringLiteral("商品助记码");
    const QStringList itemColumns = columnNames(db, columnsQuery(ItemTableName));
    if (!itemColumns.contains(shortNameColumn)) {
        db.execute(QStringLiteral("ALTER TABLE 商品信息 ADD COLUMN 商品简称 TEXT"));
    }
    if (!itemColumns.contains(itemMnemonicColumn)) {
        db.execute(QStringLiteral("ALTER TABLE 商品信息 ADD COLUMN 商品助记码 TEXT"));
    }
    for (const DemoItem &item : Items) {
        const QString name = QString::fromUtf8(item.name);
        const QString shortName = QString::fromUtf8(item.shortName);
        rows.insert(QStringLiteral("商品信息"), {"商品名称", "计量单位", shortNameColumn, itemMnemonicColumn},
            {name, QString::fromUtf8(item.unit), shortName, mnemonicText(pub, name + u'|' + shortName)});
    }

    const QStringList partnerColumns = columnNames(db, columnsQuery(QStringLiteral("往来单位信息")));
    for (const DemoPartner &partner : Partners) {
        const QString name = QString::fromUtf8(partner.name);
        const QString shortName = QString::fromUtf8(partner.shortName);
        QStringList columns {"往来单位名称", "往来单位简称", "作为供货商", "作为客户"};
        QVariantList values {name, shortName, partner.supplier ? -1 : 0, partner.customer ? -1 : 0};
        auto mnemonic = [&](const QString &column, const QString &text) {
            if (partnerColumns.contains(column)) {
                columns << column;
                values << mnemonicText(pub, text);
            }
        };
        mnemonic(QStringLiteral("往来单位名称助记码"), name);
        mnemonic(QStringLiteral("往来单位简称助记码"), shortName);
        mnemonic(QStringLiteral("往来单位助记码"), name + u'|' + shortName);
        rows.insert(QStringLiteral("往来单位信息"), columns, values);
    }

    const std::vector<int> salesPowers
        = joined({{72, 49, 51, 54, 55, 58, 62, 64}, range(25, 32), {35}, range(37, 44), {47}});
    const std::vector<int> buyerPowers = joined(
        {{72, 49, 50, 51, 52, 53, 56, 57, 58, 59, 60, 62, 63, 65, 66}, range(1, 8), {11}, range(13, 20), {23}});
    const std::vector<DemoUser> users = {
        {1, "管理员", "", "店长", "", {}},
        {2, "王芳", "女", "销售员", "13800000002", salesPowers},
        {3, "刘强", "男", "采购员", "13800000003", buyerPowers},
    };
    const QString passwordsByUser[] = {passwords.manager, passwords.sales, passwords.buyer};
    struct PowerName {
        int number;
        bool group;
        int parent;
    };
    std::vector<PowerName> powerNames;
    for (const QStringList &row : db.readTexts(PowerNamesByNumber).rows) {
        powerNames.push_back({row.value(0).toInt(), row.value(1) == QStringLiteral("True"), row.value(2).toInt()});
    }
    db.execute(QStringLiteral("DELETE FROM 用户信息表 WHERE 用户编号 IN (1, 2, 3)"));
    for (const DemoUser &user : users) {
        const QString name = QString::fromUtf8(user.name);
        const QString position = QString::fromUtf8(user.position);
        const QString joinedOn = storedDateText(QDateTime(today.addYears(-user.number), QTime(0, 0)));
        rows.insert(QStringLiteral("用户信息表"),
            {"用户编号", "用户姓名", "性别", "入职日期", "职位", "移动电话", "用户名助记码", "职位助记码", "密码"},
            {user.number, name, QString::fromUtf8(user.sex), joinedOn, position, QString::fromUtf8(user.mobile),
                mnemonicText(pub, name), mnemonicText(pub, position), hashPassword(passwordsByUser[user.number - 1])});
        // What the permission editor stores for these boxes: a row for every permission, and a
        // group ticked when the user holds any permission of it (a cleared group hides its boxes).
        if (user.powers.empty()) {
            continue; // the manager holds every permission and is not edited
        }
        for (const PowerName &p : powerNames) {
            const bool held = std::find(user.powers.begin(), user.powers.end(), p.number) != user.powers.end();
            const bool groupHeld
                = p.group && std::any_of(powerNames.begin(), powerNames.end(), [&](const PowerName &c) {
                      return c.parent == p.number
                          && std::find(user.powers.begin(), user.powers.end(), c.number) != user.powers.end();
                  });
            rows.insert(QStringLiteral("用户权限设置表"), {"用户编号", "权限编号", "权限值"},
                {user.number, p.number, held || groupHeld ? -1 : 0});
        }
    }

    int lastLot = 0;
    QHash<QString, int> sequenceOfDay;
    for (const DemoDocument &doc : Documents) {
        const QDate date = today.addDays(-doc.daysAgo);
        const QString dayKey = QString::fromUtf8(TitleWords[doc.kind]) + date.toString(QStringLiteral("yyyy-MM-dd-"));
        const int sequence = ++sequenceOfDay[dayKey];
        const QString number = dayKey + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
        const QDateTime stamp(date, QTime::fromString(QString::fromUtf8(doc.time), QStringLiteral("hh:mm:ss")));
        const bool negative = doc.kind == 2 || doc.kind == 3;
        for (const Line &line : doc.lines) {
            const int lot = line.lot != 0 ? line.lot : ++lastLot;
            Currency quantity = *Currency::parse(QString::fromUtf8(line.quantity));
            if (negative) {
                quantity = -quantity;
            }
            rows.insert(QStringLiteral("流水清单"),
                {"流水号", "是否上账", "是否作废", "单据编号", "日期", "往来单位", "单据属性", "商品编号", "数量",
                    "单价", "作为单价参考", "制单人"},
                {lot, doc.state == State::Posted ? -1 : 0, doc.state == State::Void ? -1 : 0, number,
                    storedDateText(stamp), doc.partner, doc.kind, line.item, QVariant::fromValue(quantity),
                    currency(line.price), doc.priceReference ? -1 : 0, doc.maker});
        }
        rows.insert(QStringLiteral("单据附加信息表"), {"单据编号", "备注"}, {number, QString::fromUtf8(doc.remark)});
    }

    rows.insert(QStringLiteral("参数设置表"), {"公司名称"}, {QStringLiteral("幸福小铺商贸有限公司")});
    transaction.commit();
}

} // namespace kovra::shop_file
