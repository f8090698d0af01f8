/*
 * Drives the stored video settings from two ends: a Video object's getters, setters and signals,
 * and a node on the same stored group that seeds values and shows what a setter wrote. Within a
 * fixture test, a value seeded or set earlier is checked by building another Video, which has to
 * take it from the store. The restart tests do the same across processes: they start the DISABLED_
 * cases at the end by name and hand each child its data folder.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/settings/video.h"
#include "tests/support/child_process.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>

using core::settings::Video;
using core::video::LiveRendererMode;
namespace resolution = core::video::resolution;
namespace source_info = core::video::source::info;

namespace {

// Direct access to the group's store object, to seed values before a load and to see what a setter wrote.
struct VideoStoreNode : test_support::StoredVariants
{
    // The name has to be that of the group Video stores under. With another one, seeds would not
    // reach the object and the checks for missing keys would pass without proving anything.
    VideoStoreNode() : StoredVariants(QStringLiteral("video")) {}
};

// The signals' enumeration arguments are registered by name only, so a spy's QVariant is read through its type id.
template <typename Enum> Enum enumArgument(QVariant const& argument, char const* typeName)
{
    // constData() is an untyped pointer, so the cast below is valid only when the argument holds
    // exactly Enum. Comparing type ids also reports a signal whose argument type is registered
    // under a different name.
    EXPECT_EQ(argument.userType(), QMetaType::type(typeName));
    return *static_cast<Enum const*>(argument.constData());
}

// Builds the key from the number of the resolution type, so 11 (P720) gives "resolution_11".
QString resolutionKey(int number)
{
    return QStringLiteral("resolution_%1").arg(number);
}

// SetUp deletes these keys and the first-start test checks that they are absent. A new setting
// needs its key here, otherwise its value can leak from one test into the next and a write at load
// goes unnoticed.
QStringList allKeys()
{
    QStringList keys{QStringLiteral("fps"),
                     QStringLiteral("live_preview_antialiasing"),
                     QStringLiteral("live_renderer_mode"),
                     QStringLiteral("auto_play_video_file_when_switch_on"),
                     QStringLiteral("auto_play_video_file_from_begin"),
                     QStringLiteral("auto_pause_video_file_when_switch_off"),
                     QStringLiteral("auto_turn_on_title"),
                     QStringLiteral("rotate_vertical_video_when_driver_is_horiz"),
                     QStringLiteral("native_size_warning"),
                     QStringLiteral("source_native_size")};
    // 0 and 22 are numbers that setResolutionEnabled refuses. They are listed so that an entry
    // wrongly written under them is also cleared and noticed.
    for (int n = 0; n <= 22; ++n)
        keys << resolutionKey(n);
    // Each type has two independent keys, for example "warning_source_native_size_Camera" and
    // "create_source_native_size_Camera".
    for (auto const type : source_info::kAllTypes) {
        keys << QStringLiteral("warning_source_native_size_") + source_info::typeName(type)
             << QStringLiteral("create_source_native_size_") + source_info::typeName(type);
    }
    return keys;
}

// Every test starts from a "video" object without values, as on a first start.
class VideoSettings : public ::testing::Test
{
protected:
    // Runs before the test body, so the keys are gone before the body builds its first Video. It
    // runs once per test, not per loop round: tests that loop over cases carry stored values from
    // one round to the next.
    void SetUp() override
    {
        for (QString const& key : allKeys())
            node.deleteValue(key);
    }

    VideoStoreNode node;
};

TEST_F(VideoSettings, FirstStartGivesDefaultsAndWritesNothing)
{
    Video video;
    EXPECT_EQ(video.fps(), 30);
    EXPECT_TRUE(video.isLivePreviewAntialiasingEnabled());
    EXPECT_TRUE(video.rotateVerticalVideoWhenDriverIsHorizontal());
    EXPECT_FALSE(video.isAutoPlayVideoFileWhenSwitchOnEnabled());
    EXPECT_FALSE(video.isAutoPlayVideoFileFromBeginEnabled());
    EXPECT_FALSE(video.isAutoPauseVideoFileWhenSwitchOffEnabled());
    EXPECT_FALSE(video.autoTurnOnTitle());
    EXPECT_EQ(video.liveRendererMode(), LiveRendererMode::Automatic);
    EXPECT_FALSE(video.isSourceNativeSizeEnabled());
    EXPECT_FALSE(video.isNativeSizeWarningEnabled());
    for (auto const type : source_info::kAllTypes) {
        EXPECT_FALSE(video.isSourceNativeSizeEnabledForType(type)) << source_info::typeName(type).toStdString();
        EXPECT_FALSE(video.isNativeSizeWarningEnabledForType(type)) << source_info::typeName(type).toStdString();
    }
    EXPECT_EQ(video.allowedFPSList(), (QList<std::uint8_t>{5, 10, 15, 20, 25, 30, 60}));

    // The resolution table's defaults: 360p, 480p, 720p, 1080p and 4K.
    QList<int> enabled;
    // The comparison below is ordered, so it depends on types() yielding these five in ascending
    // number as well as on which of them are enabled.
    for (auto const type : resolution::types()) {
        if (video.isResolutionEnabled(type))
            enabled << resolution::typeToInt(type);
    }
    EXPECT_EQ(enabled, (QList<int>{7, 8, 11, 14, 16}));

    // Comes after the getters have run, so a default written by a getter shows up just like one
    // written by the constructor. An invalid QVariant means that the key has no value.
    for (QString const& key : allKeys())
        EXPECT_FALSE(node.stored(key).isValid()) << "written at load: " << key.toStdString();
}

TEST_F(VideoSettings, StoredFrameRateIsNormalisedAtLoadOnly)
{
    struct Case
    {
        QVariant stored;
        int loaded;
    };
    // 24 is not an allowed rate and becomes the default 30. 316 is the case that proves the cut to
    // 8 bits: 286 would give 30 by falling back to the default too, but 316 can only give 60
    // through its low byte. The low byte of -1 is 255, which is not allowed, so it also ends at
    // 30.
    Case const cases[] = {
        {24, 30},  {60, 60}, {5, 5},
        {286, 30}, // 286 = 256 + 30
        {316, 60}, // 316 = 256 + 60: only the low 8 bits count
        {0, 30},   {-1, 30}, {QStringLiteral("fast"), 30},
    };
    for (auto const& c : cases) {
        ASSERT_TRUE(node.setValue(QStringLiteral("fps"), c.stored));
        Video video;
        EXPECT_EQ(video.fps(), c.loaded) << c.stored.toString().toStdString();
        // Compares with the seeded value itself, so 286 must still be 286 in the store and not the
        // 30 that was loaded from it.
        EXPECT_EQ(node.stored(QStringLiteral("fps")), c.stored) << "the load wrote back";
    }
}

TEST_F(VideoSettings, SetFpsAcceptsOnlyAllowedRates)
{
    Video video;
    QSignalSpy spy(&video, &Video::fpsChanged);

    // Takes both ends of the byte range and close neighbours of allowed rates, such as 29 and 31
    // around 30, which shows that a rate is not rounded to the nearest allowed one.
    for (int rate : {0, 1, 24, 29, 31, 50, 59, 61, 120, 255}) {
        video.setFps(static_cast<unsigned char>(rate));
        EXPECT_EQ(video.fps(), 30) << rate;
    }
    // A refused rate is dropped silently: no exception, signal or write. This differs from
    // setResolutionEnabled and setLiveRendererMode, which throw on a bad value.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(node.stored(QStringLiteral("fps")).isValid());

    video.setFps(30); // the current rate
    EXPECT_EQ(spy.count(), 0);

    video.setFps(60);
    EXPECT_EQ(video.fps(), 60);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<std::uint8_t>(), 60);
    EXPECT_EQ(node.stored(QStringLiteral("fps")).toInt(), 60);

    // The rate is 60 at this point and the list runs from 5 up to 60, so each of the seven calls
    // is a real change. That gives 1 + 7 = 8 signals. A list starting with 60 would make the first
    // call silent and break the count.
    for (auto const rate : video.allowedFPSList()) {
        video.setFps(rate);
        EXPECT_EQ(video.fps(), rate);
        EXPECT_EQ(node.stored(QStringLiteral("fps")).toInt(), rate);
    }
    EXPECT_EQ(spy.count(), 1 + video.allowedFPSList().size());
    // The loop ended on 60, so this call repeats the current rate and must not add a signal.
    video.setFps(60);
    EXPECT_EQ(spy.count(), 1 + video.allowedFPSList().size());
}

TEST_F(VideoSettings, StoredResolutionFlagsOverrideTheTableExceptForTheAlwaysEnabledOne)
{
    ASSERT_TRUE(node.setValue(resolutionKey(1), true));   // off by default
    ASSERT_TRUE(node.setValue(resolutionKey(14), false)); // on by default
    ASSERT_TRUE(node.setValue(resolutionKey(11), false)); // cannot be switched off

    // Built after the seeding so that it loads the seeds. Keys 1, 14 and 11 belong to P120, P1080
    // and P720.
    Video video;
    EXPECT_TRUE(video.isResolutionEnabled(resolution::Type::P120));
    EXPECT_FALSE(video.isResolutionEnabled(resolution::Type::P1080));
    EXPECT_TRUE(video.isResolutionEnabled(resolution::Type::P720));
    EXPECT_TRUE(video.isResolutionEnabled(resolution::Type::P360)); // not stored: table default
    EXPECT_FALSE(video.isResolutionEnabled(resolution::Type::P144));
}

TEST_F(VideoSettings, SetResolutionEnabledWritesAndSignalsEveryCall)
{
    Video video;
    QSignalSpy spy(&video, &Video::resolutionEnabledChanged);

    // P720 is always enabled, yet the call is not refused: false is written and signalled while
    // the getter keeps answering true. The flag in the signal is therefore the requested value,
    // not the effective one.
    video.setResolutionEnabled(resolution::Type::P720, false);
    EXPECT_TRUE(video.isResolutionEnabled(resolution::Type::P720));
    EXPECT_EQ(node.stored(resolutionKey(11)), QVariant(false));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(enumArgument<resolution::Type>(spy.at(0).at(0), "core::video::resolution::Type"), resolution::Type::P720);
    EXPECT_EQ(spy.at(0).at(1).toBool(), false);

    video.setResolutionEnabled(resolution::Type::P1440_2K, true);
    video.setResolutionEnabled(resolution::Type::P1440_2K, true); // no comparison: signalled again
    EXPECT_TRUE(video.isResolutionEnabled(resolution::Type::P1440_2K));
    EXPECT_EQ(node.stored(resolutionKey(21)), QVariant(true));
    EXPECT_EQ(spy.count(), 3);

    video.setResolutionEnabled(resolution::Type::P1080, false);
    EXPECT_FALSE(video.isResolutionEnabled(resolution::Type::P1080));

    // A type outside the table is refused before anything is written.
    for (int bad : {0, 22, -1}) {
        auto const type = static_cast<resolution::Type>(bad);
        EXPECT_THROW(video.setResolutionEnabled(type, true), std::invalid_argument) << bad;
        // The getter answers a type outside the table with false, where the setter throws.
        EXPECT_FALSE(video.isResolutionEnabled(type)) << bad;
        EXPECT_FALSE(node.stored(resolutionKey(bad)).isValid()) << bad;
    }
    // One signal for P720, two for P1440_2K and one for P1080 make four; the three refused calls
    // added none.
    EXPECT_EQ(spy.count(), 4);

    Video reloaded;
    EXPECT_TRUE(reloaded.isResolutionEnabled(resolution::Type::P1440_2K));
    EXPECT_FALSE(reloaded.isResolutionEnabled(resolution::Type::P1080));
    // The store holds false for P720 from the first call above, and the load ignores it.
    EXPECT_TRUE(reloaded.isResolutionEnabled(resolution::Type::P720));
}

// The switches that follow the common setter form: compare, write, cache, signal with the new value.
struct VideoSwitch
{
    char const* key;
    // The value read while nothing is stored. The test uses its negation as the changed value, so
    // a wrong entry here fails at the first check.
    bool initial;
    std::function<bool(Video const&)> get;
    std::function<void(Video&, bool)> set;
    // A plain member pointer rather than a std::function, because QSignalSpy needs the signal's
    // own address to connect to it.
    void (Video::*signal)(bool);
};

// Each row ties a key to its default, getter, setter and signal. A further switch of the same form
// is covered by adding a row here and its key to allKeys().
std::vector<VideoSwitch> switches()
{
    return {
        {"live_preview_antialiasing", true, &Video::isLivePreviewAntialiasingEnabled,
         &Video::enableLivePreviewAntialiasing, &Video::livePreviewAntialiasingChanged},
        {"auto_play_video_file_when_switch_on", false, &Video::isAutoPlayVideoFileWhenSwitchOnEnabled,
         &Video::enableAutoPlayVideoFileWhenSwitchOn, &Video::autoPlayVideoFileWhenSwitchOnChanged},
        {"auto_play_video_file_from_begin", false, &Video::isAutoPlayVideoFileFromBeginEnabled,
         &Video::enableAutoPlayVideoFileFromBegin, &Video::autoPlayVideoFileFromBeginChanged},
        {"auto_pause_video_file_when_switch_off", false, &Video::isAutoPauseVideoFileWhenSwitchOffEnabled,
         &Video::enableAutoPauseVideoFileWhenSwitchOff, &Video::autoPauseVideoFileWhenSwitchOffChanged},
        {"auto_turn_on_title", false, &Video::autoTurnOnTitle, &Video::setAutoTurnOnTitle,
         &Video::autoTurnOnTitleOptionChanged},
        {"rotate_vertical_video_when_driver_is_horiz", true, &Video::rotateVerticalVideoWhenDriverIsHorizontal,
         &Video::setRotateVerticalVideoWhenDriverIsHorizontal,
         &Video::rotateVerticalVideoWhenDriverIsHorizontalChanged},
        {"source_native_size", false, &Video::isSourceNativeSizeEnabled, &Video::enableSourceNativeSize,
         &Video::sourceNativeSizeChanged},
        {"native_size_warning", false, &Video::isNativeSizeWarningEnabled, &Video::enableNativeSizeWarning,
         &Video::nativeSizeWarningChanged},
    };
}

TEST_F(VideoSettings, SwitchesWriteOnlyChangesAndAreReadBack)
{
    for (auto const& s : switches()) {
        SCOPED_TRACE(s.key);
        QString const key = QString::fromLatin1(s.key);
        {
            Video video;
            QSignalSpy spy(&video, s.signal);
            EXPECT_EQ(s.get(video), s.initial);

            // The setter compares with the value in effect, not with the store, so setting the
            // default while the key is missing writes nothing.
            s.set(video, s.initial);
            EXPECT_EQ(spy.count(), 0);
            EXPECT_FALSE(node.stored(key).isValid());

            s.set(video, !s.initial);
            EXPECT_EQ(s.get(video), !s.initial);
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.at(0).at(0).toBool(), !s.initial);
            EXPECT_EQ(node.stored(key), QVariant(!s.initial));

            s.set(video, !s.initial);
            EXPECT_EQ(spy.count(), 1);
        }
        // The first Video and its spy ended with the block above, so the changed value can only
        // come from the store.
        Video reloaded;
        EXPECT_EQ(s.get(reloaded), !s.initial);
    }
}

TEST_F(VideoSettings, PerSourceTypeSwitchesUseTheTypeNameInTheirKeys)
{
    struct PerType
    {
        char const* prefix;
        std::function<bool(Video const&, source_info::Type)> get;
        std::function<void(Video&, source_info::Type, bool)> set;
        void (Video::*signal)(source_info::Type, bool);
    };
    PerType const kinds[] = {
        {"create_source_native_size_", &Video::isSourceNativeSizeEnabledForType, &Video::enableSourceNativeSizeForType,
         &Video::sourceNativeSizeChangedForType},
        {"warning_source_native_size_", &Video::isNativeSizeWarningEnabledForType,
         &Video::enableNativeSizeWarningForType, &Video::nativeSizeWarningChangedForType},
    };
    for (auto const& k : kinds) {
        SCOPED_TRACE(k.prefix);
        QString const prefix = QString::fromLatin1(k.prefix);
        {
            Video video;
            QSignalSpy spy(&video, k.signal);

            k.set(video, source_info::Type::Camera, false); // equal to the missing entry's false
            EXPECT_EQ(spy.count(), 0);
            EXPECT_FALSE(node.stored(prefix + QStringLiteral("Camera")).isValid());

            // Two equal calls must give one signal; the count below would be 2 if the setter did
            // not compare first.
            k.set(video, source_info::Type::IpCamera, true);
            k.set(video, source_info::Type::IpCamera, true);
            EXPECT_TRUE(k.get(video, source_info::Type::IpCamera));
            EXPECT_FALSE(k.get(video, source_info::Type::Camera));
            // The key ends in the type's name, not its number. Renaming a type would leave values
            // stored under the old name unread.
            EXPECT_EQ(node.stored(prefix + QStringLiteral("IpCamera")), QVariant(true));
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(enumArgument<source_info::Type>(spy.at(0).at(0), "core::video::source::info::Type"),
                      source_info::Type::IpCamera);
            EXPECT_TRUE(spy.at(0).at(1).toBool());

            // Switching off again stores false and does not remove the key. Both calls are
            // changes, which brings the count from 1 to 3.
            k.set(video, source_info::Type::Pdf, true);
            k.set(video, source_info::Type::Pdf, false);
            EXPECT_EQ(node.stored(prefix + QStringLiteral("Pdf")), QVariant(false));
            EXPECT_EQ(spy.count(), 3);

            // Values without a kind (12 was never given one) have no name and would all share the bare prefix
            // as key.
            for (int bad : {-1, 12, 21, 1000}) {
                auto const type = static_cast<source_info::Type>(bad);
                EXPECT_THROW(k.set(video, type, true), std::invalid_argument) << bad;
                EXPECT_FALSE(k.get(video, type));
            }
            EXPECT_FALSE(node.stored(prefix).isValid());
            EXPECT_EQ(spy.count(), 3);
        }
        Video reloaded;
        EXPECT_TRUE(k.get(reloaded, source_info::Type::IpCamera));
        EXPECT_FALSE(k.get(reloaded, source_info::Type::Pdf));
    }
}

TEST_F(VideoSettings, LiveRendererModeIsStoredAsItsNumber)
{
    {
        Video video;
        QSignalSpy spy(&video, &Video::liveRendererModeChanged);
        video.setLiveRendererMode(LiveRendererMode::Automatic);
        EXPECT_EQ(spy.count(), 0);
        video.setLiveRendererMode(LiveRendererMode::OpenGL);
        EXPECT_EQ(video.liveRendererMode(), LiveRendererMode::OpenGL);
        // The enumerator's number is what gets stored, so renumbering the modes would change the
        // meaning of values already saved.
        EXPECT_EQ(node.stored(QStringLiteral("live_renderer_mode")).toInt(), 2);
        EXPECT_EQ(spy.count(), 1);

        // The refusal comes before any change: the mode stays OpenGL and no signal is added.
        EXPECT_THROW(video.setLiveRendererMode(static_cast<LiveRendererMode>(3)), std::invalid_argument);
        EXPECT_EQ(video.liveRendererMode(), LiveRendererMode::OpenGL);
        EXPECT_EQ(spy.count(), 1);
    }
    struct Case
    {
        int stored;
        LiveRendererMode loaded;
    };
    // Loading is more lenient than setting. A stored 3 or -1 falls back to Automatic, while the
    // setter throws for the same 3.
    for (auto const& c : {Case{1, LiveRendererMode::Software}, Case{2, LiveRendererMode::OpenGL},
                          Case{3, LiveRendererMode::Automatic}, Case{-1, LiveRendererMode::Automatic}}) {
        ASSERT_TRUE(node.setValue(QStringLiteral("live_renderer_mode"), c.stored));
        Video video;
        EXPECT_EQ(video.liveRendererMode(), c.loaded) << c.stored;
    }
}

// ---- Other starts of the program, in child processes -----------------------------------------------------------

TEST(VideoRestart, ValuesSurviveANewProcess)
{
    test_support::TempFolder home;
    // The two children share one folder and must run in this order. Cases are found by these
    // strings, so renaming one below means changing it here too; the DISABLED_ prefix keeps them
    // out of an ordinary run.
    test_support::runChild("VideoChild.DISABLED_WriteValues", QString::fromStdString(home.str()));
    test_support::runChild("VideoChild.DISABLED_ReadValues", QString::fromStdString(home.str()));
}

TEST(VideoRestart, FailedWritesChangeNothing)
{
    test_support::TempFolder home;
    // The data folder is a regular file: the store cannot be opened and every write fails.
    std::ofstream(home.path() / "data") << "x";
    // The stream above is a temporary that closes at the end of its statement, so the file exists
    // before the child starts. The child gets the path of that file where it expects a folder.
    test_support::runChild("VideoChild.DISABLED_UnwritableStore",
                           QString::fromStdString((home.path() / "data").string()));
}

// Each value written here differs from its default, for example 15 against 30, so the reading
// process cannot pass on defaults alone. The two cases have to be changed together.
TEST(VideoChild, DISABLED_WriteValues)
{
    Video video;
    video.setFps(15);
    video.enableLivePreviewAntialiasing(false);
    video.setResolutionEnabled(resolution::Type::P360, false);
    video.setResolutionEnabled(resolution::Type::P1440, true);
    video.setLiveRendererMode(LiveRendererMode::Software);
    video.enableAutoPlayVideoFileWhenSwitchOn(true);
    video.setRotateVerticalVideoWhenDriverIsHorizontal(false);
    video.enableNativeSizeWarningForType(source_info::Type::Movie, true);
}

TEST(VideoChild, DISABLED_ReadValues)
{
    Video video;
    EXPECT_EQ(video.fps(), 15);
    EXPECT_FALSE(video.isLivePreviewAntialiasingEnabled());
    EXPECT_FALSE(video.isResolutionEnabled(resolution::Type::P360));
    EXPECT_TRUE(video.isResolutionEnabled(resolution::Type::P1440));
    EXPECT_EQ(video.liveRendererMode(), LiveRendererMode::Software);
    EXPECT_TRUE(video.isAutoPlayVideoFileWhenSwitchOnEnabled());
    // Not set by the writing process, so it must still have its default.
    EXPECT_FALSE(video.isAutoPauseVideoFileWhenSwitchOffEnabled());
    EXPECT_FALSE(video.rotateVerticalVideoWhenDriverIsHorizontal());
    EXPECT_TRUE(video.isNativeSizeWarningEnabledForType(source_info::Type::Movie));
}

// Shows that the setters store first and only then update the value and signal: when the write
// fails, the old value stays, no signal is sent and no exception leaves the setter.
TEST(VideoChild, DISABLED_UnwritableStore)
{
    Video video;
    QSignalSpy fps(&video, &Video::fpsChanged);
    QSignalSpy antialiasing(&video, &Video::livePreviewAntialiasingChanged);
    QSignalSpy resolutions(&video, &Video::resolutionEnabledChanged);
    QSignalSpy mode(&video, &Video::liveRendererModeChanged);
    QSignalSpy title(&video, &Video::autoTurnOnTitleOptionChanged);
    QSignalSpy perType(&video, &Video::sourceNativeSizeChangedForType);

    // Each call asks for something other than the default. A call with the current value could
    // return at the comparison, without trying to write, and the checks would pass for the wrong
    // reason.
    video.setFps(60);
    video.enableLivePreviewAntialiasing(false);
    video.setResolutionEnabled(resolution::Type::P1080, false);
    video.setLiveRendererMode(LiveRendererMode::OpenGL);
    video.setAutoTurnOnTitle(true);
    video.enableSourceNativeSizeForType(source_info::Type::Camera, true);

    EXPECT_EQ(video.fps(), 30);
    EXPECT_TRUE(video.isLivePreviewAntialiasingEnabled());
    EXPECT_TRUE(video.isResolutionEnabled(resolution::Type::P1080));
    EXPECT_EQ(video.liveRendererMode(), LiveRendererMode::Automatic);
    EXPECT_FALSE(video.autoTurnOnTitle());
    EXPECT_FALSE(video.isSourceNativeSizeEnabledForType(source_info::Type::Camera));
    for (QSignalSpy* spy : {&fps, &antialiasing, &resolutions, &mode, &title, &perType})
        EXPECT_EQ(spy->count(), 0);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
