#pragma once

// Title packages for the tests of the files manager and of the model's package operations: written by the
// program's own package script from the designs in resources/titles, into the title folders of the test's data
// folder (the test runner gives every run a fresh one).

#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"

#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace title_package_files {

inline QString sourceDir()
{
    return qEnvironmentVariable("VZ_SOURCE_DIR");
}

// The built-in folder, without its trailing "/".
inline QString builtInFolder()
{
    QString folder = core::misc::lowerThirdStorage();
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

inline QString userFolder()
{
    return builtInFolder() + QStringLiteral("/UserData");
}

// Writes the package of one of the program's designs ("classic", "ribbon", "slide") to out; with a name, the
// package's title name is that one instead of the design's.
inline QString writeDesignPackage(QString const& out, QString const& design, QString const& name = QString())
{
    QString from = sourceDir() + QStringLiteral("/resources/titles/") + design;
    QTemporaryDir renamed;
    if (!name.isNull()) {
        for (QString const& file : QDir(from).entryList(QDir::Files))
            QFile::copy(from + QLatin1Char('/') + file, renamed.path() + QLatin1Char('/') + file);
        QString const metaPath = renamed.path() + QStringLiteral("/meta-info.json");
        QJsonObject meta = QJsonDocument::fromJson(test_support::readFile(metaPath)).object();
        meta[QStringLiteral("name")] = name;
        QFile::remove(metaPath);
        test_support::writeFile(metaPath, QJsonDocument(meta).toJson());
        from = renamed.path();
    }
    QDir().mkpath(QFileInfo(out).absolutePath());
    test_support::runProgram(QStringLiteral("/usr/bin/python3"),
                             {sourceDir() + QStringLiteral("/resources/titles/make_title_package.py"), out,
                              QStringLiteral("--from-dir"), from});
    return out;
}

// Empties the title folders (the built-in one is created, the user folder is left to the manager).
inline void resetTitleFolders()
{
    core::misc::removeFileOrDirectory(builtInFolder());
    QDir().mkpath(builtInFolder());
}

} // namespace title_package_files
