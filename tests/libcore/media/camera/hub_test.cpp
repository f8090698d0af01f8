// The camera hub on its own, on the software back-end: the test plays the capture session by calling the hub's
// callback operations, and the hub keeps its choices in the default settings of the test's own home folder.

#include "libcore/media/camera/hub.h"

#include "libcore/media/camera/connection_clock.h"
#include "libcore/media/camera/resolution_adviser.h"
#include "libcore/media/image_sample.h"
#include "libcore/settings/types/render_type.h"
#include "tests/libcore/media/camera/camera_hub_test_support.h"
#include "tests/support/test_main.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

VZ_TEST_MAIN(camera_hub)
{
    QGuiApplication application(argc, argv);
    // A QSettings built without arguments finds its store from the organization and application
    // names, so both are set before RUN_ALL_TESTS() lets a test touch the settings.
    QCoreApplication::setOrganizationName(QStringLiteral("VezmoraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("camera-hub"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace camera_hub_unit_test {

using core::media::Error;
using core::media::PixelFormat;
using core::media::camera::CameraFormatInfo;
using core::media::camera::Hub;
using namespace camera_hub_test;

QString const kCamerasPrefix = QStringLiteral("vz/camera_explorer/cameras_settings/");

// Builds the key prefix a hub is given, with the name escaped so that a slash in it opens no
// further group: "USB/Cam" gives "vz/camera_explorer/cameras_settings/USB%2FCam/". The closing
// slash lets tests append a key name directly.
QString prefixOf(QString const& name)
{
    return kCamerasPrefix + Hub::settingsGroupName(name) + QLatin1Char('/');
}

class CameraHubTest : public ::testing::Test
{
protected:
    // Stored choices outlive a hub and even a test run. Without the clearing, a delay or crop left
    // by one test would turn up in the next test's new hub, where defaults are expected.
    void SetUp() override { QSettings().clear(); }

    // Hubs made under the same name share one settings prefix, so a second call shows what the
    // first hub stored. They also share the fixture's clock.
    std::unique_ptr<Hub> makeHub(QString const& name = QStringLiteral("Desk Cam"))
    {
        return std::make_unique<Hub>(&core, name, prefixOf(name), nullptr, clock);
    }

    // Handed to the hubs by address. As a fixture member it is destroyed after the locals of a
    // test body, so the hubs a test makes go first.
    CpuCore core;
    // Time stands still for the hub until a test advances this clock, which makes a limit testable
    // to the millisecond.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// The connection state as the clock runs: an attempt reads as failed with Timeout only once it is more than
// 10 s old, and the stored outcome wins once the session has reported one.
TEST_F(CameraHubTest, ConnectionStateFollowsTheSessionAndTimesOutAfterTenSeconds)
{
    std::unique_ptr<Hub> const hub = makeHub();
    // The steps run in order on one hub, and each starts from the state the previous one left, so
    // rows cannot be reordered or dropped on their own.
    struct Step
    {
        char const* what;
        std::function<void()> act;
        int state;
        Error error;
    };
    // Traced: 10000 ms after the start is not yet too old, 10001 ms is. No session callback comes
    // between advancing the clock and reading the state, so the timeout shows by reading alone.
    // onConnectionStarting() sets the age back to zero, and the 20000 ms after a reported failure
    // do not turn DeviceNotConnected into Timeout.
    std::vector<Step> const steps = {
        {"fresh", [] {}, Hub::Connecting, Error::NoError},
        {"10 s exactly", [&] { clock->advance(10000ms); }, Hub::Connecting, Error::NoError},
        {"one ms later", [&] { clock->advance(1ms); }, Hub::Failed, Error::Timeout},
        {"a new attempt restarts the clock", [&] { hub->onConnectionStarting(); }, Hub::Connecting, Error::NoError},
        {"not connected", [&] { hub->onConnectionFailed(Error::DeviceNotConnected); }, Hub::Failed,
         Error::DeviceNotConnected},
        {"a failure stays what it is", [&] { clock->advance(20000ms); }, Hub::Failed, Error::DeviceNotConnected},
        {"again", [&] { hub->onConnectionStarting(); }, Hub::Connecting, Error::NoError},
        {"connected", [&] { hub->onConnectionSuccessed(); }, Hub::Connected, Error::NoError},
        {"connected stays connected", [&] { clock->advance(60000ms); }, Hub::Connected, Error::NoError},
    };
    for (Step const& step : steps) {
        step.act();
        EXPECT_EQ(hub->state(), step.state) << step.what;
        EXPECT_EQ(hub->error(), step.error) << step.what;
    }
}

TEST_F(CameraHubTest, DelayIsClampedAndAnUnchangedDelayWritesAndEmitsNothing)
{
    std::unique_ptr<Hub> const hub = makeHub();
    QSignalSpy changed(hub.get(), &Hub::syntheticVideoDelayChanged);
    QString const key = prefixOf(QStringLiteral("Desk Cam")) + QStringLiteral("synthetic_video_delay_in_ms");

    struct Case
    {
        std::chrono::milliseconds asked;
        std::chrono::milliseconds kept;
        int emitted;
    };
    // The last number is the running total of signals, not the count for the row. From 0, 5000 is
    // cut to 2000 (1), 300 is taken as it is (2), -5 is raised to 0 (3), the second -5 is 0 again
    // and adds nothing, and 2000, the upper limit itself, makes 4.
    std::vector<Case> const cases = {
        {5000ms, 2000ms, 1}, {300ms, 300ms, 2}, {-5ms, 0ms, 3}, {-5ms, 0ms, 3}, {2000ms, 2000ms, 4},
    };
    for (Case const& c : cases) {
        hub->setSyntheticVideoDelay(c.asked);
        EXPECT_EQ(hub->syntheticVideoDelay(), c.kept) << c.asked.count();
        EXPECT_EQ(changed.count(), c.emitted) << c.asked.count();
        // Reads through a settings object of its own, so the check covers what was stored and not
        // just what the hub remembers.
        EXPECT_EQ(QSettings().value(key).toLongLong(), c.kept.count()) << c.asked.count();
    }
    // The same value again leaves what the settings hold alone.
    QSettings().setValue(key, 777);
    // 2500 is cut to 2000 before it is compared with the delay the hub holds, so it counts as
    // unchanged. A write would have replaced the planted 777 with 2000.
    hub->setSyntheticVideoDelay(2500ms);
    EXPECT_EQ(QSettings().value(key).toInt(), 777);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(Hub::maximalSyntheticVideoDelay(), 2000ms);
}

TEST_F(CameraHubTest, CropIgnoresEmptyRectanglesAndTheSharedFlagSignalsOnlyChanges)
{
    std::unique_ptr<Hub> const hub = makeHub();
    QSignalSpy changed(hub.get(), &Hub::croppedAtHubLevelChanged);
    EXPECT_EQ(hub->croppedRect(), QRectF(0, 0, 1, 1));
    EXPECT_FALSE(hub->isCroppedAtHubLevel());

    // One rectangle without width, one without height and one with a negative width; QRectF calls
    // all three empty. The full frame stays in force after each.
    for (QRectF const& refused : {QRectF(0.1, 0.1, 0, 0.5), QRectF(0.1, 0.1, 0.5, 0), QRectF(0.5, 0.5, -0.2, 0.3)}) {
        hub->setCroppedRect(refused);
        EXPECT_EQ(hub->croppedRect(), QRectF(0, 0, 1, 1));
    }
    // A refused rectangle must not reach the settings either, or the next hub of this camera would
    // start with an empty crop.
    EXPECT_FALSE(QSettings().contains(prefixOf(QStringLiteral("Desk Cam")) + QStringLiteral("cropped_rect")));

    QRectF const crop(0.25, 0.25, 0.5, 0.5);
    hub->setCroppedRect(crop);
    hub->setCroppedAtHubLevel(true);
    hub->setCroppedAtHubLevel(true);
    // One signal for three calls: the rectangle set while the flag was off raised none, and
    // neither did the second switch to true.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toBool(), true);
    // The signal carries the rectangle in force along with the flag, so a receiver need not ask
    // the hub for it.
    EXPECT_EQ(changed.at(0).at(1).toRectF(), crop);
    hub->setCroppedAtHubLevel(false);
    EXPECT_EQ(changed.count(), 2);

    // A new hub of the same camera starts from what was kept.
    hub->setCroppedAtHubLevel(true);
    std::unique_ptr<Hub> const again = makeHub();
    EXPECT_EQ(again->croppedRect(), crop);
    EXPECT_TRUE(again->isCroppedAtHubLevel());
}

// The requested format as the settings hold it: names of any letter case, unknown names, absent keys.
TEST_F(CameraHubTest, StoredFormatIsReadBackWhateverTheLetterCaseOfItsName)
{
    struct Case
    {
        // An invalid QVariant stands for an absent key: the write below is skipped for it.
        QVariant colorSpace;
        PixelFormat expected;
        // A resolution and a frame rate are stored in every row, so this shows that an unknown
        // colour space alone makes the format invalid.
        bool valid;
    };
    std::vector<Case> const cases = {
        {QStringLiteral("NV12"), PixelFormat::NV12, true}, {QStringLiteral("nv12"), PixelFormat::NV12, true},
        {QStringLiteral("Uyvy"), PixelFormat::UYVY, true}, {QStringLiteral("NotAFormat"), PixelFormat::Unknown, false},
        {QVariant(), PixelFormat::Unknown, false},
    };
    QString const prefix = prefixOf(QStringLiteral("Desk Cam"));
    for (Case const& c : cases) {
        // Without this the last row, which writes no colour space, would read the "NotAFormat" of
        // the row before it and no longer test an absent key.
        QSettings().clear();
        {
            QSettings settings;
            if (c.colorSpace.isValid())
                settings.setValue(prefix + QStringLiteral("video_color_space"), c.colorSpace);
            settings.setValue(prefix + QStringLiteral("video_fps"), 30.0);
            settings.setValue(prefix + QStringLiteral("video_resolution_size"), QSize(1280, 720));
            settings.setValue(prefix + QStringLiteral("force_format_lock"), false);
        }
        std::unique_ptr<Hub> const hub = makeHub();
        CameraFormatInfo const format = hub->cameraFormatInfo();
        EXPECT_EQ(format.colorSpace, c.expected) << c.colorSpace.toString().toStdString();
        EXPECT_EQ(format.isValid(), c.valid) << c.colorSpace.toString().toStdString();
        EXPECT_EQ(format.fps, 30.0);
        EXPECT_EQ(format.resolution, QSize(1280, 720));
        EXPECT_FALSE(format.forceFormatLock);
    }

    // Nothing stored: the automatic choice, with the lock.
    QSettings().clear();
    std::unique_ptr<Hub> const fresh = makeHub();
    CameraFormatInfo const automatic = fresh->cameraFormatInfo();
    EXPECT_FALSE(automatic.isValid());
    EXPECT_EQ(automatic.resolution, QSize(-1, -1));
    // The requested format falls back to 0.0 frames a second, while the actual format below reads
    // -1.0 as long as no session has reported one. The two defaults differ, so code that looks for
    // "not set" cannot compare both with the same number.
    EXPECT_EQ(automatic.fps, 0.0);
    EXPECT_TRUE(automatic.forceFormatLock);
    EXPECT_EQ(fresh->syntheticVideoDelay(), 0ms);
    CameraFormatInfo const actual = fresh->actualCameraFormat();
    EXPECT_EQ(actual.resolution, QSize(-1, -1));
    EXPECT_EQ(actual.fps, -1.0);
    EXPECT_EQ(actual.colorSpace, PixelFormat::Unknown);
    EXPECT_TRUE(actual.forceFormatLock);
}

TEST_F(CameraHubTest, FormatIsWrittenOnceAndKeptForTheNextHub)
{
    std::unique_ptr<Hub> const hub = makeHub();
    CameraFormatInfo format;
    format.resolution = QSize(1920, 1080);
    format.fps = 29.97;
    format.colorSpace = PixelFormat::YUY2;
    format.forceFormatLock = false;
    hub->setCameraFormatInfo(format);
    EXPECT_EQ(hub->cameraFormatInfo(), format);

    QString const prefix = prefixOf(QStringLiteral("Desk Cam"));
    EXPECT_EQ(QSettings().value(prefix + QStringLiteral("video_color_space")).toString(), QStringLiteral("YUY2"));
    // Changed behind the hub's back. The hub compares the new format with the one it holds, still
    // at 29.97, finds them equal and leaves the 12.5 alone.
    QSettings().setValue(prefix + QStringLiteral("video_fps"), 12.5);
    hub->setCameraFormatInfo(format);
    EXPECT_EQ(QSettings().value(prefix + QStringLiteral("video_fps")).toDouble(), 12.5) << "an equal format writes";

    // Puts the real rate back, since the next hub takes its format from the settings and would
    // otherwise come up with 12.5.
    QSettings().setValue(prefix + QStringLiteral("video_fps"), 29.97);
    std::unique_ptr<Hub> const again = makeHub();
    EXPECT_EQ(again->cameraFormatInfo(), format);
}

TEST(CameraHubSettingsGroup, NamesThatTheSettingsWouldSplitAreEscaped)
{
    struct Case
    {
        QString name;
        QString group;
    };
    // The percent sign is escaped as well as the two separators, which keeps different names in
    // different groups. Percent signs that the escaping itself adds are not escaped again:
    // "a/b\c%" becomes "a%2Fb%5Cc%25".
    std::vector<Case> const cases = {
        {QStringLiteral("FaceTime HD Camera"), QStringLiteral("FaceTime HD Camera")},
        {QStringLiteral("USB/Cam"), QStringLiteral("USB%2FCam")},
        {QStringLiteral("USB\\Cam"), QStringLiteral("USB%5CCam")},
        {QStringLiteral("100% Cam"), QStringLiteral("100%25 Cam")},
        // A name that looks escaped already does not meet the group of the name it looks like.
        {QStringLiteral("USB%2FCam"), QStringLiteral("USB%252FCam")},
        {QStringLiteral("a/b\\c%"), QStringLiteral("a%2Fb%5Cc%25")},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Hub::settingsGroupName(c.name), c.group) << c.name.toStdString();
}

// A camera whose name holds a slash: older files kept its keys in nested groups under the name as it was. They are
// still read; what is written goes to the escaped group, and the escaped group wins where it has a key.
TEST_F(CameraHubTest, KeysOfOlderFilesUnderTheUnescapedNameAreStillRead)
{
    QString const name = QStringLiteral("Capture/HDMI 2");
    // With the raw name the slash acts as a group separator, so these keys lie one level deeper,
    // in "HDMI 2" inside "Capture".
    QString const legacy = kCamerasPrefix + name + QLatin1Char('/');
    {
        QSettings settings;
        settings.setValue(legacy + QStringLiteral("video_color_space"), QStringLiteral("NV12"));
        settings.setValue(legacy + QStringLiteral("video_fps"), 25.0);
        settings.setValue(legacy + QStringLiteral("video_resolution_size"), QSize(1280, 720));
        settings.setValue(legacy + QStringLiteral("synthetic_video_delay_in_ms"), 400);
        // isCroppedAtHubLevel() is stored under this key, whose name differs from the method's.
        settings.setValue(legacy + QStringLiteral("same_crop_for_all_clients"), true);
    }
    {
        std::unique_ptr<Hub> const hub = makeHub(name);
        EXPECT_EQ(hub->cameraFormatInfo().colorSpace, PixelFormat::NV12);
        EXPECT_EQ(hub->cameraFormatInfo().fps, 25.0);
        EXPECT_EQ(hub->cameraFormatInfo().resolution, QSize(1280, 720));
        EXPECT_EQ(hub->syntheticVideoDelay(), 400ms);
        EXPECT_TRUE(hub->isCroppedAtHubLevel());

        hub->setSyntheticVideoDelay(800ms);
    }
    QSettings settings;
    EXPECT_EQ(settings.value(prefixOf(name) + QStringLiteral("synthetic_video_delay_in_ms")).toInt(), 800);
    EXPECT_EQ(settings.value(legacy + QStringLiteral("synthetic_video_delay_in_ms")).toInt(), 400)
        << "the older keys are left as they were";

    std::unique_ptr<Hub> const again = makeHub(name);
    EXPECT_EQ(again->syntheticVideoDelay(), 800ms);
    // The fallback goes key by key. The escaped group now exists and supplies the delay, yet the
    // colour space, which was not set again, still comes out as NV12.
    EXPECT_EQ(again->cameraFormatInfo().colorSpace, PixelFormat::NV12);
}

// The settings file itself, read by Python's INI reader: one group per camera, the slash inside the escaped name.
TEST_F(CameraHubTest, SettingsFileHoldsOneGroupPerCameraWhateverItsName)
{
    // "Capture" is also the first part of "Capture/HDMI": unescaped, the second camera's keys
    // would lie inside the first one's group. The third name tries the backslash.
    for (QString const& name : {QStringLiteral("Capture/HDMI"), QStringLiteral("Capture"), QStringLiteral("A\\B")}) {
        std::unique_ptr<Hub> const hub = makeHub(name);
        CameraFormatInfo format;
        format.resolution = QSize(640, 480);
        format.fps = 30;
        format.colorSpace = PixelFormat::UYVY;
        hub->setCameraFormatInfo(format);
    }
    QSettings settings;
    // Another process is about to read the file, so pending changes have to be on disk first.
    settings.sync();
    QString const file = settings.fileName();

    // One line per camera key: the camera's group, how deep the key lies, its last part and its value.
    char const* const script = R"(
import configparser, sys, urllib.parse
parser = configparser.RawConfigParser(interpolation=None)
parser.optionxform = str
parser.read(sys.argv[1])
for key, value in parser.items('vz'):
    parts = key.split('\\')
    if parts[:2] == ['camera_explorer', 'cameras_settings']:
        # The settings escape characters of keys as %XX themselves; only that layer is undone.
        print('|'.join([urllib.parse.unquote(parts[2]), str(len(parts)), parts[-1], value]))
)";
    // In the file a key looks like camera_explorer\cameras_settings\Capture%252FHDMI\video_fps.
    // Splitting at the backslashes gives four parts, and one round of unquoting turns the third
    // into Capture%2FHDMI, the name settingsGroupName() made.
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    // Also false when python3 cannot be started, so the exit code below is read only from a run
    // that ended.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QStringList const lines =
        QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList groups;
    for (QString const& line : lines) {
        QStringList const parts = line.split(QLatin1Char('|'));
        // Has to stop the test on a mismatch, because the parts are indexed up to 3 below.
        ASSERT_EQ(parts.size(), 4) << line.toStdString();
        EXPECT_EQ(parts[1], QStringLiteral("4")) << "no nested group: " << line.toStdString();
        if (parts[2] == QStringLiteral("video_color_space")) {
            EXPECT_EQ(parts[3], QStringLiteral("UYVY")) << line.toStdString();
        }
        // A camera has several keys and so several lines; its group is noted once.
        if (!groups.contains(parts[0]))
            groups << parts[0];
    }
    groups.sort();
    EXPECT_EQ(groups,
              (QStringList{QStringLiteral("A%5CB"), QStringLiteral("Capture"), QStringLiteral("Capture%2FHDMI")}));
}

// On the software back-end the hub keeps the frame the session handed over, as it is: no copy, no conversion.
TEST_F(CameraHubTest, CpuFramesComeFromAPoolOfEightAndTheLatestIsKept)
{
    std::unique_ptr<Hub> const hub = makeHub();
    EXPECT_FALSE(hub->currentSample());
    EXPECT_FALSE(hub->isOpenGLPipeline());
    EXPECT_FALSE(hub->isMetalPipeline());

    std::vector<std::shared_ptr<core::media::ImageSample>> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(captureFrame(*hub, QColor(i * 30, 0, 0)));
        ASSERT_TRUE(held.back()) << i;
    }
    // All eight are still referenced by the vector, so the pool answers with null; it neither
    // grows nor waits.
    EXPECT_FALSE(hub->createVideoFrame(QSize(-1, -1), PixelFormat::Unknown)) << "eight frames are in flight";

    hub->onVideoFrame(held[3]);
    EXPECT_EQ(hub->currentSample().get(), held[3].get());
    hub->onVideoFrame(held[5]);
    EXPECT_EQ(hub->currentSample().get(), held[5].get());

    // One frame back in the pool makes room for the next capture.
    core::media::ImageSample* const returned = held[0].get();
    // Drops the last reference to that frame, as the hub holds another one. The later indices move
    // down by one: held[1] is now the third frame captured.
    held.erase(held.begin());
    std::shared_ptr<core::media::ImageSample> const next = hub->createVideoFrame(QSize(-1, -1), PixelFormat::Unknown);
    ASSERT_TRUE(next);
    // The same object comes back, which shows that the pool reuses its frames.
    EXPECT_EQ(next.get(), returned);

    // A size and a format ask for a frame of exactly that.
    held.pop_back();
    std::shared_ptr<core::media::ImageSample> const sized = hub->createVideoFrame(QSize(320, 240), PixelFormat::ARGB32);
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->size(), QSize(320, 240));

    // Stopped, the software path still keeps frames; the pipeline questions answer no.
    hub->stop();
    // A different frame from the one the hub held when it was stopped, so the check proves that it
    // was taken in after the stop.
    hub->onVideoFrame(held[1]);
    EXPECT_EQ(hub->currentSample().get(), held[1].get());
}

// Differs from the software core in the render type it reports. That is enough here, as the test
// asks questions and hands over no frame.
class MetalCore : public CpuCore
{
public:
    core::video::RenderType renderType() const override { return core::video::RenderType::Metal; }
};

TEST(CameraHubPipeline, PipelineQuestionsFollowTheEngineUntilStopped)
{
    MetalCore core;
    Hub hub(&core, QStringLiteral("Cam"), prefixOf(QStringLiteral("Cam")), nullptr);
    EXPECT_TRUE(hub.isMetalPipeline());
    EXPECT_FALSE(hub.isOpenGLPipeline());
    hub.stop();
    EXPECT_FALSE(hub.isMetalPipeline());
}

// Picks the last size, so its answer cannot be mistaken for the hub's own choice of index 0, and
// notes the name it was asked about.
class FixedAdviser : public core::media::camera::ResolutionAdviser
{
public:
    int chooseResolution(QString const& cameraName, QVector<QSize> const& sizes) override
    {
        lastName = cameraName;
        return sizes.size() - 1;
    }
    QString lastName;
};

TEST_F(CameraHubTest, ResolutionChoiceGoesToTheAdviserAndFormatsAreKept)
{
    std::unique_ptr<Hub> const hub = makeHub();
    QVector<QSize> const sizes = {QSize(640, 480), QSize(1280, 720), QSize(1920, 1080)};
    EXPECT_EQ(hub->chooseCameraResolution(sizes), 0) << "no adviser: the first size";
    // The test keeps a share of the adviser to read lastName after the hub has called it.
    auto adviser = std::make_shared<FixedAdviser>();
    hub->setResolutionAdviser(adviser);
    EXPECT_EQ(hub->chooseCameraResolution(sizes), 2);
    EXPECT_EQ(adviser->lastName, QStringLiteral("Desk Cam"));

    QSignalSpy changed(hub.get(), &Hub::actualCameraFormatChanged);
    CameraFormatInfo applied;
    applied.resolution = QSize(1280, 720);
    applied.fps = 30;
    applied.colorSpace = PixelFormat::ARGB32;
    hub->receiveCurrentCameraFormat(applied);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(hub->actualCameraFormat(), applied);

    core::media::camera::CameraCompatibilityInfo offer;
    offer.resolution = QSize(640, 480);
    offer.colorSpace = PixelFormat::YUY2;
    offer.fpsSet = {15, 30};
    hub->receiveCameraCompatibilities({offer, offer});
    // Two equal offers stay two: the hub keeps the list as the session reports it and removes no
    // duplicates.
    EXPECT_EQ(hub->cameraCompatibilities().size(), 2u);
    EXPECT_EQ(hub->cameraCompatibilities().front(), offer);
}

} // namespace camera_hub_unit_test
