#include "libcore/settings/general.h"
#include "libcore/settings/network.h"
#include "libcore/settings/settings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>


namespace {

TEST(SettingsRoot, GlobalSettingsIsCreatedOnFirstUseAndKeptUntilDeinitialized)
{
    core::settings::deinitializeGlobalSettings(); // no root: nothing happens
    auto* first = core::settings::globalSettings();
    ASSERT_NE(first, nullptr);
    core::settings::initializeGlobalSettings();
    EXPECT_EQ(core::settings::globalSettings(), first);
    EXPECT_NE(first->network(), nullptr);
    EXPECT_NE(first->general(), nullptr);

    core::settings::deinitializeGlobalSettings();
    core::settings::initializeGlobalSettings();
    EXPECT_NE(core::settings::globalSettings(), nullptr);
    core::settings::deinitializeGlobalSettings();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
