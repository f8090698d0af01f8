#pragma once

// The program's built-in title designs: the packages the build made (the folder VZ_TITLE_PACKAGES names), copied
// where the engine's title files look for them, in the test's own profile.

#include "libcore/misc/storage_location.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace test_support {

inline void installTitlePackages()
{
    QDir const built(qEnvironmentVariable("VZ_TITLE_PACKAGES"));
    ASSERT_TRUE(built.exists()) << "no built-in title packages in " << built.path().toStdString();
    QString const storage = core::misc::lowerThirdStorage();
    ASSERT_TRUE(QDir().mkpath(storage));
    for (QString const& name : built.entryList({QStringLiteral("*.vzlt2")}, QDir::Files)) {
        QFile::remove(storage + name);
        ASSERT_TRUE(QFile::copy(built.filePath(name), storage + name)) << name.toStdString();
    }
}

} // namespace test_support
