// Start-up reads the login items while the settings are built, before any application object exists.
#include "libcore/misc/login_items.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(LoginItemsWithoutApplication, TheEntryNamesThisProgram)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(core::misc::isVezmoraLaunchAtStartup());
    ASSERT_TRUE(core::misc::addVezmoraToStartup());
    EXPECT_TRUE(core::misc::isVezmoraLaunchAtStartup());

    char const* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    std::ifstream in(fs::path(config) / "autostart" / "vezmora.desktop");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(fs::read_symlink("/proc/self/exe").string()), std::string::npos) << text.str();

    EXPECT_TRUE(core::misc::removeVezmoraFromStartup());
    EXPECT_FALSE(core::misc::isVezmoraLaunchAtStartup());
}

} // namespace
