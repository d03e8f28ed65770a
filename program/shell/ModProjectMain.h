#pragma once

// The second half of the start-up: the document screens, the extra columns of the item and
// ledger tables, the printer and the company name, and last the login screen.

#include "ProgramState.h"

#include <functional>

namespace kovra {

inline const QString ProjectStartWhere = QStringLiteral("KovraDB.ModProjectMain.ProjectStart");
inline constexpr const char *MnemonicMarker = "助记码";
inline constexpr int ItemFixedColumns = 3;
inline constexpr int LedgerFixedColumns = 13;

// Makes the document screen of a document kind (1..4). Set by the document screens' module;
// while none is set, start-up prepares no document screen.
using DocumentScreenFactory = std::function<QWidget *(int kind)>;
void setDocumentScreenFactory(DocumentScreenFactory factory);

// The user-defined columns among `titles` from index `firstExtra` on, split by the mnemonic
// marker into ordinary and mnemonic lists, in table order.
void splitExtraColumns(const QStringList &titles, int firstExtra, ExtraColumns &ordinary, ExtraColumns &mnemonic);

void ProjectStart();

} // namespace kovra
