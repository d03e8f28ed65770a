#pragma once

// The second half of the start-up: the document screens, the extra columns of the item and
// ledger tables, the printer and the company name, and last the login screen.

#include "ProgramState.h"
#include "users/LoginUser.h"

#include <functional>

namespace kovra {

inline const QString ProjectStartWhere = QStringLiteral("KovraDB.ModProjectMain.ProjectStart");

// Makes the document screen of a document kind (1..4). Set by the document screens' module;
// while none is set, start-up prepares no document screen.
using DocumentScreenFactory = std::function<QWidget *(int kind)>;
void setDocumentScreenFactory(DocumentScreenFactory factory);

void ProjectStart();

// What a successful login leads to: the operator becomes the program's, and the main window opens
// for him with his name in its title.
void openMainWindow(const LoginUserRecord &user);

// After a restore replaced the shop file: the windows of the old shop go, the operator is logged
// out, and the second half of the start-up runs again on the reopened shop up to the login screen.
void returnToLogin();

} // namespace kovra
