// The child side of the backup crash test: a copy of the program that backs its shop up or restores
// a file over it, as the "备份与恢复" screen does, every question answered yes, and may be killed at
// any moment.
//   backup <db> <target>    "R" once the shop is open, then "D <result>" when the backup is done
//   restore <db> <file>     "R" once the shop is open, then "D <result>" when the restore is done
//   hold <db> -             "R" once the shop is open, then keeps it open until killed
#include "shell/BackupLogic.h"
#include "shell/DailyCompaction.h"
#include "shell/ShopContext.h"

#include "CPublic.h"
#include "ClsDBFunction.h"
#include "Engine.h"
#include "RecordingPlatform.h"

#include <QCoreApplication>
#include <QString>

#include <unistd.h>

#include <cstdlib>

namespace {

using namespace kovra;

void say(const QByteArray &line)
{
    const QByteArray out = line + '\n';
    if (::write(STDOUT_FILENO, out.constData(), size_t(out.size())) != out.size())
        std::_Exit(3);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3)
        return 2;
    RecordingPlatform desktop; // every question is answered with its first button: Yes
    setPlatform(&desktop);
    const QString path = args[1];
    // As the program does: the lock before the shop is read.
    DatabaseUseLock lock(path);
    auto db = openDatabase(path);
    CPublic pub;
    pub.setCdb(db.get());
    ClsDBFunction fn;
    ShopContext shop;
    shop.db = &fn;
    shop.pub = &pub;
    shop.user.OperatorNo = 1;
    shop.user.Powers.fill(true);
    ShopFileAccess access;
    access.path = path;
    access.useLock = &lock;
    access.reopen = [&] {
        db = openDatabase(path);
        pub.setCdb(db.get());
    };
    BackupLogic logic(shop, access);

    say("R");
    int result = 2;
    if (args[0] == QLatin1String("backup"))
        result = logic.backUpTo(args[2]);
    else if (args[0] == QLatin1String("restore"))
        result = logic.restoreFrom(args[2]);
    else if (args[0] == QLatin1String("hold"))
        for (;;)
            ::pause();
    else
        return 2;
    say("D " + QByteArray::number(result) + ' ' + desktop.messageTexts().join(u'|').replace(u'\n', u' ').toUtf8());
    return result == 0 ? 0 : 1;
}
