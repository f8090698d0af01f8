#pragma once

#include "libcore/sqlite_settings/error.h"
#include "libcore/sqlite_settings/pragmas.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class QStringList;

namespace core::rsqlite {

class IQueryState;

// One SQLite database handle of the settings store. Nothing throws: every call answers with an Error. An SQLite
// call that answers busy is retried on the calling thread at a fixed pace (see busy_policy.h); once one call has
// waited in vain, the rest of this opening stops waiting. The connection takes no lock: its owner serialises
// every call on it.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(Connection const&) = delete;
    Connection& operator=(Connection const&) = delete;

    // Opens, or creates, the file; on an open connection answers success and changes nothing.
    Error open(QString const& path);
    // Afterwards the connection is closed whatever SQLite answered.
    void close();
    bool isOpen() const;

    // Runs every statement of the text, discarding rows. SQLite's message, if any, replaces errorMessage.
    Error executeSQL(char const* sql, QString* errorMessage = nullptr);
    Error executeSQL(QString const& sql, QString* errorMessage = nullptr);

    // Never null: a statement that fails to prepare yields an object whose error() holds the code and whose
    // every operation fails. byteLength counts the terminating NUL.
    std::shared_ptr<IQueryState> prepareSQL(char const* sql, int byteLength);
    std::shared_ptr<IQueryState> prepareSQL(QString const& sql);

    qint64 lastInsertRowID() const;
    // "Connection is not open!" while closed.
    QString lastErrorMessage() const;

    // The verdict as the number of a sqlite_common::Integrity: 0 intact, 1 damaged, 2 undetermined (the check
    // could not run, or answered nothing). messages gets every line of the answer and error the code of the query
    // (-1 for an empty answer); both may be null.
    int integrityCheck(QStringList* messages, Error* error, int maxErrors);

    Error pragmaEnabled(EnablingPragmas pragma, bool& value) const;
    Error setPragmaEnabled(EnablingPragmas pragma, bool value);
    Error journalMode(JournalMode& mode) const;
    Error setJournalMode(JournalMode mode);
    Error synchronous(Synchronous& value) const;
    Error setSynchronous(Synchronous value);
    Error numberInPragma(NumericalPragmas pragma, int& value) const;
    Error setNumberInPragma(NumericalPragmas pragma, int value);

    // Transactions nest. The outermost begin opens the transaction; a begin inside it opens a savepoint, which
    // its commit releases (its writes then share the outer transaction's fate) and its rollback undoes, leaving
    // what the outer levels wrote before it. Only the outermost commit ends the transaction, and the outermost
    // rollback undoes everything, inner levels committed or not. Begin, commit and rollback pair up in the
    // order of a stack: the owner's serialisation of the calls also keeps each level's pair together. Commit and
    // rollback without an open transaction fail as SQLite's plain statements do (SQLITE_ERROR).
    Error beginTransaction();
    Error commitTransaction();
    Error rollbackTransaction();
    // The levels open: 0 outside a transaction, 1 in the outermost one, and one more for each nested level. A
    // transaction SQLite ended on its own (a rollback after a full disk or an I/O error) counts as none.
    int transactionDepth() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Sets a database file aside under path + mark, or, when that name is taken, path + mark + "_ins_" + n for the
// first free n up to 128. Its "-wal" and "-shm" companions move with it, so that the copy keeps every committed
// page and nothing stale is left to be replayed into a new file at the old path. false, with every file where it
// was, when no free name was found or a rename failed.
bool markFileAs(QString const& path, QString const& mark);

} // namespace core::rsqlite
