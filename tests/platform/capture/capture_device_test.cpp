// The device list, the format listing of the synthetic cameras and of a V4L2 camera when the machine has one, the
// configuration lock and the permission answers.

#include "capture_test_helpers.h"

#include "platform/capture/capture_device.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <linux/videodev2.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <future>
#include <set>
#include <thread>

using namespace capture_test;

namespace {

// Scans /dev for names that start with "video" and opens no node, so true says a node exists, not
// that it captures video or may be opened. The V4L2 tests therefore check the device and format
// lists as well before they go on. A /dev that cannot be read counts as having no nodes.
bool machineHasVideoNodes()
{
    DIR* dir = ::opendir("/dev");
    if (!dir) {
        return false;
    }
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        // rfind with position 0 can match only at the start of the name, which makes it a prefix
        // test: "video10" gives 0 and is counted, "myvideo" gives npos and is not.
        if (std::string(entry->d_name).rfind("video", 0) == 0) {
            found = true;
        }
    }
    ::closedir(dir);
    return found;
}

// Picks the devices with a node path out of the full listing, since a synthetic camera's path is
// empty. The listing's order is kept, and the order check in ListsWhatTheDriverOffers depends on
// that. The result can be empty although machineHasVideoNodes() is true.
std::vector<std::shared_ptr<capture::Device>> v4l2DevicesNow()
{
    std::vector<std::shared_ptr<capture::Device>> devices;
    for (auto const& device : capture::videoDevices()) {
        if (!device->devicePath().empty()) {
            devices.push_back(device);
        }
    }
    return devices;
}

} // namespace

// Runs first in its own process: nothing has switched the synthetic cameras on.
TEST(SyntheticCameraOff, IsNotListedUnlessSwitchedOn)
{
    // The pointer is tested before a std::string is built from it, because building one from null
    // is undefined behaviour. With the variable at 1 the cameras are already on, and the "not
    // listed" check has nothing to show.
    if (char const* variable = std::getenv("VZ_SYNTHETIC_CAMERA"); variable && std::string(variable) == "1") {
        GTEST_SKIP() << "VZ_SYNTHETIC_CAMERA=1 is set in this environment";
    }
    // The switch is state of the whole process, so asking the variable is not enough: a test that
    // ran earlier may have turned the cameras on.
    if (synthetic::isEnabled()) {
        GTEST_SKIP() << "Another test of this process switched the synthetic cameras on";
    }
    // A real camera may be in this list, so the check goes by name and does not expect an empty
    // list.
    for (auto const& device : capture::videoDevices()) {
        EXPECT_NE(device->localizedName(), synthetic::defaultDeviceName);
    }
    synthetic::setEnabled(true);
    // The shared pointer is kept beyond the switch-off below, so that the old object can still be
    // asked about its state once the lookup by ID finds nothing.
    auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->localizedName(), "Vezmora Test Camera");
    EXPECT_TRUE(device->devicePath().empty());

    // Switched off again it leaves the list, and the object handed out says so.
    synthetic::setEnabled(false);
    EXPECT_FALSE(deviceWithID(synthetic::defaultDeviceUniqueID));
    EXPECT_FALSE(device->isConnected());
    EXPECT_TRUE(device->formats().empty());
}

