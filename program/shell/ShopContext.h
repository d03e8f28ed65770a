#pragma once

// What a screen works with once an operator has logged in: the shop's database and query helpers,
// the operator and his permissions, the extra columns, the company and the printer. The shell makes
// it after the login and hands it to each screen it creates; no screen reads the program's state.

#include "ExtraColumns.h"
#include "users/LoginUser.h"

#include <QString>

namespace kovra {

class CPublic;
class ClsDBFunction;
class cIniFile;

class Connection;

struct ShopContext {
    // Owned by the shell, which keeps them for as long as its screens live; null only in a
    // context made without a shop.
    Connection *connection = nullptr;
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
