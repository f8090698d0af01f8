/*
 * Builds sources in memory, lets SourceResolver rewrite placeholder names in place, then asks
 * SourceValidator whether the result can be used on this machine. The machine is faked where
 * possible: synthetic cameras listed by the explorer, windows and monitors made on an X server, a
 * temporary folder, and the IP camera list in the global settings. Several tests change that
 * surrounding state between two checks with the same validator, so an answer remembered from an
 * earlier call would fail them. The explorer, the synthetic devices and the settings are shared by
 * the process, so a test that changes them has to put them back before the next one runs.
 */
#include "libcore/data/import/source_checks.h"

#include "libcore/media/camera/explorer.h"
#include "libcore/misc/machine_info.h"
#include "libcore/misc/window/window_info.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <string>

VZ_USE_TEST_MAIN(gui_application);

namespace source_checks_test {

namespace info = core::video::source::info;
namespace synthetic = platform::capture::synthetic;
using core::data::SourceResolver;
using core::data::SourceValidator;
using core::info::SourceInfo;

// Wraps a new T, built from the given arguments, in an otherwise default SourceInfo. T must derive
// from info::Info, and the shared pointer takes ownership. For example,
// source<info::CameraInfo>(QString("Side Cam")) gives a source whose info->name() is "Side Cam".
template <typename T, typename... Args> SourceInfo source(Args&&... args)
{
    SourceInfo result;
    result.info = QSharedPointer<info::Info>(new T(std::forward<Args>(args)...));
    return result;
}

// The cameras of a test: synthetic devices of the given names, and the explorer that lists them.
class SourceCheckCameras : public ::testing::Test
{
protected:
    // The default synthetic device is removed after the reset, so a test starts with an empty
    // camera list and the first addCamera call supplies the first camera. The explorer is
    // initialized last, when the device set is already settled.
    void SetUp() override
    {
        synthetic::setEnabled(true);
        synthetic::reset();
        synthetic::removeDevice(synthetic::defaultDeviceUniqueID);
        core::media::camera::Explorer::initialize();
    }
    // Undoes SetUp in reverse, ending the explorer before its devices go.
    // NoCamerasWithoutTheExplorer asserts that no explorer is left, so it depends on this when the
    // tests share a process.
    void TearDown() override
    {
        core::media::camera::Explorer::deinitialize();
        synthetic::reset();
        synthetic::setEnabled(false);
    }
    // The unique ID is the name with "id-" in front, so "Front Cam" is removed later as "id-Front
    // Cam". A failed ASSERT_TRUE here returns only from this helper; the calling test goes on.
    void addCamera(std::string const& name)
    {
        ASSERT_TRUE(synthetic::addDevice(name, "id-" + name, {synthetic::defaultFormats().front()}));
    }
};

TEST_F(SourceCheckCameras, DefaultCameraResolvesToTheFirstCamera)
{
    addCamera("Front Cam");
    addCamera("Side Cam");
    // The resolver is expected to pick the first entry, so the order of the list is pinned before
    // anything is resolved.
    ASSERT_EQ(core::media::camera::Explorer::instance()->cameraNames(), (QStringList{"Front Cam", "Side Cam"}));

    core::info::PresetInfo preset;
    preset.layers.resize(2);
    for (char const* placeholder : {"Default Camera", "default camera", "DEFAULT CAMERA"})
        preset.layers[0].sources.push_back(source<info::CameraInfo>(QString(placeholder)));
    preset.layers[1].sources.push_back(source<info::CameraInfo>(QString("Side Cam")));
    preset.layers[1].sources.push_back(source<info::CameraInfo>(QString("side cam")));
    // The trailing space makes this an ordinary name rather than the placeholder: the match
    // ignores case but does not trim. It therefore stays as it is and fails validation, as no
    // camera has that name.
    preset.layers[1].sources.push_back(source<info::CameraInfo>(QString("Default Camera ")));
    preset.layers[1].sources.push_back(SourceInfo{});

    SourceResolver().resolvePreset(preset);
    SourceValidator const validator;
    for (auto const& s : preset.layers[0].sources) {
        EXPECT_EQ(s.info->name(), "Front Cam");
        EXPECT_TRUE(validator.isSourceValid(s));
    }
    auto const& others = preset.layers[1].sources;
    EXPECT_EQ(others[0].info->name(), "Side Cam");
    EXPECT_TRUE(validator.isSourceValid(others[0]));
    // A name that differs from a present camera only in case is another camera, which is not here.
    EXPECT_EQ(others[1].info->name(), "side cam");
    EXPECT_FALSE(validator.isSourceValid(others[1]));
    EXPECT_EQ(others[2].info->name(), "Default Camera ");
    EXPECT_FALSE(validator.isSourceValid(others[2]));
    // A default-built SourceInfo, with no camera set on it, passes both resolver and validator and
    // counts as valid.
    EXPECT_TRUE(validator.isSourceValid(others[3]));
}

TEST_F(SourceCheckCameras, DefaultCameraStaysWithoutCameras)
{
    ASSERT_TRUE(core::media::camera::Explorer::instance()->cameraNames().isEmpty());
    SourceInfo camera = source<info::CameraInfo>(QString("Default Camera"));
    SourceResolver().resolveSource(camera);
    // With nothing to substitute the placeholder is kept, not cleared, and is then judged as a
    // plain camera name that the empty list lacks.
    EXPECT_EQ(camera.info->name(), "Default Camera");
    EXPECT_FALSE(SourceValidator().isSourceValid(camera));

    // A camera that goes away is no longer valid: the list is asked anew.
    addCamera("Front Cam");
    SourceInfo front = source<info::CameraInfo>(QString("Front Cam"));
    EXPECT_TRUE(SourceValidator().isSourceValid(front));
    ASSERT_TRUE(synthetic::removeDevice("id-Front Cam"));
    EXPECT_FALSE(SourceValidator().isSourceValid(front));
}

// Gives each test its own connection to an X server, through which it creates the windows and
// monitors that the checks then look for.
class SourceCheckDisplays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_FAIL is a fatal failure, and after one in SetUp googletest skips the test body, so
        // the tests never use a connection that did not open.
        if (!x.ok())
            GTEST_FAIL() << "no X server at DISPLAY";
    }


    // A window with a title and an owner, as the window list offers them.
    xcb_window_t applicationWindow(std::string const& title)
    {
        xcb_window_t const w = x.createWindow(10, 10, 80, 60, 0x335577);
        x.setText(w, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"), title);
        x.setText(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
        // WM_CLASS holds two strings, instance and class, each ended by a null byte: "inst", 0,
        // "SourceCheck", 0, which makes 17 bytes. The inner null is added as a std::string of
        // length one because a null inside a literal would cut the text off there.
        x.setText(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, "inst" + std::string(1, '\0') + "SourceCheck" + '\0');
        // XCB buffers requests, so the window and its properties must reach the server before
        // other code lists the windows.
        x.sync();
        return w;
    }

    test_x11::Display x;
};

TEST_F(SourceCheckDisplays, MonitorPlaceholdersFollowTheDisplays)
{
    auto const displays = core::misc::monitor::enumerate();
    // The expectations below hold only for a server that starts with exactly one display, so the
    // test stops here otherwise.
    ASSERT_EQ(displays.size(), 1u);
    QString const first = displays[0].name;

    core::info::ProjectInfo project;
    // Presets are looked up by number, and -1 is a key like 3 here: resolveProject has to reach
    // the sources under both.
    project.presets[3].layers.resize(1);
    project.presets[-1].layers.resize(1);
    auto& global = project.presets[-1].layers[0].sources;
    global.push_back(source<info::ScreenInfo>(QString("Primary Monitor")));
    global.push_back(source<info::ScreenInfo>(QString("secondary MONITOR")));
    project.presets[3].layers[0].sources.push_back(source<info::ScreenInfo>(QString("PRIMARY monitor")));
    // The added "x" makes the name differ from the display's in more than case, so it can match
    // neither the display nor a placeholder.
    project.presets[3].layers[0].sources.push_back(source<info::ScreenInfo>(first.toLower() + "x"));

    SourceResolver().resolveProject(project);
    SourceValidator const validator;
    auto const* primary = qobject_cast<info::ScreenInfo const*>(global[0].info.data());
    EXPECT_EQ(primary->monitor(), first);
    EXPECT_EQ(primary->name(), first);
    EXPECT_TRUE(validator.isSourceValid(global[0]));
    // One display: the second placeholder stays, and is no display of this machine.
    EXPECT_EQ(qobject_cast<info::ScreenInfo const*>(global[1].info.data())->monitor(), "secondary MONITOR");
    EXPECT_FALSE(validator.isSourceValid(global[1]));
    auto const& later = project.presets[3].layers[0].sources;
    EXPECT_EQ(qobject_cast<info::ScreenInfo const*>(later[0].info.data())->monitor(), first);
    EXPECT_TRUE(validator.isSourceValid(later[0]));
    EXPECT_FALSE(validator.isSourceValid(later[1]));

    // With a second display the placeholder takes it, in the order the displays are listed.
    ASSERT_TRUE(x.setMonitor("VZ-SECOND", 640, 0, 320, 240));
    x.sync();
    auto const two = core::misc::monitor::enumerate();
    ASSERT_EQ(two.size(), 2u);
    SourceInfo second = source<info::ScreenInfo>(QString("Secondary Monitor"));
    SourceResolver().resolveSource(second);
    EXPECT_EQ(qobject_cast<info::ScreenInfo const*>(second.info.data())->monitor(), two[1].name);
    // The validator was built while there was one display, so it has to read the displays at the
    // time of the call.
    EXPECT_TRUE(validator.isSourceValid(second));
    SourceInfo primaryAgain = source<info::ScreenInfo>(QString("Primary Monitor"));
    SourceResolver().resolveSource(primaryAgain);
    EXPECT_EQ(qobject_cast<info::ScreenInfo const*>(primaryAgain.info.data())->monitor(), two[0].name);
    // A display that is gone leaves its sources invalid.
    SourceInfo const added = source<info::ScreenInfo>(QString("VZ-SECOND"));
    EXPECT_TRUE(validator.isSourceValid(added));
    EXPECT_TRUE(x.removeMonitor("VZ-SECOND"));
    x.sync();
    EXPECT_FALSE(validator.isSourceValid(added));
    // One of these two sources names the display just removed, whichever place it had in the list,
    // so they cannot both be valid. Asking for the pair avoids relying on that place.
    EXPECT_FALSE(validator.isSourceValid(primaryAgain) && validator.isSourceValid(second));
}

TEST_F(SourceCheckDisplays, ApplicationSourceLivesWithItsWindow)
{
    xcb_window_t const window = applicationWindow("Slides");
    SourceInfo application = source<info::ApplicationInfo>(std::uint64_t(window), false, QString("Slides"));
    SourceValidator const validator;
    EXPECT_TRUE(validator.isSourceValid(application));

    // The same application started anew has another window number: the stored one names no window.
    x.destroy(window);
    x.sync();
    xcb_window_t const reopened = applicationWindow("Slides");
    // Fatal on purpose: if the server handed out the old number again, the stored source would
    // name a live window and the next check would mean nothing.
    ASSERT_NE(reopened, window);
    EXPECT_FALSE(validator.isSourceValid(application));
    // No title is passed here, so the window number alone is enough for a valid source.
    EXPECT_TRUE(validator.isSourceValid(source<info::ApplicationInfo>(std::uint64_t(reopened), false)));
    // Zero is never the number of an X window, so a source that carries it is invalid even while a
    // matching application is open.
    EXPECT_FALSE(validator.isSourceValid(source<info::ApplicationInfo>(std::uint64_t(0), false)));
    x.destroy(reopened);
}

TEST(SourceCheckFiles, FilesGoThroughTheChecker)
{
    test_support::TempFolder folder;
    QString const present = QString::fromStdString(folder.str()) + "/present.png";
    QString const packed = QString::fromStdString(folder.str()) + "/packed.mov";
    {
        QFile file(present);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Kinds and file types are mixed on purpose: the movie source on present.png is valid although
    // the file holds just "x". Only the path counts, so with the default checker the two sources
    // on the present file pass and the four on packed.mov, which is never created, fail.
    std::vector<std::pair<SourceInfo, QString>> const sources{
        {source<info::ImageInfo>(present), present}, {source<info::ImageInfo>(packed), packed},
        {source<info::MovieInfo>(packed), packed},   {source<info::PresentationInfo>(packed), packed},
        {source<info::PdfInfo>(packed), packed},     {source<info::MovieInfo>(present), present},
    };

    SourceValidator validator;
    for (auto const& [s, path] : sources)
        EXPECT_EQ(validator.isSourceValid(s), path == present) << path.toStdString();

    // The package import's checker: packed files count as well, whether they exist here or not.
    validator.setFileChecker([&](QString const& path) { return path == packed || QFile::exists(path); });
    for (auto const& [s, path] : sources)
        EXPECT_TRUE(validator.isSourceValid(s)) << path.toStdString();
    // An empty function is ignored instead of bringing back the default check; with the default,
    // the packed.mov sources would turn invalid again.
    validator.setFileChecker({});
    for (auto const& [s, path] : sources)
        EXPECT_TRUE(validator.isSourceValid(s)) << "kept after an empty checker: " << path.toStdString();

    // present.png still exists on disk, yet its source is refused: a checker that is set decides
    // alone, with no second look at the disk.
    validator.setFileChecker([](QString const&) { return false; });
    EXPECT_FALSE(validator.isSourceValid(sources[0].first));
}

TEST(SourceCheckOthers, KindsThatNeedNothingOfTheMachineAreValid)
{
    SourceValidator validator;
    // Refusing every path shows that none of the sources below is sent through the file checker,
    // since one refusal would make it invalid.
    validator.setFileChecker([](QString const&) { return false; });
    SourceResolver const resolver;
    std::vector<SourceInfo> sources{
        SourceInfo{},
        source<info::BlankInfo>(),
        source<info::NDISourceInfo>(QString("NOBODY (Nowhere)")),
        source<info::YoutubeInfo>(QString("https://127.0.0.1:1/watch?v=none"), QString("Gone"),
                                  info::YoutubeInfo::Quality{}),
    };
    for (auto& s : sources) {
        resolver.resolveSource(s);
        EXPECT_TRUE(validator.isSourceValid(s));
    }
}

// A part of the program without the camera explorer has no camera to offer.
TEST(SourceCheckOthers, NoCamerasWithoutTheExplorer)
{
    ASSERT_FALSE(core::media::camera::Explorer::isInitialized());
    SourceInfo camera = source<info::CameraInfo>(QString("Default Camera"));
    SourceResolver().resolveSource(camera);
    EXPECT_EQ(camera.info->name(), "Default Camera");
    EXPECT_FALSE(SourceValidator().isSourceValid(camera));
}

// IP cameras are found by their stored name, or come with the package, which the import then stores.
TEST(SourceCheckIpCameras, StoredOrCarriedCameras)
{
    core::settings::IPCamera* const cameras = core::settings::globalSettings()->ipcamera();
    // Replaces the whole list in the global settings, so "Door" is the one stored camera from here
    // on.
    cameras->setCameras(
        {core::settings::IPCameraDescriptor("Door", "rtsp://127.0.0.1:1/door", 1000, {}, {}, false,
                                            core::settings::IPCameraDescriptor::defaultCroppedRect(), false)});
    SourceValidator const validator;
    EXPECT_TRUE(validator.isSourceValid(source<info::IPCameraInfo>(QString("Door"))));
    SourceInfo other = source<info::IPCameraInfo>(QString("door"));
    EXPECT_FALSE(validator.isSourceValid(other));
    // The name "door" is still not in the settings, as the lookup minds case; the descriptor
    // carried by the source itself is what makes it valid.
    other.ipCamera =
        core::settings::IPCameraDescriptor("door", "rtsp://127.0.0.1:1/other", 1000, {}, {}, false,
                                           core::settings::IPCameraDescriptor::defaultCroppedRect(), false);
    EXPECT_TRUE(validator.isSourceValid(other));
    // The same validator now has to refuse "Door", so the settings are read at each check.
    // Emptying the list also keeps this camera from reaching later tests.
    cameras->setCameras({});
    EXPECT_FALSE(validator.isSourceValid(source<info::IPCameraInfo>(QString("Door"))));
}

} // namespace source_checks_test
