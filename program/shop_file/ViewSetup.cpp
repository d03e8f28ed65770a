#include "ViewSetup.h"

#include "Engine.h"

namespace kovra::shop_file {

namespace {

const QString FileViewQuery = QStringLiteral("select name from sqlite_master where type='view' and name=?");
// The views of the schema the connection works in (the first of its search path).
const QString ServerViewQuery
    = QStringLiteral("select viewname from pg_views where schemaname=current_schema() and viewname=?");

// Creating a view does not look at the tables it names; reading it does.
void checkReadable(Connection &db, const QString &name)
{
    db.openRecordset(QStringLiteral("select * from ") + name + QStringLiteral(" where 1=2"))->Close();
}

void dropAndCreate(Connection &db, const ViewDefinition &view)
{
    if (viewExists(db, view.name)) {
        db.execute(view.dropStatement());
    }
    db.execute(view.createStatement());
    checkReadable(db, view.name);
}

} // namespace

bool viewExists(Connection &db, const QString &name)
{
    auto rs = db.openRecordset(db.onServer() ? ServerViewQuery : FileViewQuery, {name});
    const bool found = !rs->EOF();
    rs->Close();
    return found;
}

void replaceView(Connection &db, const ViewDefinition &view)
{
    Transaction transaction(db);
    dropAndCreate(db, view);
    transaction.commit();
}

void tryViews(Connection &db, const std::vector<ViewDefinition> &views)
{
    Transaction transaction(db);
    for (const ViewDefinition &view : views) {
        dropAndCreate(db, view);
    }
    // Leaving without commit rolls every change back.
}

void replaceViewsEach(const ConnectionOpener &open, const std::vector<ViewDefinition> &views)
{
    for (const ViewDefinition &view : views) {
        std::unique_ptr<Connection> db = open();
        replaceView(*db, view);
        db->close();
    }
}

} // namespace kovra::shop_file
