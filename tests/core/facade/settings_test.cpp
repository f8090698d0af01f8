/*
 * Drives the settings facade over a real engine root and compares it with the stores and the video
 * core below it. Resolutions and frame rates go down through the facade and must arrive in the
 * running core, or be refused without a trace. Changes made directly in the stores must come up as
 * facade signals carrying the new value, both by direct and by queued connections. The remaining
 * tests cover the general options, the autostart entry, language, GPU buffers, render devices and
 * restart. Except for the queued case, signals are expected before the changing call returns.
 */
#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/settings.h"
#include "libcore/misc/language/language.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/snapshots.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/engine_root.h"
#include "tests/support/main_loop_end.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::video::resolution::Type;

// GoogleTest creates a new fixture object for each test, so the root, the facades and the
// connections made on them are not shared between tests.
class SettingsFacadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the facades take a reference to the engine root that this helper
        // object holds, so the helper has to exist first.
        root = std::make_unique<test_support::Root>();
        facades = std::make_unique<core::facade::Facades>(*root->root);
    }

    void TearDown() override
    {
        // Taken down in reverse order of creation, so the facades never outlive the engine root
        // they refer to.
        facades.reset();
        root.reset();
    }

    core::facade::Settings& settings() const { return facades->settings(); }
    // The store keeps what was chosen, while video() below is the core that runs with it. Tests
    // check the two separately, because a value can reach one without the other.
    core::settings::Video* videoStore() const { return root->root->settings()->video(); }
    core::settings::General* general() const { return root->root->settings()->general(); }
    core::video::ICore* video() const { return root->video(); }

    // A switched-on resolution other than the current one.
    Type otherResolution() const
    {
        // Compares with the resolution in force in the video core and returns the first enabled
        // one that differs, so setting the result is a real change.
        for (Type const type : settings().enabledResolutions())
            if (type != video()->resolutionType())
                return type;
        // The ASSERT macros need a function returning void, so the failure is recorded here
        // without ending the test, and the current resolution is returned just to have a value.
        ADD_FAILURE() << "only one resolution is switched on";
        return video()->resolutionType();
    }

    // Declared before the facades, because members are destroyed in reverse order: even without
    // the resets in TearDown the facades would go before the root.
    std::unique_ptr<test_support::Root> root;
    std::unique_ptr<core::facade::Facades> facades;
};

TEST_F(SettingsFacadeTest, AResolutionReachesTheVideoCoreAndItsSignal)
{
    Type const wanted = otherResolution();
    QList<Type> changed;
    QObject::connect(&settings(), &core::facade::Settings::resolutionChanged, &settings(),
                     [&](Type type) { changed.append(type); });

    ASSERT_TRUE(settings().setResolution(wanted));

    EXPECT_EQ(video()->resolutionType(), wanted);
    // Comparing the frame size as well shows that the core took on the real dimensions of the type
    // and not only its number.
    EXPECT_EQ(video()->frameSize(), core::video::resolution::size(wanted));
    EXPECT_EQ(settings().resolution(), wanted);
    // The list must hold exactly one entry, so a missing signal, a repeated one or one with the
    // wrong type fails here.
    EXPECT_EQ(changed, QList<Type>{wanted});
}

TEST_F(SettingsFacadeTest, RefusedResolutionsChangeNothing)
{
    // A size the store has switched off, and numbers outside the table (which the video core would read as the
    // default size).
    Type const switchedOff = otherResolution();
    // The type switched off is not the one in force, so the running resolution stays valid and the
    // rows below test the refusal alone. The store is asked again to make sure that the
    // precondition holds.
    videoStore()->setResolutionEnabled(switchedOff, false);
    ASSERT_FALSE(videoStore()->isResolutionEnabled(switchedOff));
    struct Row
    {
        char const* name;
        Type type;
    };
    Row const rows[] = {
        {"switched off", switchedOff},
        {"number beyond the table", static_cast<Type>(99)},
        {"zero", static_cast<Type>(0)},
        {"negative", static_cast<Type>(-3)},
    };
    // Read after the switch-off, and the counter is connected after it too, so only the effects of
    // the refused calls are measured.
    Type const before = video()->resolutionType();
    int changed = 0;
    QObject::connect(&settings(), &core::facade::Settings::resolutionChanged, &settings(), [&] { ++changed; });
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // The query and the setter have to agree: a number such as 99 counts as not enabled and is
        // also refused, and the core keeps its resolution after each row.
        EXPECT_FALSE(settings().isResolutionEnabled(row.type));
        EXPECT_FALSE(settings().setResolution(row.type));
        EXPECT_EQ(video()->resolutionType(), before);
    }
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(settings().enabledResolutions().contains(switchedOff));
}

