#include "ExtraColumns.h"

#include "Mnemonic.h"

namespace kovra {

QStringList extraColumns(const QStringList &columns, int firstExtra, bool mnemonic)
{
    QStringList found;
    for (qsizetype i = firstExtra; i < columns.size(); ++i) {
        if (isMnemonicColumnName(columns[i]) == mnemonic)
            found.append(columns[i]);
    }
    return found;
}

void splitExtraColumns(const QStringList &columns, int firstExtra, QStringList &ordinary, QStringList &mnemonic)
{
    ordinary = extraColumns(columns, firstExtra, false);
    mnemonic = extraColumns(columns, firstExtra, true);
}

} // namespace kovra
