#include "libcore/misc/error_queue/error.h"
#include "libcore/misc/error_queue/error_notification_queue.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"
#include "ui/shortcuts/shortcut.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace failed_writes_test {

using namespace ui::shortcuts;

int queuedSettingsErrors()
{
    int count = 0;
    while (auto error = core::error::ErrorNotificationQueue::instance().popError())
        count += error->kind() == core::error::SQLiteError::Kind ? 1 : 0;
    return count;
}

// Its own suite, so its own process: the store must be unopenable before anything uses it.
TEST(ShortcutWritesThatFail, AreQueuedAsSettingsErrors)
{
    ASSERT_NO_FATAL_FAILURE(test_support::makeSettingsStoreUnopenable());
    AppShortcutManager manager;
    queuedSettingsErrors();

    EXPECT_EQ(manager.setSequenceForShortcut(start_stop_recording, QKeySequence(Qt::CTRL | Qt::Key_F5)), NoError);
    // The choice holds for this run even though it could not be kept.
    EXPECT_EQ(manager.sequenceOfShortcut(start_stop_recording), QKeySequence(Qt::CTRL | Qt::Key_F5));
    EXPECT_GE(queuedSettingsErrors(), 1);

    manager.setGlobal(take_snapshot, true);
    EXPECT_GE(queuedSettingsErrors(), 1);
    EXPECT_TRUE(manager.isGlobal(take_snapshot));
}

} // namespace failed_writes_test
