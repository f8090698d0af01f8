/*
 * Turns short JSON texts into layer records and compares the members with what the text says or
 * leaves out. The helpers build on one another: sources wraps an array into a layer text, layer
 * parses that text and hands the tree to jsonToLayer, and the tests look at the record that comes
 * back. The camera tests also use the global IP camera store, which they fill or empty first,
 * because reading a layer must not change it. The last test takes the longer way through a package
 * file and loadPreset, on a second thread.
 */
#include "libcore/data/import/deserializer.h"
#include "libcore/data/import/deserializer_p.h"
#include "libcore/im/contact.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/info/video_call_info.h"
#include "libcore/video/source/info/youtube_info.h"

#include "tests/libcore/data/import/reader_fixtures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <json/reader.h>

#include <thread>

namespace layer_reader_test {

using core::info::LayerInfo;
namespace source = core::video::source::info;

// A text that does not parse is reported as a failure together with the text, and the test goes on
// with whatever value the parser left. ASSERT_TRUE cannot stand here, as it returns without a
// value.
Json::Value parse(char const* text)
{
    Json::Value value;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, value)) << text;
    return value;
}

LayerInfo layer(char const* text)
{
    return core::data::jsonToLayer(parse(text));
}

// The sources of a layer whose "sources" is the given array.
std::vector<core::info::SourceInfo> sources(std::string const& array)
{
    std::string const text = "{\"sources\": " + array + "}";
    return layer(text.c_str()).sources;
}

// Pins what a reader of the record gets for absent keys. The defaults that are not zero, false or
// empty are easy to lose: pip number -1, a blurred background image, volume 1, a transition of 500
// ms and a playlist step of 30 s.
TEST(LayerReader, EmptyLayerGivesTheDefaults)
{
    LayerInfo const info = layer("{}");
    EXPECT_EQ(info.pipNumber, -1);
    EXPECT_EQ(info.geometry, QRectF());
    // An absent opacity reads as 0, and so does an absent scale further down; neither falls back
    // to a full value of 100 or 1.
    EXPECT_EQ(info.opacity, 0);
    EXPECT_FLOAT_EQ(info.cornerRadius, 0.0f);
    EXPECT_FALSE(info.locked);
    EXPECT_FALSE(info.muted);
    EXPECT_FLOAT_EQ(info.transform.scale, 0.0f);
    EXPECT_EQ(info.transform.position, QPointF(0, 0));
    EXPECT_EQ(info.transform.rotation, core::video::Rotation::None);
    EXPECT_EQ(info.transform.scaleBehavior, core::video::ScaleBehavior::Fit);
    EXPECT_EQ(info.palette, core::video::Palette());
    EXPECT_EQ(info.chromakey.setupMode, core::video::chromakey::SetupMode::picker);
    EXPECT_EQ(info.chromakey.blurRadius, 0u);
    // A null pointer stands for a layer without an algorithm, so code that uses the record has to
    // test it before it reads the settings.
    EXPECT_EQ(info.chromakey.algorithm, nullptr);
    EXPECT_EQ(info.virtualBackground.mode, core::info::virtual_background::Blur);
    EXPECT_FALSE(info.virtualBackground.enabled);
    EXPECT_TRUE(info.virtualBackground.backgroundImageBlurred);
    EXPECT_EQ(info.portraitMatting.modelType, core::video::portrait_matting::ModelType::None);
    EXPECT_FLOAT_EQ(info.player.volume, 1.0f);
    EXPECT_EQ(info.player.loopingMode, core::video::player::IPlayer::Off);
    EXPECT_EQ(info.player.transition.type, core::video::transition::Type::Cut);
    EXPECT_EQ(info.player.transition.duration, std::chrono::milliseconds(500));
    EXPECT_EQ(info.player.playlist.commonDuration, std::chrono::seconds(30));
    EXPECT_TRUE(info.sources.empty());
}

