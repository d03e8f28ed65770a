#pragma once

// Replacing the ten views in a database file. (A server drops no view that another reads: there
// rebuildViews replaces them all at once.)

#include "ViewBuilder.h"

#include <QString>

#include <functional>
#include <memory>

namespace kovra {
class Connection;
}

namespace kovra::shop_file {

bool viewExists(Connection &db, const QString &name);

// Drops the view (when it exists) and creates it anew, and checks that the new view can be read;
// all in one transaction, so that a failure keeps the previous definition. Throws EngineError.
void replaceView(Connection &db, const ViewDefinition &view);

// Replaces every view on one connection and rolls all of it back: the views' texts are tried
// against the database's tables without touching them. Throws the first failure.
void tryViews(Connection &db, const std::vector<ViewDefinition> &views);

// Opens a connection of its own for each view, in order, and replaces it there. The first failure
// stops it (throws); the views before it stay replaced, the views after it stay as they were.
using ConnectionOpener = std::function<std::unique_ptr<Connection>()>;
void replaceViewsEach(const ConnectionOpener &open, const std::vector<ViewDefinition> &views);

} // namespace kovra::shop_file