TEST_F(SettingsFacadeTest, AnAllowedFrameRateReachesTheStoreAndTheEngine)
{
    // Takes 30 if the rate is already 60 and otherwise 60, so the call changes something. The next
    // check makes sure that the rate is on the allowed list, so a refusal could not be blamed on
    // the choice of number.
    int const wanted = settings().frameRate() == 60 ? 30 : 60;
    ASSERT_TRUE(settings().allowedFrameRates().contains(wanted));
    // Two signals are watched: one for the rate chosen in the settings and one for the rate the
    // output runs at. An accepted change must send each of them once.
    QSignalSpy chosen(&settings(), &core::facade::Settings::frameRateChanged);
    QSignalSpy running(&settings(), &core::facade::Settings::outputFrameRateChanged);

    ASSERT_TRUE(settings().setFrameRate(wanted));

    EXPECT_EQ(int(videoStore()->fps()), wanted);
    // A rate that was only stored would pass the check before this one and fail here, where the
    // running core is asked.
    EXPECT_EQ(int(video()->fps()), wanted);
    EXPECT_EQ(settings().outputFrameRate(), wanted);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), wanted);
    ASSERT_EQ(running.count(), 1);
    EXPECT_EQ(running.at(0).at(0).toInt(), wanted);
}

TEST_F(SettingsFacadeTest, RefusedFrameRatesChangeNothing)
{
    // Start from 25, so that a value that wraps to an allowed byte would show as a change.
    ASSERT_TRUE(settings().setFrameRate(25));
    struct Row
    {
        char const* name;
        int fps;
    };
    // The first two numbers are 286 and 316. Cut down to eight bits they become 30 and 60, both
    // allowed, so the range has to be checked on the full int before any narrowing.
    Row const rows[] = {
        {"a byte's wrap onto an allowed 30", 256 + 30},
        {"a byte's wrap onto an allowed 60", 256 + 60},
        {"not in the list", 24},
        {"zero", 0},
        {"negative", -30},
    };
    QSignalSpy chosen(&settings(), &core::facade::Settings::frameRateChanged);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(settings().setFrameRate(row.fps));
        // Store and core are both read after each row, since a refused rate must not get into
        // either of them, even for a moment that a later row would hide.
        EXPECT_EQ(int(videoStore()->fps()), 25);
        EXPECT_EQ(int(video()->fps()), 25);
    }
    EXPECT_EQ(chosen.count(), 0);
}