// The values differ from the defaults of the empty layer, so a key that is no longer read shows up
// as a default here.
TEST(LayerReader, MembersAndClampedPalette)
{
    LayerInfo const info = layer(R"({
        "pip_number": 2, "x": 0.5, "y": 0.25, "width": 0.5, "height": 0.75, "corner_radius": 4.5, "opacity": 80,
        "locked": true, "muted": true,
        "transform": {"rotation": "270", "flip_vertical": true, "scale": 1.5, "scale_behavior": "stretch",
                      "x": 0.1, "y": 0.9},
        "palette": {"brightness": 300, "blue_intensity": -400, "contrast": 12, "grayscale": true},
        "virtual_background": {"enabled": true, "mode": "chromakey", "background_file_path": "/b/g.png",
                               "is_archived": true, "is_background_image_blurred": false},
        "portrait_matting": {"alpha_dilation": 3, "blur_power": 9, "model_type": "speed"},
        "player": {"volume": 0.25, "looping_mode": "one", "transition": {"type": "Crossfade", "duration": 1200},
                   "playlist": {"common_duration": 7}}
    })");
    EXPECT_EQ(info.pipNumber, 2);
    EXPECT_EQ(info.geometry, QRectF(0.5, 0.25, 0.5, 0.75));
    EXPECT_FLOAT_EQ(info.cornerRadius, 4.5f);
    EXPECT_EQ(info.opacity, 80);
    EXPECT_TRUE(info.locked && info.muted);
    // The document writes the rotation as text in degrees, not as a number.
    EXPECT_EQ(info.transform.rotation, core::video::Rotation::Rotate270);
    EXPECT_TRUE(info.transform.flipVertical);
    // The document sets the vertical flip alone, so this catches the two flips being mixed up.
    EXPECT_FALSE(info.transform.flipHorizontal);
    EXPECT_FLOAT_EQ(info.transform.scale, 1.5f);
    EXPECT_EQ(info.transform.scaleBehavior, core::video::ScaleBehavior::Stretch);
    // The position comes from "x" and "y" inside "transform"; the keys of the same name on the
    // layer itself went into the geometry, 0.5 and 0.25.
    EXPECT_EQ(info.transform.position, QPointF(0.1, 0.9));
    // Palette values are held within -255 to 255: 300 becomes 255, -400 becomes -255, and 12
    // passes unchanged.
    EXPECT_EQ(info.palette.brightness, 255);
    EXPECT_EQ(info.palette.blueIntensity, -255);
    EXPECT_EQ(info.palette.contrast, 12);
    EXPECT_TRUE(info.palette.grayscale);
    EXPECT_TRUE(info.virtualBackground.enabled);
    EXPECT_EQ(info.virtualBackground.mode, core::info::virtual_background::Chromakey);
    EXPECT_EQ(info.virtualBackground.backgroundFilePath, "/b/g.png");
    EXPECT_TRUE(info.virtualBackground.archived);
    EXPECT_FALSE(info.virtualBackground.backgroundImageBlurred);
    EXPECT_EQ(info.portraitMatting.alphaDilation, 3);
    EXPECT_EQ(info.portraitMatting.blurPower, 9);
    EXPECT_EQ(info.portraitMatting.modelType, core::video::portrait_matting::ModelType::Speed);
    EXPECT_FLOAT_EQ(info.player.volume, 0.25f);
    // The cast ties the word "one" to the number of the looping mode, so renumbering the
    // enumerators breaks this line.
    EXPECT_EQ(info.player.loopingMode, core::video::player::IPlayer::LoopingMode(2));
    EXPECT_EQ(info.player.transition.type, core::video::transition::Type::Crossfade);
    // The two durations of the player use different units: the transition is given in
    // milliseconds, the playlist's common duration in seconds.
    EXPECT_EQ(info.player.transition.duration, std::chrono::milliseconds(1200));
    EXPECT_EQ(info.player.playlist.commonDuration, std::chrono::seconds(7));
}