// The mapping is many to one: MJPEG and JPEG both give JPEGOpenDML, and BGR32, ABGR32 and XBGR32
// all give BGRA. A subtype therefore cannot be turned back into its V4L2 code, and whoever needs
// the exact code must keep nativeFormat.
TEST(CaptureFormatMapping, MapsV4l2CodesToTheLayerSubtypes)
{
    namespace pf = media::pixel_format;
    struct Case
    {
        std::uint32_t v4l2;
        media::FourCC subtype;
    };
    Case const cases[] = {
        {V4L2_PIX_FMT_YUYV, pf::YUYV},
        {V4L2_PIX_FMT_UYVY, pf::UYVY},
        {V4L2_PIX_FMT_NV12, pf::NV12},
        {V4L2_PIX_FMT_YUV420, pf::I420},
        {V4L2_PIX_FMT_MJPEG, media::codec_format::JPEGOpenDML},
        {V4L2_PIX_FMT_JPEG, media::codec_format::JPEGOpenDML},
        {V4L2_PIX_FMT_BGR24, pf::BGR24},
        {V4L2_PIX_FMT_BGR32, pf::BGRA},
        {V4L2_PIX_FMT_ABGR32, pf::BGRA},
        {V4L2_PIX_FMT_XBGR32, pf::BGRA},
        // Kept by name only: nothing in the engine reads them.
        {V4L2_PIX_FMT_H264, capture::unknownSubtype},
        {V4L2_PIX_FMT_GREY, capture::unknownSubtype},
        {V4L2_PIX_FMT_RGB24, capture::unknownSubtype},
        {V4L2_PIX_FMT_NV21, capture::unknownSubtype},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(capture::subtypeForV4l2Format(c.v4l2), c.subtype) << capture::v4l2FormatName(c.v4l2);
    }
    // The name consists of the four characters packed into the V4L2 code, not of the macro's
    // spelling, hence "MJPG" for V4L2_PIX_FMT_MJPEG.
    EXPECT_EQ(capture::v4l2FormatName(V4L2_PIX_FMT_MJPEG), "MJPG");
    EXPECT_EQ(capture::v4l2FormatName(V4L2_PIX_FMT_YUYV), "YUYV");
}

using SyntheticCameraFormats = SyntheticCameraTest;

// Collects the distinct layouts and sizes in sets while the total is checked apart: five layouts
// at three sizes make the 15 entries. The closing comparison with defaultFormats() then covers the
// exact list, including what the sets cannot show.
TEST_F(SyntheticCameraFormats, DefaultDeviceListsEveryLayoutAtThreeSizes)
{
    auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
    ASSERT_TRUE(device);
    auto const formats = device->formats();
    ASSERT_EQ(formats.size(), 15u);

    std::set<std::uint32_t> layouts;
    std::set<std::pair<int, int>> sizes;
    int withoutRates = 0;
    bool saw2997 = false;
    bool sawSingleRate = false;
    for (auto const& format : formats) {
        layouts.insert(format.nativeFormat);
        sizes.insert({format.width, format.height});
        EXPECT_EQ(format.mediaSubtype, capture::subtypeForV4l2Format(format.nativeFormat));
        EXPECT_FALSE(format.formatName.empty());
        // Counts the formats that state no rates at all; exactly one is expected.
        // CaptureSessionTiming uses such a format, BGR32 at 1920x1080, and expects 30 fps from it.
        withoutRates += format.videoSupportedFrameRateRanges.empty() ? 1 : 0;
        for (auto const& range : format.videoSupportedFrameRateRanges) {
            EXPECT_LE(range.minFrameRate, range.maxFrameRate);
            // Both durations must be valid before their timescales are used as divisors below, so
            // an invalid one ends the test here.
            ASSERT_TRUE(range.minFrameDuration.isValid());
            ASSERT_TRUE(range.maxFrameDuration.isValid());
            // The shortest duration belongs to the highest rate, in the units a caller reads back.
            EXPECT_NEAR(double(range.minFrameDuration.value) / range.minFrameDuration.timescale,
                        1.0 / range.maxFrameRate, 1e-6);
            // The longest duration pairs with the lowest rate. A range of 15 to 30 fps, for
            // example, has a minimum duration of 1/30 s and a maximum of 1/15 s.
            EXPECT_NEAR(double(range.maxFrameDuration.value) / range.maxFrameDuration.timescale,
                        1.0 / range.minFrameRate, 1e-6);
            // Finds the range declared as 29.97 itself: 30000/1001 is about 29.97003, which is
            // 3e-5 away and outside the 1e-9 tolerance. Its duration must still be the exact
            // fraction 1001/30000, and that lies within the 1e-6 allowed above, being only about
            // 3e-8 s from 1/29.97.
            if (std::fabs(range.maxFrameRate - 29.97) < 1e-9) {
                saw2997 = true;
                EXPECT_EQ(range.minFrameDuration.value, 1001);
                EXPECT_EQ(range.minFrameDuration.timescale, 30000);
            }
            // A fixed rate is a range whose two ends are equal. Once one has been seen the flag
            // stays true for the rest of the loop.
            sawSingleRate = sawSingleRate || range.minFrameRate == range.maxFrameRate;
        }
    }
    EXPECT_EQ(layouts, (std::set<std::uint32_t>{V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_NV12,
                                                V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_BGR32}));
    EXPECT_EQ(sizes, (std::set<std::pair<int, int>>{{640, 480}, {1280, 720}, {1920, 1080}}));
    EXPECT_EQ(withoutRates, 1);
    EXPECT_TRUE(saw2997);
    EXPECT_TRUE(sawSingleRate);
    EXPECT_EQ(formats, synthetic::defaultFormats());
}

