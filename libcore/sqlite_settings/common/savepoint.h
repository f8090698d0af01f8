#pragma once

#include <QByteArray>

#include <functional>

namespace core::sqlite_common {

// A savepoint as a scoped object: "SAVEPOINT name" when made, "RELEASE name" to keep what was written inside it,
// and "ROLLBACK TO name" followed by "RELEASE name" when it goes without having been released, so that a block
// that failed part-way leaves neither its writes nor an open savepoint behind. Inside a transaction it nests in
// it; outside one it is a transaction of its own.
class Savepoint
{
public:
    // Runs one statement on the connection and tells whether it succeeded; the connection's own reporting of a
    // failure goes in here.
    using Execute = std::function<bool(char const* sql)>;

    Savepoint(QByteArray name, Execute execute);
    ~Savepoint();

    Savepoint(Savepoint const&) = delete;
    Savepoint& operator=(Savepoint const&) = delete;

    // Whether the savepoint began and is neither released nor undone yet.
    bool isOpen() const { return open_; }

    // Keeps the writes. false when the savepoint is not open or the release failed; a savepoint whose release
    // failed stays open and is undone when the object goes (or by rollback()).
    bool release();
    // Undoes the writes and closes the savepoint; nothing when it is not open.
    void rollback();

private:
    QByteArray name_;
    Execute execute_;
    bool open_ = false;
};

} // namespace core::sqlite_common
