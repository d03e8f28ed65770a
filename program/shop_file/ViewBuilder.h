#pragma once

// The ten saved views that depend on the user-defined extra columns of 商品信息 and 流水清单:
// their Jet texts, built from the tables' current column lists.

#include "shell/ExtraColumns.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace kovra::shop_file {

// A column name whose text would change what a view statement does (it cannot be written as a
// name at all, not even bracketed).
class UnusableColumnName : public std::runtime_error {
public:
    explicit UnusableColumnName(const QString &name);
    QString name;
};

// I, IM, L and LM: the ordinary and the mnemonic extra columns of the two tables, in table order.
struct ExtraColumnLists {
    QStringList I;
    QStringList IM;
    QStringList L;
    QStringList LM;
};

// The four lists from the complete column lists of 商品信息 and 流水清单.
ExtraColumnLists formExtraColumnLists(const QStringList &itemColumns, const QStringList &ledgerColumns);

// "Q.name" for every name of the list, in order. A name that is not a plain identifier, or that
// is a reserved word, is bracketed; one that cannot be bracketed throws UnusableColumnName.
QStringList qualified(const QStringList &names, const QString &qualifier);

struct ViewDefinition {
    QString name;
    QString text; // the Jet SELECT text

    QString createStatement() const { return QStringLiteral("Create View ") + name + QStringLiteral(" As ") + text; }
    QString dropStatement() const { return QStringLiteral("DROP View ") + name; }
};

// The ten views in the order in which they are replaced.
std::vector<ViewDefinition> buildViews(const ExtraColumnLists &lists);

// Their names, in the same order.
QStringList viewNames();

} // namespace kovra::shop_file