// Two cameras share the name "Cam" and differ in their IDs, so the test shows that lookup, refusal
// and removal go by the ID alone. The default camera stays first, and the added ones follow in the
// order of their addDevice calls.
TEST_F(SyntheticCameraFormats, AddedDevicesFollowInOrderWithTheirOwnFormats)
{
    // Two formats a listing might be tempted to leave out: one without any frame rates, and one
    // whose layout has no known subtype. Both must come back from formats() in the order given.
    auto const noRates = synthetic::makeFormat(V4L2_PIX_FMT_NV12, 1280, 720, {});
    auto const unknown = synthetic::makeFormat(V4L2_PIX_FMT_H264, 1920, 1080, {{1, 30}});
    ASSERT_TRUE(synthetic::addDevice("Cam", "cam-1", {noRates, unknown}));
    ASSERT_TRUE(synthetic::addDevice("Cam", "cam-2", {}));
    EXPECT_FALSE(synthetic::addDevice("Other", "cam-1", {})) << "an ID names one device";

    auto const devices = capture::videoDevices();
    std::vector<std::string> ids;
    for (auto const& device : devices) {
        // Cameras attached to the machine carry a path and are left out, which is what allows an
        // exact comparison of the IDs on any machine.
        if (device->devicePath().empty()) {
            ids.push_back(device->uniqueID());
        }
    }
    EXPECT_EQ(ids, (std::vector<std::string>{synthetic::defaultDeviceUniqueID, "cam-1", "cam-2"}));

    auto first = deviceWithID("cam-1");
    ASSERT_TRUE(first);
    // Still "Cam", not "Other": the refused addDevice call left the first device of that ID as it
    // was.
    EXPECT_EQ(first->localizedName(), "Cam");
    auto const formats = first->formats();
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_TRUE(formats[0].videoSupportedFrameRateRanges.empty());
    EXPECT_EQ(formats[1].mediaSubtype, capture::unknownSubtype);
    EXPECT_EQ(formats[1].formatName, "H264");
    EXPECT_TRUE(deviceWithID("cam-2")->formats().empty());
    // An empty device has a default active format rather than none at all.
    EXPECT_EQ(deviceWithID("cam-2")->activeFormat().width, 0);

    // The same camera is the same object in every listing.
    EXPECT_EQ(deviceWithID("cam-1"), first);

    // The object held in first outlives the removal and reports itself disconnected, while a new
    // lookup finds nothing. Removing the same ID a second time returns false.
    EXPECT_TRUE(synthetic::removeDevice("cam-1"));
    EXPECT_FALSE(deviceWithID("cam-1"));
    EXPECT_FALSE(first->isConnected());
    EXPECT_FALSE(synthetic::removeDevice("cam-1"));
}

using SyntheticCameraConfiguration = SyntheticCameraTest;

