// The child side of the documents' two-process and crash tests: a second copy of the program's
// document lifecycle on a shop database, reporting each save on stdout, unbuffered. <db> is a
// shop file, or the libpq connection string of a shop on a database server.
//   post <db> <kind> <partner> <lot|new> <quantity> <count>
//        after "R", waits for a line on stdin, then starts and posts <count> documents of one line
//        each, reporting "S <result> <number> <messages>" for each
//   crash <db> <seed>
//        saves unposted documents of 1-5 lines and posts each with one more line, until killed:
//        "B new <lines>" / "B <number> <lines>" before a save, "C <number> <lines>" after it
#include "documents/DealDocument.h"
#include "shell/ShopContext.h"

#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "KovraCellModel.h"
#include "RecordingPlatform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace {

using namespace kovra;

void say(const QString &line)
{
    const QByteArray out = line.toUtf8() + '\n';
    if (::write(STDOUT_FILENO, out.constData(), size_t(out.size())) != out.size())
        std::_Exit(3);
}

void addLine(KovraCellModel &m, const QString &lot, int item, const QString &qty)
{
    const int r = m.GetRows() + 1;
    m.AddRow(r - 1);
    m.SetTextByCell2(lot, r, LotTitle);
    m.SetTextByCell2(QString::number(item), r, ItemTitle);
    m.SetTextByCell2(qty, r, QuantityTitle);
    m.SetTextByCell2(QStringLiteral("1"), r, PriceTitle);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    RecordingPlatform desktop; // every question is answered with its first button: Yes
    setPlatform(&desktop);
    auto db = args[1].contains(QLatin1Char('=')) ? openServerDatabase(args[1]) : openDatabase(args[1]);
    CPublic pub;
    pub.setCdb(db.get());
    ClsDBFunction fn;
    ShopContext shop;
    shop.db = &fn;
    shop.pub = &pub;
    shop.user.OperatorNo = 1;
    shop.user.Powers.fill(true);
    KovraCellModel lines;

    if (args[0] == QLatin1String("post") && args.size() == 7) {
        DealDocument d(args[2].toInt(), shop, lines);
        d.setUpLines();
        say(QStringLiteral("R"));
        std::string go;
        std::getline(std::cin, go);
        for (int i = 0; i < args[6].toInt(); ++i) {
            desktop.clearMessages();
            d.NewDoc();
            d.SelectedUnitSn = args[3].toInt();
            addLine(lines, args[4] == QLatin1String("new") ? NotAssignedSerial : args[4], 1, args[5]);
            const int r = d.SaveDoc(true);
            say(QStringLiteral("S %1 %2 %3")
                    .arg(r)
                    .arg(d.DocSn, desktop.messageTexts().join(u'|').replace(u'\n', u' ')));
        }
        return 0;
    }
    if (args[0] == QLatin1String("crash") && args.size() == 3) {
        std::mt19937 random(args[2].toUInt());
        // A day of its own per run, so that the 999 numbers of a day last.
        desktop.fixedNow = QDateTime(QDate(2020, 1, 1).addDays(qint64(args[2].toUInt() % 5000)), QTime(9, 0));
        DealDocument d(DocPurchase, shop, lines);
        d.setUpLines();
        say(QStringLiteral("R"));
        for (;;) {
            d.NewDoc();
            d.SelectedUnitSn = 1;
            d.Remark = QStringLiteral("备注 %1").arg(random());
            const int n = int(random() % 5) + 1;
            for (int i = 0; i < n; ++i)
                addLine(lines, NotAssignedSerial, 1 + int(random() % 3), QString::number(1 + random() % 9));
            say(QStringLiteral("B new %1").arg(n));
            if (d.SaveDoc(false) != 0)
                return 4;
            say(QStringLiteral("C %1 %2").arg(d.DocSn).arg(n));
            addLine(lines, NotAssignedSerial, 2, QStringLiteral("1"));
            say(QStringLiteral("B %1 %2").arg(d.DocSn).arg(n + 1));
            if (d.SaveDoc(true) != 0)
                return 4;
            say(QStringLiteral("C %1 %2").arg(d.DocSn).arg(n + 1));
        }
    }
    return 2;
}
