#include "libcore/sqlite_settings/common/integrity_check.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace core::sqlite_common {

bool IntegrityAnswer::completed() const
{
    return code == SQLITE_DONE;
}

IntegrityAnswer runIntegrityCheck(IStatementCalls& calls, int maxMessages)
{
    QByteArray const sql = maxMessages > 0 ? "PRAGMA integrity_check(" + QByteArray::number(maxMessages) + ");"
                                           : QByteArray("PRAGMA integrity_check;");
    IntegrityAnswer answer;
    sqlite3_stmt* statement = nullptr;
    answer.code = calls.prepare(sql.constData(), &statement);
    if (answer.code != SQLITE_OK || !statement) {
        sqlite3_finalize(statement);
        return answer;
    }
    while ((answer.code = calls.step(statement)) == SQLITE_ROW) {
        auto const* text = static_cast<QChar const*>(sqlite3_column_text16(statement, 0));
        int const bytes = sqlite3_column_bytes16(statement, 0);
        // The size is in bytes and a UTF-16 unit takes two, so "ok" arrives as 4.
        answer.messages.append(text ? QString(text, bytes / 2) : QString());
    }
    // Made once: finalising frees the statement whatever it answers.
    sqlite3_finalize(statement);
    return answer;
}

bool isVerdictOnFile(int code)
{
    // Extended codes carry the primary one in their low byte: 267 (SQLITE_CORRUPT_VTAB) gives 11,
    // SQLITE_CORRUPT.
    int const primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

} // namespace core::sqlite_common
