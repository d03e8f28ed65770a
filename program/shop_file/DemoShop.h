#pragma once

// A believable small shop for trying the program: items, partners, users and documents in every
// state, leaving real stock on many lots.

#include <QDate>
#include <QString>

namespace kovra {
class Connection;
}

namespace kovra::shop_file {

struct DemoPasswords {
    QString manager; // user 1
    QString sales; // user 2
    QString buyer; // user 3
};

// Passwords drawn from the system's random source, easy to type.
DemoPasswords generateDemoPasswords();

// Adds the demo shop to a new database made by createShopDatabase: the extra item columns
// 商品简称 and 商品助记码 (when missing), 30 items, 10 partners, users 1 to 3 with permission sets
// (their passwords stored as salted hashes), and documents of all four kinds dated up to today,
// posted, unposted and void. The mnemonic codes are read from db's WINPY (db is the library-wide
// connection while this runs). One transaction.
// The views are not rebuilt: call rebuildViews when columns were added.
void addDemoShop(Connection &db, const DemoPasswords &passwords, const QDate &today);

} // namespace kovra::shop_file
