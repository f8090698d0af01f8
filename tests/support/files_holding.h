#pragma once

// Where a secret would leak to at rest: every file under a folder whose bytes hold a text, and every SQLite file
// whose dump (as sqlite3 .dump prints it) holds it.

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace test_support {

inline QStringList filesHolding(QString const& folder, QByteArray const& text)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QString const path = files.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << path;
        QFile head(path);
        if (head.open(QIODevice::ReadOnly) && head.read(16).startsWith("SQLite format 3")) {
            QProcess dump;
            dump.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".dump")});
            if (dump.waitForFinished(20000) && dump.readAllStandardOutput().contains(text))
                found << path + QStringLiteral(" (dump)");
        }
    }
    return found;
}

} // namespace test_support
