#pragma once

// KovraPrep: reads the extra columns of 商品信息 and 流水清单 and replaces the ten views, then
// shows its small window until the operator closes it.

#include "StartupPaths.h"
#include "ViewBuilder.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace kovra {
class Connection;
}

namespace kovra::shop_file {

inline constexpr const char *PrepWindowTitle = "数据库设置";
inline constexpr const char *PrepDoneText = "已进行设置,请关闭本窗口";
// 4560 × 1695 twips.
inline constexpr int PrepWindowWidth = 304;
inline constexpr int PrepWindowHeight = 113;

enum class PrepOutcome {
    ViewsReplaced,
    OpenFailed, // the message was shown
    VersionRefused, // newer than the program, or older and not upgraded: the message was shown
    ColumnsFailed, // the query helper showed its message; no view was touched
    ViewFailed, // the message was shown; the views before it are replaced
};

// Steps 1 and 2: settings, database, the four lists, the ten views. An older shop is upgraded
// first, as the program's start-up does: the views are built for this release's tables. Messages
// go through the platform seam.
PrepOutcome runKovraPrep(const QString &programFolder);

// The same for the shop on a database server that the libpq connection string names. An older
// shop is upgraded in one transaction (the server keeps no dated copy: its own backups are that);
// the ten views are replaced together, in one transaction.
PrepOutcome runKovraPrepOnServer(const QString &connectionString);

// Step 2 on the shop's connection, db the library's connection: the four lists, then the views
// built from them, handed to `replace` once their texts were tried against the tables.
using ViewReplacement = std::function<void(Connection &, const std::vector<ViewDefinition> &)>;
PrepOutcome replaceShopViews(Connection &db, const ViewReplacement &replace);

// The window shown once the views are replaced.
class FrmPrep : public QWidget {
    Q_OBJECT
public:
    explicit FrmPrep(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
};

} // namespace kovra::shop_file