// A value changed in the engine (a settings page, the remote API) reaches the facade's signal with the new value,
// and the getter reads it.
TEST_F(SettingsFacadeTest, ChangesMadeInTheEngineReachTheSignals)
{
    using core::facade::Settings;
    using core::video::LiveRendererMode;
    core::settings::Settings* const store = root->root->settings();
    Settings* const facade = &settings();
    // What the signals carried, as "<signal> <value>".
    QStringList heard;
    // The value's type is left open because most signals pass a number and the resolution signal
    // passes ready-made text with two values. The bool signals are turned into 1 or 0 first, so
    // the text matches the expected rows.
    auto const note = [&heard](char const* what, auto value) {
        heard.append(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(value));
    };
    // Declared after the list and the lambda it feeds, so it is destroyed before them and its
    // connections end while both still exist.
    QObject receiver;
    QObject::connect(facade, &Settings::livePreviewAntialiasingChanged, &receiver,
                     [&](bool on) { note("antialiasing", on ? 1 : 0); });
    QObject::connect(facade, &Settings::liveRendererModeChanged, &receiver,
                     [&](LiveRendererMode mode) { note("renderer", int(mode)); });
    QObject::connect(facade, &Settings::languageChanged, &receiver, [&](int language) { note("language", language); });
    QObject::connect(facade, &Settings::htmlNotificationsEnabledChanged, &receiver,
                     [&](bool on) { note("html", on ? 1 : 0); });
    QObject::connect(facade, &Settings::resolutionEnabledChanged, &receiver,
                     [&](Type type, bool on) { note("resolution", QStringLiteral("%1 %2").arg(int(type)).arg(on)); });
    QObject::connect(facade, &Settings::snapshotDelayChanged, &receiver,
                     [&](int seconds) { note("snapshot delay", seconds); });

    // The new values are worked out before any row runs, each from what is stored now, so that
    // every change made with them is a real one. A store already holding a delay of 5000 gets
    // 3000, and any other gets 5000.
    bool const smooth = !store->video()->isLivePreviewAntialiasingEnabled();
    LiveRendererMode const mode = store->video()->liveRendererMode() == LiveRendererMode::Software
                                      ? LiveRendererMode::OpenGL
                                      : LiveRendererMode::Software;
    bool const html = !store->general()->htmlNotificationsEnabled();
    bool const p1440 = !store->video()->isResolutionEnabled(Type::P1440);
    unsigned int const delay = store->snapshots()->delay() == 5000 ? 3000 : 5000;
    // One change made in a store, the single line it should cause in the heard list, and a check
    // that the facade's getter returns the new value. The closures refer to the locals above,
    // which live until the test ends.
    struct Row
    {
        char const* name;
        std::function<void()> change;
        QString heard;
        std::function<bool()> reads;
    };
    // The values are expected unscaled: a delay of 5000 in the store is heard as "snapshot delay
    // 5000" and read back as 5000.
    Row const rows[] = {
        {"antialiasing", [&] { store->video()->enableLivePreviewAntialiasing(smooth); },
         QStringLiteral("antialiasing %1").arg(smooth ? 1 : 0),
         [&] { return facade->isLivePreviewAntialiasingEnabled() == smooth; }},
        {"live renderer mode", [&] { store->video()->setLiveRendererMode(mode); },
         QStringLiteral("renderer %1").arg(int(mode)), [&] { return facade->liveRendererMode() == mode; }},
        {"language", [&] { store->general()->setLanguage(core::misc::language::German); },
         QStringLiteral("language %1").arg(int(core::misc::language::German)),
         [&] { return facade->language() == int(core::misc::language::German); }},
        {"html notifications", [&] { store->general()->enableHtmlNotifications(html); },
         QStringLiteral("html %1").arg(html ? 1 : 0), [&] { return facade->htmlNotificationsEnabled() == html; }},
        {"a resolution switched on or off", [&] { store->video()->setResolutionEnabled(Type::P1440, p1440); },
         QStringLiteral("resolution %1 %2").arg(int(Type::P1440)).arg(p1440),
         [&] { return facade->isResolutionEnabled(Type::P1440) == p1440; }},
        {"snapshot delay", [&] { store->snapshots()->setDelay(delay); }, QStringLiteral("snapshot delay %1").arg(delay),
         [&] { return facade->snapshotDelay() == int(delay); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        heard.clear();
        row.change();
        // Compares the whole list, so the row fails not only when its own signal is missing but
        // also when it comes twice or when the change sets off another of the connected signals.
        // Clearing the list first keeps rows apart.
        EXPECT_EQ(heard, QStringList{row.heard});
        EXPECT_TRUE(row.reads());
    }
}

// A receiver that queues its connection (the content widget does, for the renderer mode) gets the enum values too.
TEST_F(SettingsFacadeTest, EnumSignalsCanBeQueued)
{
    using core::video::LiveRendererMode;
    core::settings::Video* const store = videoStore();
    LiveRendererMode const mode =
        store->liveRendererMode() == LiveRendererMode::Software ? LiveRendererMode::OpenGL : LiveRendererMode::Software;
    QObject receiver;
    // An empty optional means that nothing has arrived yet, which no enum value could express
    // without being confused with a real one.
    std::optional<LiveRendererMode> heardMode;
    std::optional<Type> heardResolution;
    // A queued connection copies the arguments into an event, which needs the enum to be known to
    // Qt's meta-type system. A direct connection would work without that and hide the difference.
    QObject::connect(
        &settings(), &core::facade::Settings::liveRendererModeChanged, &receiver,
        [&](LiveRendererMode changed) { heardMode = changed; }, Qt::QueuedConnection);
    QObject::connect(
        &settings(), &core::facade::Settings::resolutionChanged, &receiver,
        [&](Type changed) { heardResolution = changed; }, Qt::QueuedConnection);
    Type const wanted = otherResolution();

    store->setLiveRendererMode(mode);
    ASSERT_TRUE(settings().setResolution(wanted));

    // Queued calls run only when the event loop does, so it is run here until both values have
    // arrived, for at most five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return heardMode && heardResolution; }, 5000));
    // Comparing the optional itself is fine when the wait timed out: an empty one is unequal to
    // any mode, so the check fails without reading a missing value.
    EXPECT_EQ(heardMode, mode);
    EXPECT_EQ(heardResolution, wanted);
}

// Each option the General page shows: what the facade writes is what the group holds, both ways.
TEST_F(SettingsFacadeTest, EachOptionReachesTheGroupAndReadsBack)
{
    // The first two closures use a facade and the last one asks the engine directly, so each write
    // is confirmed by something other than the code that made it.
    struct Case
    {
        char const* what;
        std::function<bool()> read;
        std::function<void(bool)> write;
        std::function<bool()> stored;
    };
    core::facade::Settings& s = settings();
    // Rows go through the general settings except for the last, whose value lives in the video
    // core and is reached through the outputs facade. A new boolean option needs only one more
    // row.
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
        // Both sides must already agree before anything is written, otherwise a facade with a
        // wrong initial value would be corrected by the first write and go unnoticed.
        EXPECT_EQ(start, c.stored());
        c.write(!start);
        EXPECT_EQ(c.stored(), !start);
        EXPECT_EQ(c.read(), !start);
        // The write back covers the second direction: for an option that starts true the loop
        // tests switching it off and then on again.
        c.write(start);
        EXPECT_EQ(c.stored(), start);
    }
}

TEST_F(SettingsFacadeTest, ChangesMadeInTheGroupReachTheSignalsAsValues)
{
    QSignalSpy rtl(&settings(), &core::facade::Settings::rightToLeftTextEnabledChanged);
    QSignalSpy versions(&settings(), &core::facade::Settings::notificationAboutNewVersionEnabledChanged);
    QSignalSpy type(&settings(), &core::facade::Settings::storedRenderTypeChanged);
    QSignalSpy device(&settings(), &core::facade::Settings::renderingDeviceChanged);
    general()->setIsRightToLeftTextEnabled(!general()->isRightToLeftTextEnabled());
    bool const versionsWanted = !general()->isNotificationAboutNewVersionEnabled();
    general()->enableNotificationAboutNewVersion(versionsWanted);
    // Chosen to differ from the stored type so that a signal is due. Only the stored type is
    // checked in this test; the one in force is a separate value, read through the outputs facade.
    core::video::RenderType const other = general()->videoRenderType() == core::video::RenderType::Metal
                                              ? core::video::RenderType::Software
                                              : core::video::RenderType::Metal;
    general()->setVideoRenderType(other);
    general()->setVideoRenderingDevice(QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"));
    // Fatal, like the other count checks here, so that a missing signal ends the test before an
    // empty spy is indexed.
    ASSERT_EQ(rtl.count(), 1);
    ASSERT_EQ(versions.count(), 1);
    EXPECT_EQ(versions[0][0].toBool(), versionsWanted);
    ASSERT_EQ(type.count(), 1);
    EXPECT_EQ(type[0][0].value<core::video::RenderType>(), other);
    EXPECT_EQ(settings().storedRenderType(), other);
    ASSERT_EQ(device.count(), 1);
    EXPECT_EQ(device[0][0].toString(), QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"));

    // The same values again signal nothing.
    settings().setStoredRenderType(other);
    // Hands the facade its own current value, a repeat by definition, so the device count must
    // stay at 1.
    settings().setRenderingDevice(settings().renderingDevice());
    EXPECT_EQ(type.count(), 1);
    EXPECT_EQ(device.count(), 1);
}

TEST_F(SettingsFacadeTest, StartAtLoginWritesAndRemovesTheSessionsAutostartEntry)
{
    QString const folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    // Has to come before the first call that changes the autostart setting: if the folder is not
    // under the test's home, the test ends with no entry written or removed.
    ASSERT_TRUE(folder.startsWith(qEnvironmentVariable("VZ_TEST_HOME"))) << "the test's own config folder";
    // Lists the folder again at each call, so the checks see the files as they are at that moment.
    auto entries = [&] { return QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files); };
    QSignalSpy changed(&settings(), &core::facade::Settings::autoStartEnabledChanged);
    settings().setAutoStartEnabled(false);
    ASSERT_TRUE(entries().isEmpty());

    settings().setAutoStartEnabled(true);
    EXPECT_TRUE(settings().isAutoStartEnabled());
    ASSERT_EQ(entries().size(), 1);
    QFile entry(folder + QLatin1Char('/') + entries().first());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The entry must name the running program itself. Its path is turned into the bytes used for
    // file names, since the file content is compared as bytes.
    EXPECT_TRUE(entry.readAll().contains(QFile::encodeName(QCoreApplication::applicationFilePath())));
    settings().setAutoStartEnabled(false);
    EXPECT_FALSE(settings().isAutoStartEnabled());
    EXPECT_TRUE(entries().isEmpty());
    // Three calls were made but two signals are expected, true and then false: the first call
    // switched off something that was already off.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed[0][0].toBool());
    EXPECT_FALSE(changed[1][0].toBool());
}

TEST_F(SettingsFacadeTest, LanguagesAndGpuBuffersStoreWhatTheyAreGiven)
{
    QList<core::facade::Settings::Language> const languages = settings().languages();
    ASSERT_FALSE(languages.isEmpty());
    EXPECT_EQ(languages.first().value, 0);
    EXPECT_EQ(languages.first().nativeName, QStringLiteral("English"));
    settings().setLanguage(7);
    EXPECT_EQ(settings().language(), 7);
    // The getter is asked after a valid 7 was stored, so the 0 shows that the bad number was
    // turned into English and not merely ignored, which would have left 7.
    settings().setLanguage(9999);
    EXPECT_EQ(settings().language(), 0) << "a number outside the table is English";

    // Listens to the settings group and not to the facade, so it counts what really reaches the
    // store when the same count is set twice.
    QSignalSpy buffers(general(), &core::settings::General::gpuBuffersCountChanged);
    int const other = general()->gpuBuffersCount() == 2 ? 1 : 2;
    settings().setGpuBuffersCount(other);
    settings().setGpuBuffersCount(other);
    EXPECT_EQ(general()->gpuBuffersCount(), other);
    EXPECT_EQ(buffers.count(), 1) << "the same count twice is stored once";
}

TEST_F(SettingsFacadeTest, TheRenderTypeInForceAndTheDevicesAreTheEnginesOwn)
{
    EXPECT_EQ(facades->outputs().renderTypeInForce(), root->video()->renderType());
    EXPECT_EQ(facades->outputs().cameraName(), general()->virtualWebcamName());
    // The entry pins the system's Vulkan driver to lavapipe: one device, the default, not removable.
    QList<core::facade::Settings::RenderDevice> const devices = settings().renderDevices();
    ASSERT_EQ(devices.size(), 1);
    // Only the start of the name is compared, because the rest can vary with the driver's build.
    // The size check before it guards the indexing.
    EXPECT_TRUE(devices[0].name.startsWith(QStringLiteral("llvmpipe"))) << devices[0].name.toStdString();
    EXPECT_TRUE(devices[0].isDefault);
    EXPECT_FALSE(devices[0].isRemovable);
}

TEST_F(SettingsFacadeTest, ARestartEndsTheEventLoopWithTheRestartCode)
{
    // The restart is requested from a callback given to the helper, which returns how the main
    // loop ended; -1 is expected and not the 99 passed in.
    EXPECT_EQ(test_support::mainLoopEnd([&] { settings().restartProgram(); }, 99), -1);
}

} // namespace