// Goes from algorithms that are not built, over empty settings, to complete ones. The type is
// asserted before each static_cast, because that cast checks nothing and reading the wrong class
// through it would be undefined behaviour.
TEST(LayerReader, Chromakey)
{
    using core::video::chromakey::AlgorithmType;
    // No name, or no settings: no algorithm.
    for (char const* text : {R"({"chromakey": {"algorithm": {"name": "yuv_ellipsoid"}}})",
                             R"({"chromakey": {"algorithm": {"settings": {}}}})",
                             R"({"chromakey": {"algorithm": {"name": "hsl", "settings": null}}})"}) {
        SCOPED_TRACE(text);
        // Null settings count as absent and give no algorithm, while the empty object used below
        // does give one.
        EXPECT_EQ(layer(text).chromakey.algorithm, nullptr);
    }

    // A name the converter does not know is HSL; empty settings give zero filters.
    auto custom = layer(R"({"chromakey": {"setup_mode": "auto", "blur_radius": 4,
                                          "algorithm": {"name": "custom", "settings": {}}}})")
                      .chromakey;
    EXPECT_EQ(custom.setupMode, core::video::chromakey::SetupMode::autosetup);
    EXPECT_EQ(custom.blurRadius, 4u);
    // A negative radius becomes 0 and does not wrap round to a huge unsigned number.
    EXPECT_EQ(layer(R"({"chromakey": {"blur_radius": -3}})").chromakey.blurRadius, 0u);
    ASSERT_NE(custom.algorithm, nullptr);
    ASSERT_EQ(custom.algorithm->type(), AlgorithmType::hsl_keying);
    auto const& zero = static_cast<core::info::chromakey::HSL const&>(*custom.algorithm);
    EXPECT_FALSE(zero.spillReductionEnabled());
    EXPECT_EQ(zero.hue(), core::video::chromakey::hsl::Filter());
    EXPECT_EQ(zero.luminance(), core::video::chromakey::hsl::Filter());

    auto hsl = layer(R"({"chromakey": {"setup_mode": "Auto", "algorithm": {"name": "hsl", "settings": {
        "spill_reduction_enabled": true,
        "hue_filter": {"center": 0.33, "tolerance": 0.1, "left_softness": 0.02, "right_softness": 0.03},
        "luminance_filter": {"center": 0.5}}}}})")
                   .chromakey;
    // The setup mode is compared with its case: "auto" selected autosetup above, whereas "Auto" is
    // not recognised and falls back to picker.
    EXPECT_EQ(hsl.setupMode, core::video::chromakey::SetupMode::picker);
    ASSERT_NE(hsl.algorithm, nullptr);
    ASSERT_EQ(hsl.algorithm->type(), AlgorithmType::hsl_keying);
    auto const& filters = static_cast<core::info::chromakey::HSL const&>(*hsl.algorithm);
    EXPECT_TRUE(filters.spillReductionEnabled());
    // The order of the members is center, tolerance, left softness, right softness. The four
    // numbers differ, so an exchange of two of them would be seen.
    EXPECT_EQ(filters.hue(), (core::video::chromakey::hsl::Filter{0.33, 0.1, 0.02, 0.03}));
    // The settings carry no filter for the saturation, which leaves it at its default without
    // affecting the other two.
    EXPECT_EQ(filters.saturation(), core::video::chromakey::hsl::Filter());
    EXPECT_EQ(filters.luminance().center, 0.5);

    auto yuv = layer(R"({"chromakey": {"algorithm": {"name": "yuv_ellipsoid", "settings": {
        "ellipsoid_description": {"center": {"y": 100, "u": 90, "v": 80}, "size": {"y": 30, "u": 20, "v": 10}},
        "spill_reduction": 0.4, "softness": 0.6}}}})")
                   .chromakey;
    ASSERT_NE(yuv.algorithm, nullptr);
    ASSERT_EQ(yuv.algorithm->type(), AlgorithmType::yuv_ellipsoid);
    auto const& ellipsoid = static_cast<core::info::chromakey::YUVEllipsoid const&>(*yuv.algorithm);
    // The description lists the center as y, u, v and then the size as y, u, v. Six different
    // numbers make a swapped pair visible.
    EXPECT_EQ(ellipsoid.keyEllipsoid(),
              (core::video::chromakey::yuv_ellipsoid::EllipsoidDesc{100, 90, 80, 30, 20, 10}));
    // The exact comparison works because the parsed 0.4 and the literal are the same double; a
    // value that passed through a float on the way would no longer be equal.
    EXPECT_EQ(ellipsoid.spillReduction(), 0.4);
    EXPECT_EQ(ellipsoid.softness(), 0.6);
}