TEST_F(SyntheticCameraConfiguration, FormatAndFrameDurationChangeOnlyUnderTheLock)
{
    auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
    ASSERT_TRUE(device);
    auto const formats = device->formats();
    EXPECT_EQ(device->activeFormat(), formats.front()) << "the first format until one is set";

    // Without the lock both setters return false. The format is read back afterwards because the
    // return value alone would not show that the state was left untouched.
    EXPECT_FALSE(device->setActiveFormat(formats[4]));
    EXPECT_FALSE(device->setActiveVideoMinFrameDuration(media::MediaTime::make(1, 15)));
    EXPECT_EQ(device->activeFormat(), formats.front());

    capture::Error error;
    ASSERT_TRUE(device->lockForConfiguration(&error)) << error.description;
    EXPECT_TRUE(device->isLockedForConfiguration());
    EXPECT_TRUE(device->setActiveFormat(formats[4]));
    EXPECT_TRUE(device->setActiveVideoMinFrameDuration(media::MediaTime::make(1, 15)));
    // Durations run opposite to rates: the minimum of 1/15 s caps the rate at 15 fps, and the
    // maximum of 1 s sets the floor at 1 fps.
    EXPECT_TRUE(device->setActiveVideoMaxFrameDuration(media::MediaTime::make(1, 1)));
    // A format the device does not offer is refused.
    auto madeUp = formats[4];
    // Width is the one field changed, so layout, name and rates still match an offered format. The
    // lock is still held as well, so the refusal can only be about the format.
    madeUp.width = 333;
    EXPECT_FALSE(device->setActiveFormat(madeUp));
    device->unlockForConfiguration();
    EXPECT_FALSE(device->isLockedForConfiguration());

    // Read after the unlock: what was set under the lock stays in force once it is released.
    EXPECT_EQ(device->activeFormat(), formats[4]);
    EXPECT_EQ(device->activeVideoMinFrameDuration().timescale, 15);
    EXPECT_EQ(device->activeVideoMaxFrameDuration().timescale, 1);

    // Another format brings the device's default rate back: durations chosen for one format are not another's.
    ASSERT_TRUE(device->lockForConfiguration(&error));
    ASSERT_TRUE(device->setActiveFormat(formats[5]));
    device->unlockForConfiguration();
    // An invalid duration is how "none chosen" reads back, as opposed to a leftover 1/15 s from
    // the previous format.
    EXPECT_FALSE(device->activeVideoMinFrameDuration().isValid());
    EXPECT_FALSE(device->activeVideoMaxFrameDuration().isValid());
}

// Goes through three kinds of failure in turn: a refused lock, a failed open and a missing device.
// The first two are undone before the next step; the unplugging comes last because the default
// device is gone from then on.
TEST_F(SyntheticCameraConfiguration, RefusedLockAndFailedOpenReportTheirCodes)
{
    auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
    ASSERT_TRUE(device);

    ASSERT_TRUE(synthetic::setRefuseLock(synthetic::defaultDeviceUniqueID, true));
    capture::Error error;
    EXPECT_FALSE(device->lockForConfiguration(&error));
    EXPECT_EQ(error.code, capture::error::deviceInUse);
    EXPECT_FALSE(error.description.empty());
    EXPECT_FALSE(device->isLockedForConfiguration());
    ASSERT_TRUE(synthetic::setRefuseLock(synthetic::defaultDeviceUniqueID, false));
    // Locking works again as soon as the refusal is lifted, so one failed attempt leaves nothing
    // behind on the device.
    EXPECT_TRUE(device->lockForConfiguration(&error));
    device->unlockForConfiguration();

    for (int code : {capture::error::deviceInUse, capture::error::notAuthorized, capture::error::unknown}) {
        ASSERT_TRUE(synthetic::setOpenFailure(synthetic::defaultDeviceUniqueID, code));
        // Cleared on every pass, so that a code left from the pass before cannot satisfy the
        // comparison below.
        error = {};
        EXPECT_FALSE(capture::DeviceInput::create(device, &error));
        EXPECT_EQ(error.code, code);
        EXPECT_FALSE(device->lockForConfiguration(&error)) << "the lock opens the device too";
    }
    // An empty optional takes the failure away again. The create call that follows shows that none
    // of the three injected codes stuck to the device.
    ASSERT_TRUE(synthetic::setOpenFailure(synthetic::defaultDeviceUniqueID, std::nullopt));
    EXPECT_TRUE(capture::DeviceInput::create(device, &error));

    // A device that is gone answers "not connected" to everything.
    ASSERT_TRUE(synthetic::unplug(synthetic::defaultDeviceUniqueID));
    EXPECT_FALSE(deviceWithID(synthetic::defaultDeviceUniqueID));
    error = {};
    EXPECT_FALSE(capture::DeviceInput::create(device, &error));
    EXPECT_EQ(error.code, capture::error::deviceNotConnected);
    EXPECT_FALSE(device->lockForConfiguration(&error));
    EXPECT_EQ(error.code, capture::error::deviceNotConnected);
    // A null device gives a null input. The error code is not checked for this case.
    EXPECT_FALSE(capture::DeviceInput::create(nullptr, &error));
    EXPECT_FALSE(synthetic::stall(synthetic::defaultDeviceUniqueID)) << "commands need a present device";
}

