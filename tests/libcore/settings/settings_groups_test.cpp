/*
 * Checks the life of the single settings root: globalSettings() makes it on demand,
 * initializeGlobalSettings() keeps an existing one, and deinitializeGlobalSettings() drops it so
 * that the next access loads from the store again. The tests share one store, so their order
 * counts: the first needs it without values, and the last writes some. Each test ends by dropping
 * the root, so the next starts without one.
 */
#include "libcore/data_storing/app_settings.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/desktop.h"
#include "libcore/settings/general.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/mobile_connect.h"
#include "libcore/settings/network.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/snapshots.h"
#include "libcore/settings/video.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using core::settings::globalSettings;

// Every value stored anywhere below an object.
int valuesBelow(core::data_storing::AppSettings& store, int id, std::set<int>& seen)
{
    // An object reached by two paths is counted once, and a cycle ends here.
    if (id < 0 || !seen.insert(id).second)
        return 0;
    int count = static_cast<int>(store.getValues(id).size());
    for (auto const& [field, children] : store.getChildren(id)) {
        if (field == "root")
            continue;
        for (int child : children)
            count += valuesBelow(store, child, seen);
    }
    return count;
}

// Runs first: the test wrapper gives the program an empty store.
TEST(SettingsRoot, AFirstStartBindsEveryGroupAndWritesNoValue)
{
    core::settings::deinitializeGlobalSettings(); // no root yet: nothing happens
    auto* root = globalSettings();
    ASSERT_NE(root, nullptr);

    auto& store = core::settingsStore();
    auto const children = store.getChildren(0);
    // Binding creates the child nodes even though no value is stored, which is why these exist
    // while the sum below stays 0.
    for (char const* node : {"audio", "desktop", "network", "recordings", "rtmp", "snapshots", "video"})
        EXPECT_EQ(children.count(node), 1u) << node;
    std::set<int> seen;
    EXPECT_EQ(valuesBelow(store, 0, seen), 0) << "loading writes nothing, defaults included";
    core::settings::deinitializeGlobalSettings();
}

TEST(SettingsRoot, AccessorsHandOutTheGroupsOfOneRoot)
{
    auto* first = globalSettings();
    core::settings::initializeGlobalSettings();
    EXPECT_EQ(globalSettings(), first) << "an existing root is kept";

    // The groups have unrelated types, so their addresses are compared as void pointers. The
    // lambdas use the root through first and must not run after it is dropped.
    std::function<void const*()> const groups[] = {
        [&] { return first->audio(); },         [&] { return first->desktop(); },  [&] { return first->general(); },
        [&] { return first->mobileConnect(); }, [&] { return first->ipcamera(); }, [&] { return first->network(); },
        [&] { return first->recordings(); },    [&] { return first->rtmp(); },     [&] { return first->snapshots(); },
        [&] { return first->video(); },
    };
    std::set<void const*> distinct;
    for (auto const& g : groups) {
        ASSERT_NE(g(), nullptr);
        EXPECT_EQ(g(), g()) << "the same group each time";
        distinct.insert(g());
    }
    // If two accessors returned the same group, the set would hold 9.
    EXPECT_EQ(distinct.size(), 10u);
    core::settings::deinitializeGlobalSettings();
}

TEST(SettingsRoot, ANewRootLoadsWhatTheOldOneStored)
{
    globalSettings()->network()->setPort(3128);
    globalSettings()->network()->setAddress("proxy.example");
    core::settings::deinitializeGlobalSettings();
    core::settings::deinitializeGlobalSettings(); // twice: nothing happens

    auto* again = globalSettings();
    // Compares values rather than root addresses, since a new root may be allocated where the old
    // one was.
    EXPECT_EQ(again->network()->port(), 3128u);
    EXPECT_EQ(again->network()->address(), "proxy.example");
    core::settings::deinitializeGlobalSettings();
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