// Kinds that cannot be rebuilt are dropped; the others keep their order, each with its descriptor and crop.
TEST(LayerReader, SourceKindsAndCrops)
{
    // Of these 21 entries 14 are kept. The first six go because of their kind, the empty object
    // among them, and "Image" goes because kinds are compared with their case.
    auto const list = sources(R"([
        {"type": "game"}, {"type": "rtmp"}, {"type": "web"}, {"type": "none"}, {"type": "unknown"}, {},
        {"type": "Image", "config": {"path": "/a.png"}},
        {"type": "image", "config": {"path": "/p/a.png", "is_archived": true}},
        {"type": "movie", "config": {"path": "/m.mov"}, "cropped_x": 0.1, "cropped_y": 0.2, "cropped_width": 0.5,
         "cropped_height": 0.6},
        {"type": "custom_area", "config": {}},
        {"type": "custom_area", "config": {"x": 10, "y": 20, "width": 30, "height": 40}},
        {"type": "youtube", "config": {"url": "https://v/1", "name": "Clip"}},
        {"type": "mobile", "config": {"name": "Phone", "guid": "g-1", "api": 3}},
        {"type": "video_call", "config": {"id": 42}},
        {"type": "video_call", "config": null},
        {"type": "fullscreen"}, {"type": "cursor_area"}, {"type": "screen", "config": {"monitor": "HDMI-1"}},
        {"type": "ndi", "config": {"source": "Studio"}}, {"type": "pdf", "config": {"path": "/d.pdf"}},
        {"type": "presentation", "config": {"path": "/s.odp"}}
    ])");
    std::vector<source::Type> kinds;
    for (auto const& s : list) {
        // A dropped entry leaves no gap behind: the list holds no null descriptor, so code that
        // walks it need not test for one.
        ASSERT_NE(s.info, nullptr);
        kinds.push_back(s.info->type());
    }
    using T = source::Type;
    EXPECT_EQ(kinds, (std::vector<T>{T::Image, T::Movie, T::CustomArea, T::CustomArea, T::Youtube, T::PocketStage,
                                     T::VideoCall, T::VideoCall, T::FullScreen, T::CursorArea, T::Screen, T::NDI,
                                     T::Pdf, T::Presentation}));
    // The comparison of the kinds does not end the test when it fails, so the size is asserted
    // before the list is indexed.
    ASSERT_EQ(list.size(), 14u);
    auto const& image = static_cast<source::ImageInfo const&>(*list[0].info);
    // The archived flag belongs to the record around the descriptor, not to the descriptor itself.
    EXPECT_TRUE(list[0].archived);
    // Without crop keys the rectangle is 0 by 0, not the full frame; compare the IP cameras below,
    // where an absent crop reads as the full frame.
    EXPECT_EQ(image.cropInfo()->croppedRect(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(list[1].info->cropInfo()->croppedRect(), QRectF(0.1, 0.2, 0.5, 0.6));
    EXPECT_FALSE(list[1].archived);
    // An area without numbers reads as -1 in all four members, which cannot be confused with an
    // area at the origin.
    EXPECT_EQ(static_cast<source::CustomAreaInfo const&>(*list[2].info).area(), QRect(-1, -1, -1, -1));
    EXPECT_EQ(static_cast<source::CustomAreaInfo const&>(*list[3].info).area(), QRect(10, 20, 30, 40));
    auto const& youtube = static_cast<source::YoutubeInfo const&>(*list[4].info);
    EXPECT_EQ(youtube.url(), "https://v/1");
    EXPECT_EQ(youtube.name(), "Clip");
    // The document gives no quality, so this is the default, checked by its number.
    EXPECT_EQ(int(youtube.quality()), 2);
    auto const& phone = static_cast<source::PocketStageInfo const&>(*list[5].info);
    EXPECT_EQ(phone.name(), "Phone");
    // Without a messaging core, a contact that carries only the id.
    auto const& call = static_cast<source::VideoCallInfo const&>(*list[6].info);
    ASSERT_NE(call.contact(), nullptr);
    EXPECT_EQ(call.contact()->id(), 42);
    EXPECT_TRUE(call.contact()->name().isEmpty());
    // A null config does not drop the call; it yields a contact with id 0.
    EXPECT_EQ(static_cast<source::VideoCallInfo const&>(*list[7].info).contact()->id(), 0);
    // These two members are filled for IP cameras and for webcams cropped at the hub, and this
    // list contains neither.
    for (auto const& s : list)
        EXPECT_FALSE(s.ipCamera.has_value() || s.hubCrop.has_value());
}

// Two spellings are accepted: the word "Black" in exactly this form, and "#" with six hexadecimal
// digits in either case. Forms that QColor itself would take, such as "red" or eight digits with
// an alpha, give an invalid colour.
TEST(LayerReader, BlankColours)
{
    struct Case
    {
        char const* name;
        QColor color;
    };
    Case const cases[] = {
        {"Black", QColor(0, 0, 0)},
        {"#1a2b3c", QColor(0x1a, 0x2b, 0x3c)},
        {"#1A2B3C", QColor(0x1a, 0x2b, 0x3c)},
        {"black", QColor()},
        {"#12345", QColor()},
        {"#ff1a2b3c", QColor()},
        {"red", QColor()},
        {"", QColor()},
        {" #1a2b3c", QColor()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const array = std::string(R"([{"type": "blank", "config": {"color": ")") + c.name + "\"}}]";
        auto const list = sources(array);
        // A colour that cannot be read does not cost the layer its source; the source stays and
        // carries an invalid colour.
        ASSERT_EQ(list.size(), 1u);
        QColor const read = static_cast<source::BlankInfo const&>(*list[0].info).color();
        // Validity is compared on its own because an invalid QColor also reports black as its rgb,
        // so "Black" and an unread colour would look the same.
        EXPECT_EQ(read.isValid(), c.color.isValid());
        if (c.color.isValid())
            EXPECT_EQ(read.rgb(), c.color.rgb());
    }
}

// IP cameras and hub crops: the package's word goes into the record, the stored cameras stay as they are.
TEST(LayerReader, CameraSettingsGoIntoTheRecord)
{
    core::settings::IPCamera* const store = core::settings::globalSettings()->ipcamera();
    // The stored camera has the name of the first one in the package but another address, login,
    // password, buffer and crop. If reading matched by name and wrote to the store, the values
    // checked at the end would differ.
    core::settings::IPCameraDescriptor const door("Door", "rtsp://127.0.0.1:1/door", 1000, "me", "secret", true,
                                                  QRectF(0, 0, 1, 1), false);
    store->setCameras({door});

    auto const list = sources(R"([
        {"type": "ipcam", "config": {"name": "Door", "url": "rtsp://elsewhere/x", "login": "them",
                                      "password": "old", "authorization": true, "tcp": true, "buffer": 250,
                                      "cropped_at_hub": true},
         "cropped_x": 0.1, "cropped_y": 0.2, "cropped_width": 0.3, "cropped_height": 0.4},
        {"type": "ipcam", "config": {"name": "New"}},
        {"type": "ipcam", "config": {"name": "Flat"}, "cropped_width": 0.5, "cropped_height": 0},
        {"type": "webcam", "config": {"name": "Cam", "cropped_at_hub": true},
         "cropped_x": 0.25, "cropped_y": 0, "cropped_width": 0.5, "cropped_height": 1},
        {"type": "webcam", "config": {"name": "Cam"}, "cropped_x": 0.5, "cropped_width": 0.5, "cropped_height": 1}
    ])");
    ASSERT_EQ(list.size(), 5u);
    ASSERT_TRUE(list[0].ipCamera.has_value());
    core::settings::IPCameraDescriptor const& carried = *list[0].ipCamera;
    EXPECT_EQ(list[0].info->type(), source::Type::IpCamera);
    EXPECT_EQ(list[0].info->name(), "Door");
    // The crop of an IP camera travels in the carried camera settings, so the descriptor has no
    // crop of its own.
    EXPECT_FALSE(list[0].info->hasCropInfo());
    EXPECT_EQ(carried.name, "Door");
    EXPECT_EQ(carried.url, "rtsp://elsewhere/x");
    EXPECT_EQ(carried.login, "them");
    EXPECT_EQ(carried.password, "old");
    EXPECT_TRUE(carried.authorization);
    EXPECT_TRUE(carried.streamUsingTCP);
    EXPECT_EQ(carried.timeBufferMs, 250);
    EXPECT_EQ(carried.croppedRect, QRectF(0.1, 0.2, 0.3, 0.4));
    // The id stays -1 even though a stored camera has the same name: the carried settings are not
    // tied to the stored entry.
    EXPECT_EQ(carried.id, -1);
    ASSERT_TRUE(list[1].ipCamera.has_value());
    EXPECT_EQ(list[1].ipCamera->timeBufferMs, 0);
    EXPECT_EQ(list[1].ipCamera->croppedRect, QRectF(0, 0, 1, 1));
    EXPECT_TRUE(list[1].ipCamera->url.isEmpty());
    // A width of 0.5 with a height of 0 is an empty rectangle, and the full frame is used in its
    // place.
    EXPECT_EQ(list[2].ipCamera->croppedRect, QRectF(0, 0, 1, 1));

    // Hub crop: the record holds it, the descriptor keeps its own default.
    EXPECT_EQ(list[3].hubCrop, std::optional<QRectF>(QRectF(0.25, 0, 0.5, 1)));
    EXPECT_EQ(list[3].info->cropInfo()->croppedRect(), source::CropInfo::defaultCroppedRect);
    EXPECT_FALSE(list[4].hubCrop.has_value());
    // Without the hub flag the same keys go into the descriptor's crop, with the absent
    // "cropped_y" read as 0. The rectangle is thus found in one of the two places, depending on
    // the flag.
    EXPECT_EQ(list[4].info->cropInfo()->croppedRect(), QRectF(0.5, 0, 0.5, 1));

    QList<core::settings::IPCameraDescriptor> const after = store->cameras();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].name, "Door");
    EXPECT_EQ(after[0].url, door.url);
    EXPECT_EQ(after[0].login, "me");
    EXPECT_EQ(after[0].password, "secret");
    EXPECT_EQ(after[0].timeBufferMs, 1000);
    EXPECT_EQ(after[0].croppedRect, QRectF(0, 0, 1, 1));
    // The store is global to the program, so it is emptied again for the tests that run after this
    // one.
    store->setCameras({});
}