using CameraAuthorization = SyntheticCameraTest;

TEST_F(CameraAuthorization, StatusAndRequestAnswers)
{
    // Each row gives a status, what a permission prompt would answer, and the answer expected. The
    // prompt's answer counts only while the status is NotDetermined: Denied with grantOnRequest
    // true still yields false, and Authorized with it false still yields true.
    struct Case
    {
        capture::AuthorizationStatus status;
        bool grantOnRequest;
        bool answer;
    };
    Case const cases[] = {
        {capture::AuthorizationStatus::Authorized, false, true},
        {capture::AuthorizationStatus::Denied, true, false},
        {capture::AuthorizationStatus::Restricted, true, false},
        {capture::AuthorizationStatus::NotDetermined, true, true},
        {capture::AuthorizationStatus::NotDetermined, false, false},
    };
    for (auto const& c : cases) {
        synthetic::setAuthorization(c.status, c.grantOnRequest);
        EXPECT_EQ(capture::authorizationStatus(), c.status);
        // A promise can be fulfilled once, so every row gets its own. The callback passes on the
        // thread it ran on together with the answer, for the check that it did not run inside
        // requestAccess().
        std::promise<std::pair<bool, std::thread::id>> answered;
        auto answer = answered.get_future();
        capture::requestAccess([&answered](bool granted) {
            answered.set_value({granted, std::this_thread::get_id()});
        });
        ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
        auto const result = answer.get();
        EXPECT_EQ(result.first, c.answer) << int(c.status);
        EXPECT_NE(result.second, std::this_thread::get_id()) << "the answer never comes inside the call";
    }
    // Pins the numbers behind the enumerators, so reordering the enum fails here even though the
    // comparisons by name above would still pass.
    EXPECT_EQ(int(capture::AuthorizationStatus::NotDetermined), 0);
    EXPECT_EQ(int(capture::AuthorizationStatus::Restricted), 1);
    EXPECT_EQ(int(capture::AuthorizationStatus::Denied), 2);
    EXPECT_EQ(int(capture::AuthorizationStatus::Authorized), 3);

    synthetic::reset();
    // Without synthetic orders the answer comes from the device nodes; with none at all, access is granted.
    if (!machineHasVideoNodes()) {
        EXPECT_EQ(capture::authorizationStatus(), capture::AuthorizationStatus::Authorized);
    }
}

TEST(V4l2CameraFormats, ListsWhatTheDriverOffers)
{
    if (!machineHasVideoNodes()) {
        GTEST_SKIP() << "This machine has no /dev/video* device; the V4L2 listing needs a real camera";
    }
    auto const devices = v4l2DevicesNow();
    if (devices.empty()) {
        GTEST_SKIP() << "No /dev/video* node here captures video";
    }
    // Ordered by node number, each with a name and an ID.
    int previous = -1;
    for (auto const& device : devices) {
        auto const path = device->devicePath();
        // Cuts off the ten characters of "/dev/video" and reads the rest as a number, so
        // "/dev/video12" gives 12. Comparing numbers matters: as text, "video10" would sort before
        // "video2".
        int const number = std::stoi(path.substr(std::string("/dev/video").size()));
        EXPECT_GT(number, previous);
        previous = number;
        EXPECT_FALSE(device->uniqueID().empty());
        EXPECT_FALSE(device->localizedName().empty());
    }
    auto const& device = devices.front();
    auto const formats = device->formats();
    if (formats.empty()) {
        GTEST_SKIP() << device->devicePath() << " cannot be opened here (permission?)";
    }

    // Uses v4l2-ctl as a second, independent reader of the same node. The blocking waitFor calls
    // let QProcess work here without a running event loop.
    QProcess program;
    program.start("v4l2-ctl", {"-d", QString::fromStdString(device->devicePath()), "--list-formats-ext"});
    if (!program.waitForStarted(5000)) {
        GTEST_SKIP() << "v4l2-ctl is not installed; the listing is checked against the driver only";
    }
    ASSERT_TRUE(program.waitForFinished(20000));
    QString const listing = QString::fromLocal8Bit(program.readAllStandardOutput());
    // Every format v4l2-ctl lists ("'YUYV'" then "Size: Discrete 640x480") is one of ours.
    QRegularExpression const fourcc("'(\\S{4})'");
    QRegularExpression const size("Size: \\w+ (\\d+)x(\\d+)");
    QString current;
    int checked = 0;
    for (auto const& line : listing.split('\n')) {
        auto const fourccMatch = fourcc.match(line);
        // A format header looks like "[0]: 'YUYV' (YUYV 4:2:2)", so both the quoted code and the
        // bracket are required. The sizes on the following lines belong to it until the next
        // header.
        if (fourccMatch.hasMatch() && line.contains('[')) {
            current = fourccMatch.captured(1);
            continue;
        }
        auto const sizeMatch = size.match(line);
        if (sizeMatch.hasMatch() && !current.isEmpty()) {
            int const w = sizeMatch.captured(1).toInt();
            int const h = sizeMatch.captured(2).toInt();
            bool found = false;
            for (auto const& format : formats) {
                // The check runs one way: whatever v4l2-ctl lists must be among our formats, but
                // an extra format of ours is not reported.
                found = found || (QString::fromStdString(capture::v4l2FormatName(format.nativeFormat)) == current &&
                                  format.width == w && format.height == h);
            }
            EXPECT_TRUE(found) << current.toStdString() << " " << w << "x" << h;
            ++checked;
        }
    }
    // Without this, output in which no size line was recognised would pass with nothing compared.
    EXPECT_GT(checked, 0);
}

