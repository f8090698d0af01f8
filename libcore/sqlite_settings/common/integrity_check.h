#pragma once

#include "libcore/sqlite_settings/common/integrity.h"

#include <QStringList>

struct sqlite3_stmt;

namespace core::sqlite_common {

// The two calls an integrity check makes, each under the busy policy of the connection that runs it.
class IStatementCalls
{
public:
    virtual ~IStatementCalls() = default;

    // sqlite3_prepare_v2 of the whole UTF-8 text; the statement is null unless the answer is SQLITE_OK.
    virtual int prepare(char const* sql, sqlite3_stmt** statement) = 0;
    virtual int step(sqlite3_stmt* statement) = 0;
};

struct IntegrityAnswer
{
    // The first column of every row, in order: "ok" alone for a sound file, else one message per problem.
    QStringList messages;
    // The answer of the preparation when it failed, else that of the last step (SQLITE_DONE once every row was
    // read).
    int code = 0;

    bool completed() const;
};

// Runs "PRAGMA integrity_check", asking for at most maxMessages messages (SQLite's own limit of 100 when
// maxMessages is not above 0), and collects its rows. The statement is finalised before this returns.
IntegrityAnswer runIntegrityCheck(IStatementCalls& calls, int maxMessages);

// Whether a failed call is SQLite's own finding that the file is damaged (corrupt, or no database at all),
// rather than a failure to look at it.
bool isVerdictOnFile(int code);

} // namespace core::sqlite_common
