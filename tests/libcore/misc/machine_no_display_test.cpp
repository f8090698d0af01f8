#include "libcore/misc/mac/dock.h"
#include "libcore/misc/machine_info.h"
#include "libcore/misc/process.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Runs with no display server: the display functions answer with nothing instead of failing.
TEST(MachineWithoutDisplayTest, EmptyAnswers)
{
    EXPECT_TRUE(core::misc::monitor::enumerate().empty());
    EXPECT_FALSE(core::misc::process::activateApp(std::uint64_t(getpid())));
    EXPECT_EQ(core::misc::mac::dock::getOrientation(), 0);

    // The offscreen platform's screen has no panel.
    int argc = 1;
    char arg0[] = "machine_no_display_test";
    char* argv[] = {arg0, nullptr};
    QGuiApplication app(argc, argv);
    EXPECT_EQ(core::misc::mac::dock::getOrientation(), 0);
}

} // namespace