// The template scan reads packages on a worker thread: with an IP camera there, the stored cameras stay as they
// are, and no camera explorer is needed (there is none in this program).
TEST(LayerReader, ReadingOnAWorkerThreadLeavesTheStoreAlone)
{
    core::settings::IPCamera* const store = core::settings::globalSettings()->ipcamera();
    // Starting from an empty store makes the last check simple: a camera added by the read would
    // be the only one there.
    store->setCameras({});
    test_support::TempFolder folder;
    QString const file = QString::fromStdString(folder.str()) + "/cam.vzbox";
    reader_fixtures::writePreset(file, R"({"index": 1, "layers": [{"sources": [
        {"type": "ipcam", "config": {"name": "Gate", "url": "rtsp://x/y"}},
        {"type": "webcam", "config": {"name": "Cam", "cropped_at_hub": true}, "cropped_width": 1, "cropped_height": 1}
    ]}]})");
    core::info::PresetInfo preset;
    bool ok = false;
    std::thread worker([&] { ok = core::data::loadPreset(file, preset); });
    // The worker writes ok and preset without a lock. Joining it first is what makes both ready to
    // be read on this thread.
    worker.join();
    ASSERT_TRUE(ok);
    ASSERT_EQ(preset.layers.size(), 1u);
    ASSERT_EQ(preset.layers[0].sources.size(), 2u);
    EXPECT_EQ(preset.layers[0].sources[0].ipCamera->url, "rtsp://x/y");
    // The hub crop is recorded even when it covers the full frame, so its presence tells that the
    // flag was set.
    EXPECT_TRUE(preset.layers[0].sources[1].hubCrop.has_value());
    EXPECT_TRUE(store->cameras().isEmpty());
}

} // namespace layer_reader_test
