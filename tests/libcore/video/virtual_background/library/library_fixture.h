#pragma once

// What the background library's tests share: the background folders of the test's data home, emptied before
// each test, and views of them taken with outside tools (find, md5sum), not with the code under test.

#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/test_files.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

// GoogleTest finds this for QString (a global type) and for the lists of them: failures show the texts.
inline void PrintTo(QString const& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace library_fixture {

// The data home's background folder, without the trailing "/".
inline QString backgrounds()
{
    QString folder = core::misc::backgroundsFolder();
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

inline QString userFolder()
{
    return backgrounds() + QStringLiteral("/UserData");
}

inline QString downloadedFolder()
{
    return backgrounds() + QStringLiteral("/Downloaded");
}

// Every file under the data home, as `find` lists it (sorted): whatever the program wrote, wherever it went. The
// settings store and the log, which the web API client keeps there, are left out.
inline QStringList filesUnderDataHome()
{
    QString const home = core::misc::dataLocation();
    if (!QDir(home).exists())
        return {};
    QByteArray const out = test_support::runProgram(
        QStringLiteral("find"), {home, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-print0")});
    // The stores with their journals ("settings-wal" and the like).
    QStringList const kept{QDir::cleanPath(core::misc::settingsPath()), QDir::cleanPath(core::misc::metricsPath())};
    QString const logs = QDir::cleanPath(core::misc::logFolder()) + QLatin1Char('/');
    QStringList files;
    for (QByteArray const& bytes : out.split('\0')) {
        if (bytes.isEmpty())
            continue;
        QString const file = QString::fromUtf8(bytes);
        QString const clean = QDir::cleanPath(file);
        bool const store = std::any_of(kept.begin(), kept.end(), [&](QString const& path) {
            return clean == path || clean.startsWith(path + QLatin1Char('-'));
        });
        if (!store && !clean.startsWith(logs))
            files.append(file);
    }
    files.sort();
    return files;
}

// Empties the folders the tests write: the backgrounds and the two beside them that stand for the user's files.
inline void resetDataHome()
{
    core::misc::removeFileOrDirectory(backgrounds());
    core::misc::removeFileOrDirectory(core::misc::dataLocation() + QStringLiteral("/elsewhere"));
    core::misc::removeFileOrDirectory(core::misc::dataLocation() + QStringLiteral("/outside"));
}

// The MD5 of a text as `printf %s TEXT | md5sum` prints it.
inline QString md5OfText(QString const& text)
{
    QByteArray const out = test_support::runProgram(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("printf %s \"$1\" | md5sum"), QStringLiteral("sh"), text});
    return QString::fromLatin1(out.left(32));
}

// The MD5 of a file's content as `md5sum` prints it.
inline QString md5OfFile(QString const& path)
{
    return QString::fromLatin1(test_support::runProgram(QStringLiteral("md5sum"), {path}).left(32));
}

class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetDataHome();
        ASSERT_TRUE(QDir().mkpath(backgrounds()));
    }
    void TearDown() override { resetDataHome(); }
};

} // namespace library_fixture
