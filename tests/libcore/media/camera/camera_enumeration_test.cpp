/*
 * Feeds lists of synthetic cameras into the capture layer and checks the names the camera list
 * offers for them, then follows names back to devices. Devices go in with a name and a unique ID;
 * enumerateCameras() turns them into display names, and deviceByName() resolves such a name to a
 * device, which is told apart by its ID. The synthetic device list is state that outlives a single
 * case, so it is emptied before each case is filled. The fixed ID of the legacy virtual camera and
 * the mapping from capture error codes to media errors are checked as well.
 */
#include "libcore/media/camera/camera_enumeration.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/feature_video_device.h"
#include "libcore/media/camera/device_unique_id.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/libcore/media/camera/camera_session_fixture.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <string>
#include <utility>
#include <vector>

using core::media::camera::deviceByName;
using core::media::camera::deviceName;
using core::media::camera::enumerateCameras;
namespace synthetic = platform::capture::synthetic;

namespace {

// One device to add. Names may repeat within a list, so the ID is what shows which device a lookup
// reached.
struct Listed
{
    std::string name;
    std::string uniqueID;
};

std::string extensionName()
{
    return core::feature::manager()->videoDevice()->cameraExtensionDeviceFriendlyName();
}

// The ID of the device a name leads to, empty for none.
std::string idByName(QString const& name)
{
    // The lookup gives null when no device fits. Turning that into an empty string lets the table
    // hold hits and misses in one column.
    std::shared_ptr<platform::capture::Device> const device = deviceByName(name);
    return device ? device->uniqueID() : std::string();
}

} // namespace

TEST(CameraEnumerationTest, LegacyVirtualCameraID)
{
    // The leading spaces belong to the expected ID, so trimming or changing the padding fails
    // here.
    EXPECT_EQ(core::video::driver::deviceUniqueID(), QString("      0x767a636d-SampleVideo"));
}

// The names the camera list offers and the devices they lead back to, over device lists of the test's own (listed
// after any real camera of the machine, which the expectations take as they find them).
TEST(CameraEnumerationTest, NamesAndLookups)
{
    // Upper-cased on purpose: the ID checked above has lower-case letters, so the case that leaves
    // virtual cameras out also shows that this spelling is recognised.
    std::string const legacyID = core::video::driver::deviceUniqueID().toUpper().toStdString();
    struct Lookup
    {
        QString name;
        std::string uniqueID; // empty: none
    };
    struct Case
    {
        char const* what;
        // The order counts: the second and third device of one name get "(2)" and "(3)" in the
        // order they are added.
        std::vector<Listed> devices;
        QStringList listed;
        // A number that fits no device leads to the last one of that name: with three devices "USB
        // Camera (5)" gives usb-3, and so do 0 and a number too large for an integer. Devices are
        // taken in list order, so with Cam, Cam and "Cam (2)" the name "Cam (2)" reaches cam-2
        // before the device really called that.
        std::vector<Lookup> lookups;
    } const cases[] = {
        {"three of one name",
         {{"USB Camera", "usb-1"}, {"USB Camera", "usb-2"}, {"USB Camera", "usb-3"}},
         {"USB Camera", "USB Camera (2)", "USB Camera (3)"},
         {{"USB Camera", "usb-1"},
          {"USB Camera (2)", "usb-2"},
          {"USB Camera (3)", "usb-3"},
          {"USB Camera (5)", "usb-3"},
          {"USB Camera (0)", "usb-3"},
          {"USB Camera (99999999999999999999)", "usb-3"},
          {"USB Camera(2)", ""},
          {"Other (2)", ""}}},
        {"a name of its own that ends in a number",
         {{"Cam (2)", "cam-own"}, {"Cam", "cam-1"}},
         {"Cam (2)", "Cam"},
         {{"Cam (2)", "cam-own"}, {"Cam", "cam-1"}}},
        {"an earlier device of the base name reaching the count first",
         {{"Cam", "cam-1"}, {"Cam", "cam-2"}, {"Cam (2)", "cam-own"}},
         {"Cam", "Cam (2)", "Cam (2)"},
         {{"Cam (2)", "cam-2"}, {"Cam (3)", "cam-2"}}},
        {"the own virtual cameras are left out, but still found by their names",
         {{"Old Virtual Camera", legacyID}, {"USB Camera", "usb-1"}, {extensionName(), "extension-1"}},
         {"USB Camera"},
         {{"Old Virtual Camera", legacyID}, {QString::fromStdString(extensionName()), "extension-1"}}},
        {"the extension's name is compared exactly",
         {{QString::fromStdString(extensionName()).toLower().toStdString(), "not-ours"}},
         {QString::fromStdString(extensionName()).toLower()},
         {}},
        {"no cameras", {}, {}, {{"USB Camera", ""}, {"", ""}, {"USB Camera (2)", ""}}},
        {"names differing in case are different cameras",
         {{"usb camera", "lower"}, {"USB Camera", "upper"}},
         {"usb camera", "USB Camera"},
         {{"usb camera", "lower"}, {"USB Camera", "upper"}, {"Usb Camera", ""}}},
        {"a line break inside the name",
         {{"Two\nLines", "lines-1"}, {"Two\nLines", "lines-2"}},
         {"Two\nLines", "Two\nLines (2)"},
         {{"Two\nLines (2)", "lines-2"}}},
    };

    camera_test::SyntheticCameras cameras;
    // Taken while no synthetic device is listed, so it holds just the machine's own cameras and
    // can be put in front of each expected list.
    QStringList const machine = enumerateCameras();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        synthetic::reset();
        // The default camera is taken off after each reset, as the fixture does, or it would show
        // up among the names.
        synthetic::removeDevice(synthetic::defaultDeviceUniqueID);
        for (Listed const& device : c.devices) {
            ASSERT_TRUE(synthetic::addDevice(device.name, device.uniqueID,
                                             {synthetic::makeFormat(V4L2_PIX_FMT_YUYV, 320, 240, {{1, 30}})}));
        }
        EXPECT_EQ(enumerateCameras(), machine + c.listed);
        for (Lookup const& lookup : c.lookups)
            EXPECT_EQ(idByName(lookup.name), lookup.uniqueID) << lookup.name.toStdString();
    }
}

TEST(CameraEnumerationTest, NamesAndErrors)
{
    EXPECT_EQ(deviceName(nullptr), QString());
    camera_test::SyntheticCameras cameras;
    // A camera without formats can still be found and named.
    ASSERT_TRUE(synthetic::addDevice("Named Camera", "named", {}));
    EXPECT_EQ(deviceName(deviceByName("Named Camera")), QString("Named Camera"));

    struct Case
    {
        int code;
        core::media::Error error;
    } const cases[] = {
        {platform::capture::error::deviceNotConnected, core::media::Error::DeviceNotConnected},
        {platform::capture::error::deviceInUse, core::media::Error::DeviceInUse},
        {platform::capture::error::deviceWasDisconnected, core::media::Error::DeviceWasDisconnected},
        {platform::capture::error::notAuthorized, core::media::Error::NotAuthorizedToUseDevice},
        {platform::capture::error::unknown, core::media::Error::Unknown},
        {0, core::media::Error::Unknown},
    };
    for (Case const& c : cases) {
        // Just the code is set, so the mapping has to work from it alone; 0 has no entry of its
        // own and falls to Unknown.
        platform::capture::Error error;
        error.code = c.code;
        EXPECT_EQ(core::media::camera::cameraError(error), c.error) << c.code;
    }
}
