#pragma once

// What a screen works with once an operator has logged in: the shop's query helpers, the operator
// and his permissions, the extra columns, the company and the printer. The shell keeps exactly one,
// made at start-up and completed at each login, and hands it by reference to each screen it
// creates; no screen copies it or reads the program's state.

#include "ExtraColumns.h"
#include "users/LoginUser.h"

#include <QString>

namespace kovra {

class CPublic;
class ClsDBFunction;
class cIniFile;

class Connection;

struct ShopContext {
    // The shop's database: the library-wide connection, which the query helpers use too.
    // Throws EngineError (0x80004005) while no shop is open.
    Connection &connection() const;
    bool hasConnection() const;

    // Owned by the shell, which keeps them for as long as its screens live; null only in a
    // context made without a shop.
    ClsDBFunction *db = nullptr;
    CPublic *pub = nullptr;
    cIniFile *settingsFile = nullptr;

    LoginUserRecord user;

    ExtraColumns ItemExtraCols;
    ExtraColumns ItemExtraMnemonicCols;
    ExtraColumns LedgerExtraCols;
    ExtraColumns LedgerExtraMnemonicCols;

    QString CompanyName;
    QString DefPrinterName;
};

} // namespace kovra