TEST(V4l2CameraCapture, StreamsFramesFromTheFirstCamera)
{
    if (!machineHasVideoNodes()) {
        GTEST_SKIP() << "This machine has no /dev/video* device; V4L2 streaming needs a real camera";
    }
    auto const devices = v4l2DevicesNow();
    if (devices.empty() || devices.front()->formats().empty()) {
        GTEST_SKIP() << "No /dev/video* node here captures video or can be opened";
    }
    auto const& device = devices.front();
    // Stays default-constructed when no format has a known subtype. The check after the loop
    // relies on the default subtype being unknownSubtype.
    capture::DeviceFormat chosen;
    for (auto const& format : device->formats()) {
        if (format.mediaSubtype != capture::unknownSubtype) {
            chosen = format;
            break;
        }
    }
    if (chosen.mediaSubtype == capture::unknownSubtype) {
        GTEST_SKIP() << device->devicePath() << " offers no layout the layer reads";
    }
    capture::Error error;
    auto input = capture::DeviceInput::create(device, &error);
    // A camera in use elsewhere says something about the machine, not about this code, so it skips
    // the test. Any other failure to open goes on to the assertion and fails it.
    if (!input && error.code == capture::error::deviceInUse) {
        GTEST_SKIP() << device->devicePath() << " is used by another program";
    }
    ASSERT_TRUE(input) << error.description;
    ASSERT_TRUE(device->lockForConfiguration(&error)) << error.description;
    ASSERT_TRUE(device->setActiveFormat(chosen));
    device->unlockForConfiguration();

    // Declared before the output and the session, which are given callbacks obtained from it, so
    // it is destroyed after both.
    FrameSink sink(2);
    auto output = std::make_shared<capture::VideoDataOutput>();
    output->setSampleCallback(sink.callback());
    output->setVideoSettings({media::pixel_format::BGRA, 320, 240});
    capture::CaptureSession session;
    session.setRuntimeErrorCallback(sink.errorCallback());
    ASSERT_TRUE(session.addInput(input));
    ASSERT_TRUE(session.addOutput(output));
    session.startRunning();
    // The result is kept instead of asserted at once, so the session is stopped first and a
    // runtime error is reported with its description before a bare timeout.
    bool const flowed = sink.waitForFrames(5, 20s);
    session.stopRunning();
    ASSERT_TRUE(sink.errors().empty()) << sink.errors().front().description;
    ASSERT_TRUE(flowed);
    auto const frames = sink.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().sample->formatDescription().mediaSubtype, media::pixel_format::BGRA);
    EXPECT_EQ(frames.back().sample->formatDescription().width, 320);
}
