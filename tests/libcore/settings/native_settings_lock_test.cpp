// The lock QSettings makes beside a native settings file while it writes, as a killed run leaves it: an empty one
// (killed before its id was written) is removed at the start, so that the next write does not wait 30 s for it to
// grow stale; one whose holder lives is left alone.

#include "libcore/settings/detail/value_writes.h"
#include "tests/libcore/settings/native_settings.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

VZ_USE_TEST_MAIN(core_application);

namespace {

void makeEmptyFile(QString const& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
}

TEST(NativeSettingsLock, AnEmptyLockIsRemovedAndALiveOneKept)
{
    struct File
    {
        char const* what;
        std::function<QString()> path;
    } const files[] = {
        {"the application's default file", [] { return QSettings().fileName(); }},
        {"the build's company file", [] { return settings_test::nativeSettings()->fileName(); }},
    };
    for (File const& file : files) {
        SCOPED_TRACE(file.what);
        QString const lock = file.path() + QStringLiteral(".lock");
        QFileInfo(lock).dir().mkpath(QStringLiteral("."));

        makeEmptyFile(lock);
        core::settings::detail::removeAbandonedNativeLocks();
        EXPECT_FALSE(QFileInfo::exists(lock)) << "the empty lock stays";
        QElapsedTimer clock;
        clock.start();
        {
            QSettings settings(file.path(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("probe"), 1);
            settings.sync();
            EXPECT_EQ(settings.status(), QSettings::NoError);
        }
        EXPECT_LT(clock.elapsed(), 10000) << "the write waited for a lock";

        // A lock whose holder is alive, this process, is QSettings' to judge.
        QLockFile held(lock);
        ASSERT_TRUE(held.lock());
        core::settings::detail::removeAbandonedNativeLocks();
        EXPECT_TRUE(QFileInfo::exists(lock));
        held.unlock();

        // Without any lock nothing happens.
        core::settings::detail::removeAbandonedNativeLocks();
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
}

} // namespace
