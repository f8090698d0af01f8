/*
 * Checks the settings facade against the engine behind it: general options, start at login,
 * language, GPU buffers, render type, render devices and restart. Each test builds its own engine
 * root with the facades on top. A test changes a value on one side, through the facade or directly
 * in the settings group, and then looks at the other side or at the signals sent. Signals are
 * counted straight after the change with no event loop run in between, so the tests also require
 * delivery within the setter call.
 */
#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/settings.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/engine_root.h"
#include "tests/support/main_loop_end.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace settings_general_test {

using core::video::RenderType;

class SettingsGeneralFacadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<test_support::Root>();
        facades = std::make_unique<core::facade::Facades>(*root->root);
    }

    void TearDown() override
    {
        // The facades were built from a reference to the engine root, so they go first; the
        // reverse order would leave them referring to a destroyed root.
        facades.reset();
        root.reset();
    }

    core::facade::Settings& settings() const { return facades->settings(); }
    // Goes around the facade to the settings group itself, which gives the tests an independent
    // view of what was really stored.
    core::settings::General* general() const { return root->root->settings()->general(); }

    std::unique_ptr<test_support::Root> root;
    std::unique_ptr<core::facade::Facades> facades;
};

// Each option the General page shows: what the facade writes is what the group holds, both ways.
TEST_F(SettingsGeneralFacadeTest, EachOptionReachesTheGroupAndReadsBack)
{
    // One option seen from both sides: read and write go through a facade, while stored asks the
    // engine. A facade that merely remembered its own last write would satisfy read but fail
    // stored.
    struct Case
    {
        char const* what;
        std::function<bool()> read;
        std::function<void(bool)> write;
        std::function<bool()> stored;
    };
    core::facade::Settings& s = settings();
    // The closures fetch the group anew on each call and hold only references to the fixture and
    // the local s. The last row differs from the rest: its value passes through the outputs facade
    // and is held by the video core, not by the general group.
    Case const cases[] = {
        {"right-to-left text", [&] { return s.isRightToLeftTextEnabled(); },
         [&](bool on) { s.setRightToLeftTextEnabled(on); }, [&] { return general()->isRightToLeftTextEnabled(); }},
        {"new versions", [&] { return s.isNotificationAboutNewVersionEnabled(); },
         [&](bool on) { s.setNotificationAboutNewVersionEnabled(on); },
         [&] { return general()->isNotificationAboutNewVersionEnabled(); }},
        {"html notifications", [&] { return s.htmlNotificationsEnabled(); },
         [&](bool on) { s.setHtmlNotificationsEnabled(on); }, [&] { return general()->htmlNotificationsEnabled(); }},
        {"overlay when hidden", [&] { return s.isShowOverlayWhenHiddenEnabled(); },
         [&](bool on) { s.setShowOverlayWhenHiddenEnabled(on); },
         [&] { return general()->isShowOverlayWhenHiddenEnabled(); }},
        {"asynchronous", [&] { return s.isAsynchronousTransmission(); },
         [&](bool on) { s.setAsynchronousTransmission(on); }, [&] { return general()->isAsynchronous(); }},
        {"forced resolution", [&] { return s.isForceDriverOutputResolution(); },
         [&](bool on) { s.setForceDriverOutputResolution(on); },
         [&] { return general()->isForceDriverOutputResolution(); }},
        {"render while hidden", [&] { return facades->outputs().isRenderWhileHidden(); },
         [&](bool on) { facades->outputs().setRenderWhileHidden(on); },
         [&] { return root->video()->isRenderWhileHidden(); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        bool const start = c.read();
        EXPECT_EQ(start, c.stored());
        // Writing the opposite of the starting value makes the change visible whatever the default
        // is: with start false, true must appear on both sides. Writing start back then proves the
        // other direction and leaves the option as found.
        c.write(!start);
        EXPECT_EQ(c.stored(), !start);
        EXPECT_EQ(c.read(), !start);
        c.write(start);
        EXPECT_EQ(c.stored(), start);
    }
}

TEST_F(SettingsGeneralFacadeTest, ChangesMadeInTheGroupReachTheSignalsAsValues)
{
    QSignalSpy rtl(&settings(), &core::facade::Settings::rightToLeftTextEnabledChanged);
    QSignalSpy versions(&settings(), &core::facade::Settings::notificationAboutNewVersionEnabledChanged);
    QSignalSpy type(&settings(), &core::facade::Settings::storedRenderTypeChanged);
    QSignalSpy device(&settings(), &core::facade::Settings::renderingDeviceChanged);
    general()->setIsRightToLeftTextEnabled(!general()->isRightToLeftTextEnabled());
    bool const versionsWanted = !general()->isNotificationAboutNewVersionEnabled();
    general()->enableNotificationAboutNewVersion(versionsWanted);
    // Picks a type that differs from the stored one, because a repeated value sends no signal and
    // the count below would stay 0.
    RenderType const other =
        general()->videoRenderType() == RenderType::Metal ? RenderType::Software : RenderType::Metal;
    general()->setVideoRenderType(other);
    general()->setVideoRenderingDevice(QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"));
    // The fatal checks on the counts come before the indexing, since reading the first entry of an
    // empty spy is not allowed.
    ASSERT_EQ(rtl.count(), 1);
    ASSERT_EQ(versions.count(), 1);
    EXPECT_EQ(versions[0][0].toBool(), versionsWanted);
    ASSERT_EQ(type.count(), 1);
    EXPECT_EQ(type[0][0].value<RenderType>(), other);
    EXPECT_EQ(settings().storedRenderType(), other);
    ASSERT_EQ(device.count(), 1);
    EXPECT_EQ(device[0][0].toString(), QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"));

    // The same values again signal nothing.
    settings().setStoredRenderType(other);
    settings().setRenderingDevice(settings().renderingDevice());
    EXPECT_EQ(type.count(), 1);
    EXPECT_EQ(device.count(), 1);
}

TEST_F(SettingsGeneralFacadeTest, StartAtLoginWritesAndRemovesTheSessionsAutostartEntry)
{
    QString const folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    // Stops the test before it creates or removes any entry if the configuration folder lies
    // outside the test's home.
    ASSERT_TRUE(folder.startsWith(qEnvironmentVariable("VZ_TEST_HOME"))) << "the test's own config folder";
    auto entries = [&] { return QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files); };
    QSignalSpy changed(&settings(), &core::facade::Settings::autoStartEnabledChanged);
    // Sets the starting point, no entry in the folder. The spy is already listening, so the total
    // of two signals at the end also shows that this first call sent none.
    settings().setAutoStartEnabled(false);
    ASSERT_TRUE(entries().isEmpty());

    settings().setAutoStartEnabled(true);
    EXPECT_TRUE(settings().isAutoStartEnabled());
    ASSERT_EQ(entries().size(), 1);
    QFile entry(folder + QLatin1Char('/') + entries().first());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The file is read as raw bytes, so the program's path is encoded the way file names are
    // before it is searched for.
    EXPECT_TRUE(entry.readAll().contains(QFile::encodeName(QCoreApplication::applicationFilePath())));
    settings().setAutoStartEnabled(false);
    EXPECT_FALSE(settings().isAutoStartEnabled());
    EXPECT_TRUE(entries().isEmpty());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed[0][0].toBool());
    EXPECT_FALSE(changed[1][0].toBool());
}

TEST_F(SettingsGeneralFacadeTest, LanguagesAndGpuBuffersStoreWhatTheyAreGiven)
{
    QList<core::facade::Settings::Language> const languages = settings().languages();
    ASSERT_FALSE(languages.isEmpty());
    EXPECT_EQ(languages.first().value, 0);
    EXPECT_EQ(languages.first().nativeName, QStringLiteral("English"));
    // 7 is inside the table and is kept as given, while 9999 reads back as 0, the value of the
    // first language in the list.
    settings().setLanguage(7);
    EXPECT_EQ(settings().language(), 7);
    settings().setLanguage(9999);
    EXPECT_EQ(settings().language(), 0) << "a number outside the table is English";

    QSignalSpy buffers(general(), &core::settings::General::gpuBuffersCountChanged);
    // Chooses a count that differs from the current one, 1 if it is 2 and otherwise 2, so the
    // first call is a real change and the second a repeat.
    int const other = general()->gpuBuffersCount() == 2 ? 1 : 2;
    settings().setGpuBuffersCount(other);
    settings().setGpuBuffersCount(other);
    EXPECT_EQ(general()->gpuBuffersCount(), other);
    EXPECT_EQ(buffers.count(), 1) << "the same count twice is stored once";
}

TEST_F(SettingsGeneralFacadeTest, TheRenderTypeInForceAndTheDevicesAreTheEnginesOwn)
{
    EXPECT_EQ(facades->outputs().renderTypeInForce(), root->video()->renderType());
    EXPECT_EQ(facades->outputs().virtualCameraName(), general()->virtualWebcamName());
    // The entry pins the system's Vulkan driver to lavapipe: one device, the default, not removable.
    QList<core::facade::Settings::RenderDevice> const devices = settings().renderDevices();
    // The size check is fatal because the lines after it index the first device.
    ASSERT_EQ(devices.size(), 1);
    EXPECT_TRUE(devices[0].name.startsWith(QStringLiteral("llvmpipe"))) << devices[0].name.toStdString();
    EXPECT_TRUE(devices[0].isDefault);
    EXPECT_FALSE(devices[0].isRemovable);
}

TEST_F(SettingsGeneralFacadeTest, ARestartEndsTheEventLoopWithTheRestartCode)
{
    // The expected -1 differs from the 99 handed to the helper, so the two numbers cannot be
    // mistaken for each other in the result.
    EXPECT_EQ(test_support::mainLoopEnd([&] { settings().restartProgram(); }, 99), -1);
}

} // namespace settings_general_test
