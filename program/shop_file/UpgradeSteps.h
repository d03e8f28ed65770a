#pragma once

// Repairs that bring a shop made or used by an older release to what this one keeps. Each is a
// plain function on the connection, run inside the schema upgrade's transaction; none commits.

namespace kovra {
class Connection;
}

namespace kovra::shop_file {

// Deletes the permission rows of user numbers that 用户信息表 no longer holds. Older releases
// left them behind when a user was deleted, and the next user given that number inherited them.
void removeOrphanedPermissionRows(Connection &db);

} // namespace kovra::shop_file
