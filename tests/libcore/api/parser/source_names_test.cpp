// The protocol's names of the source kinds and the "config" object of each kind, as answers and notifications
// carry them; IP camera addresses from the settings go out without their credentials.

#include "libcore/api/json/source_names.h"
#include "libcore/misc/colors.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/none_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>
#include <json/json.h>

VZ_USE_TEST_MAIN(gui_application);

namespace source_names_test {

namespace info = core::video::source::info;
using core::api::json::sourceConfig;
using core::api::json::sourceTypeApiName;

TEST(SourceNames, EveryKindHasItsProtocolName)
{
    char const* const names[] = {"none",    "blank_image",  "webcam",  "mediafile", "mediafile",   "desktop",
                                 "desktop", "desktop",      "desktop", "desktop",   "game",        "ipcam",
                                 "",        "youtube",      "mobile",  "web",       "rtmp_server", "video_call",
                                 "ndi",     "presentation", "pdf"};
    for (int value = 0; value <= 20; ++value)
        EXPECT_EQ(sourceTypeApiName(info::Type(value)), names[value]) << value;
    EXPECT_EQ(sourceTypeApiName(info::Type(21)), "");
    EXPECT_EQ(sourceTypeApiName(info::Type(-1)), "");
}

Json::Value object(std::initializer_list<std::pair<char const*, char const*>> members)
{
    Json::Value value(Json::objectValue);
    for (auto const& [key, text] : members)
        value[key] = text;
    return value;
}

TEST(SourceNames, ConfigDescribesEachKind)
{
    std::string const red = core::misc::colorName(QColor(Qt::red)).toStdString();
    struct Case
    {
        char const* what;
        QSharedPointer<info::Info> source;
        Json::Value config;
    };
    Case const cases[] = {
        {"blank", QSharedPointer<info::BlankInfo>::create(QColor(Qt::red)), object({{"color", red.c_str()}})},
        {"camera", QSharedPointer<info::CameraInfo>::create("Front camera"), object({{"name", "Front camera"}})},
        {"image", QSharedPointer<info::ImageInfo>::create("/tmp/a.png"), object({{"path", "/tmp/a.png"}})},
        {"movie", QSharedPointer<info::MovieInfo>::create("/tmp/a.mp4"), object({{"path", "/tmp/a.mp4"}})},
        {"full screen", QSharedPointer<info::FullScreenInfo>::create(), object({{"area", "fullscreen"}})},
        {"custom area", QSharedPointer<info::CustomAreaInfo>::create(), object({{"area", "custom_area"}})},
        {"cursor area", QSharedPointer<info::CursorAreaInfo>::create(), object({{"area", "cursor_area"}})},
        // No such window on screen: the caption is empty.
        {"window", QSharedPointer<info::ApplicationInfo>::create(0xfffffffu, false, "gone"),
         object({{"area", "application"}, {"name", ""}})},
        {"web video",
         QSharedPointer<info::YoutubeInfo>::create("https://example.org/v", "v", info::YoutubeInfo::Quality(0)),
         object({{"url", "https://example.org/v"}})},
        {"phone", QSharedPointer<info::PocketStageInfo>::create("Pixel", "guid", 1), object({{"name", "Pixel"}})},
        {"one display", QSharedPointer<info::ScreenInfo>::create("HDMI-1"), Json::Value()},
        {"none", QSharedPointer<info::NoneInfo>::create(), Json::Value()},
        {"pdf", QSharedPointer<info::PdfInfo>::create("/tmp/a.pdf"), Json::Value()},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sourceConfig(*c.source), c.config) << sourceConfig(*c.source).toStyledString();
    }
}

TEST(SourceNames, IpCameraAddressComesFromTheSettingsWithoutCredentials)
{
    auto* const cameras = core::settings::globalSettings()->ipcamera();
    ASSERT_NE(cameras, nullptr);
    QList<core::settings::IPCameraDescriptor> list;
    auto add = [&](char const* name, char const* url) {
        core::settings::IPCameraDescriptor camera;
        camera.name = QString::fromUtf8(name);
        camera.url = QString::fromUtf8(url);
        list.append(camera);
    };
    add("Door", "rtsp://admin:hunter2@10.0.0.5:554/stream?profile=1");
    add("Door", "rtsp://10.0.0.99/second-of-the-same-name");
    add("Yard", "rtsp://viewer@10.0.0.6/live");
    add("Plain", "rtsp://10.0.0.7/live");
    cameras->setCameras(list);

    struct Case
    {
        char const* name;
        Json::Value config;
    };
    Case const cases[] = {
        {"Door", object({{"name", "Door"}, {"url", "rtsp://10.0.0.5:554/stream?profile=1"}})},
        {"Yard", object({{"name", "Yard"}, {"url", "rtsp://10.0.0.6/live"}})},
        {"Plain", object({{"name", "Plain"}, {"url", "rtsp://10.0.0.7/live"}})},
        {"door", object({{"name", "door"}})},
        {"Garage", object({{"name", "Garage"}})},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value const config = sourceConfig(info::IPCameraInfo(QString::fromUtf8(c.name)));
        EXPECT_EQ(config, c.config) << config.toStyledString();
        EXPECT_EQ(config.toStyledString().find("hunter2"), std::string::npos);
    }
    cameras->setCameras({});
}

} // namespace source_names_test
