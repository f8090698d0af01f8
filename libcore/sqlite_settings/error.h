#pragma once

namespace core::rsqlite {

// The outcome of one call of the settings store's connection: an SQLite result code, or one of the module's own
// codes below. Nothing in this module throws; every call answers with one of these. Test it with succeeded() or
// failed(), which say what they test; the bool conversion means success too.
class Error
{
public:
    enum Type : int
    {
        NoError = 0,
        // A pragma or the integrity check answered with no row or with a word outside its list, or an
        // enumeration argument was out of range.
        UnexpectedAnswer = -1,
        // An operation on a query object whose statement failed to prepare.
        InvalidQuery = -100,
    };

    Error(int sqliteCode) : code_(sqliteCode) {}
    Error(Type type) : code_(static_cast<int>(type)) {}

    // True when the call succeeded: success itself, or a step that produced a row or finished the statement.
    explicit operator bool() const { return succeeded(); }
    bool succeeded() const { return !isError(static_cast<Type>(code_)); }
    bool failed() const { return isError(static_cast<Type>(code_)); }

    // The two successes of a step: a row is ready to be read, or the statement ran to its end.
    bool hasRow() const;
    bool isDone() const;

    int code() const { return code_; }

    static bool isError(Type code);

private:
    int code_;
};

} // namespace core::rsqlite
