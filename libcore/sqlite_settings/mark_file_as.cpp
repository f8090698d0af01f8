#include "libcore/sqlite_settings/connection.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace core::rsqlite {

namespace {

char const* const companionSuffixes[] = {"-wal", "-shm"};

bool present(QString const& name)
{
    QFileInfo const info(name);
    return info.exists() || info.isSymLink();
}

// A name is free only when the file's companions would find their places free beside it too.
bool taken(QString const& name)
{
    if (present(name))
        return true;
    for (char const* suffix : companionSuffixes) {
        if (present(name + QLatin1String(suffix)))
            return true;
    }
    return false;
}

} // namespace

bool markFileAs(QString const& path, QString const& mark)
{
    int constexpr maxNumberedNames = 128;
    QString candidate = path + mark;
    for (int n = 1; n <= maxNumberedNames && taken(candidate); ++n)
        candidate = path + mark + QStringLiteral("_ins_") + QString::number(n);
    if (taken(candidate))
        return false;
    if (!QFile::rename(path, candidate))
        return false;

    QStringList moved;
    for (char const* suffix : companionSuffixes) {
        QString const from = path + QLatin1String(suffix);
        if (!present(from))
            continue;
        if (!QFile::rename(from, candidate + QLatin1String(suffix))) {
            // Half a move would separate a file from its log: put back what already went.
            for (QString const& back : moved)
                QFile::rename(candidate + back, path + back);
            QFile::rename(candidate, path);
            return false;
        }
        moved.append(QLatin1String(suffix));
    }
    return true;
}

} // namespace core::rsqlite
