/*
 * Checks the stored cursor capture switch within one process, across two processes that share a
 * data folder, and with a store that cannot be opened. The Child tests are disabled so that a
 * plain run skips them; the parent tests start them through runChild.
 */
#include "libcore/settings/desktop.h"
#include "tests/support/child_process.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using core::settings::Desktop;
using test_support::StoredValues;

namespace {

QString const kCursor = QStringLiteral("cursor");

TEST(DesktopSettings, CursorCaptureWritesAndSignalsOnlyRealChanges)
{
    StoredValues store(QStringLiteral("desktop"));
    // An earlier run may have left a value, and the default of true shows only when the key is
    // missing.
    store.deleteValue(kCursor);

    Desktop desktop;
    EXPECT_TRUE(desktop.isCursorCaptureEnabled());
    QSignalSpy spy(&desktop, &Desktop::cursorCaptureEnabledChanged);

    desktop.enableCursorCapture(true);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(store.stored(kCursor).has_value());

    desktop.enableCursorCapture(false);
    EXPECT_FALSE(desktop.isCursorCaptureEnabled());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_EQ(store.stored(kCursor), QVariant(false));

    desktop.enableCursorCapture(false);
    EXPECT_EQ(spy.count(), 1);

    // A second group object on the same store reads what the first wrote.
    Desktop again;
    EXPECT_FALSE(again.isCursorCaptureEnabled());
}

TEST(DesktopRestart, CursorCaptureSurvivesANewProcess)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    // The order matters: this child stores false and the next one expects to read it, so both get
    // the same folder. Swapped, the reading child would find the default true.
    test_support::runChild("DesktopFirstStart", dataHome);
    test_support::runChild("DesktopSecondStart", dataHome);
}

TEST(DesktopUnwritableStore, FailedWriteKeepsTheValueAndSignalsNothing)
{
    test_support::TempFolder home;
    test_support::runChild("DesktopUnwritableStore", QString::fromStdString(home.str()));
}

TEST(Child, DISABLED_DesktopFirstStart)
{
    Desktop desktop;
    EXPECT_TRUE(desktop.isCursorCaptureEnabled());
    desktop.enableCursorCapture(false);
}

TEST(Child, DISABLED_DesktopSecondStart)
{
    Desktop desktop;
    EXPECT_FALSE(desktop.isCursorCaptureEnabled());
}

TEST(Child, DISABLED_DesktopUnwritableStore)
{
    test_support::makeSettingsStoreUnopenable();
    Desktop desktop;
    QSignalSpy spy(&desktop, &Desktop::cursorCaptureEnabledChanged);
    desktop.enableCursorCapture(false);
    // The request was false, so reading true shows that the refused value did not reach the cache
    // either.
    EXPECT_TRUE(desktop.isCursorCaptureEnabled());
    EXPECT_EQ(spy.count(), 0);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
