#pragma once

namespace core::rsqlite {
class Connection;
} // namespace core::rsqlite

namespace core::data_storing {

// Carries the tree of a settings file of user version 1 ("hierarchy_table" and "value_table") into the current
// tables. Runs inside the store's opening transaction, after the current schema exists; false stops the opening,
// so that the close abandons everything and the file stays as it was.
bool convertOlderSchema(core::rsqlite::Connection& connection);

} // namespace core::data_storing
