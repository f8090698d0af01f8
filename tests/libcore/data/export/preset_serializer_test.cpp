// The preset and audio documents, checked as JSON values built from records made by hand.

#include "libcore/data/export/preset_serializer.h"
#include "libcore/data/tags.h"
#include "libcore/misc/colors.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <QColor>

#include <stdexcept>

VZ_USE_TEST_MAIN(gui_application);

namespace preset_serializer_test {

namespace tags = core::data::tags;
namespace src = core::video::source::info;
using core::data::LiveSourceState;
using core::data::SerializeOptions;
using core::info::PresetInfo;

// A descriptor of any kind, also of the kinds without a class of their own here (12, game, web, RTMP).
class AnyKindInfo : public src::Info
{
public:
    // Takes numbers that have no enumerator too, since the tests cast 12 and 40 to the type. The
    // name is the same for every kind, so the type written to the document can come only from the
    // type number.
    explicit AnyKindInfo(src::Type type) : src::Info(type, QStringLiteral("any")) {}
    bool canChangeDuration() const override { return false; }
};

// Remembers what it was asked to store; fails every call when told to.
class RecordingSerializer : public core::data::IRawDataSerializer
{
public:
    // With fail set, a call is still recorded but gives back a null JSON value, which is how the
    // tests play a store that could not keep the payload.
    explicit RecordingSerializer(bool fail = false) : m_fail(fail) {}
    Json::Value storeBytes(QByteArray const& bytes) override
    {
        // Recorded before the answer is made, so the number in the name is the call's place
        // counted from 1 over both methods: bytes first and an image second give files/b1 and
        // files/i2.
        calls.push_back("bytes:" + bytes.toStdString());
        return m_fail ? Json::Value() : Json::Value("files/b" + std::to_string(calls.size()));
    }
    Json::Value storeImage(QImage const& image) override
    {
        // The width is enough to tell pictures apart here: a 7 by 3 image is logged as image:7.
        calls.push_back("image:" + std::to_string(image.width()));
        return m_fail ? Json::Value() : Json::Value("files/i" + std::to_string(calls.size()));
    }
    std::vector<std::string> calls;

private:
    bool m_fail;
};

// Null descriptors are put in as they are, which lets a test build a layer whose sources are there
// but have nothing to write.
core::info::LayerInfo layerWith(std::vector<src::info_ptr> const& sources)
{
    core::info::LayerInfo layer;
    for (auto const& info : sources)
        layer.sources.push_back({info, false, {}, {}});
    return layer;
}

// Runs without a payload store and returns a copy, as the document is a temporary. The subscripts
// work on a non-const value, so a missing layer or source comes out as null instead of failing; a
// test that cares must check a member of the result.
Json::Value firstSource(PresetInfo const& preset, SerializeOptions options = {}, LiveSourceState const& live = {})
{
    return core::data::serializePresetToJson(preset, options, nullptr, live)[tags::kLayers][0][tags::kSources][0];
}

PresetInfo presetWithSource(src::info_ptr const& info)
{
    PresetInfo preset;
    preset.layers.push_back(layerWith({info}));
    return preset;
}

// JsonCpp keeps members sorted by name, so the expected lists in the tests must be alphabetical,
// whatever order the serializer sets them in. A null value gives an empty list.
std::vector<std::string> members(Json::Value const& value)
{
    return value.getMemberNames();
}

// A record small enough to read in full: one text, one layer showing one picture.
PresetInfo goldenPreset()
{
    PresetInfo preset;
    preset.index = 3;
    preset.name = QStringLiteral("Morning show");
    preset.live = true;
    preset.pipMode = core::video::pip::CrossSplitted;

    core::info::TextInfo text;
    text.index = 0;
    text.text = QStringLiteral("Hello");
    text.enabled = true;
    text.scrollingType = core::video::text::ScrollingType::HorizontalRightToLeft;
    text.scrollingSpeed = 0.5f;
    text.font = QFont(QStringLiteral("Roboto"), 20);
    text.fontScaleFactor = 2;
    text.textColor = QColor(255, 0, 0);
    // The alpha goes in front in the document: 128 is hex 80, so this half-transparent blue
    // becomes #800000ff and the opaque red above becomes #ffff0000.
    text.backgroundColor = QColor(0, 0, 255, 128);
    text.visible = true;
    text.rect = QRectF(0.25, 0.5, 0.5, 0.125);
    preset.objects.texts.push_back(text);

    auto image = QSharedPointer<src::ImageInfo>::create(QStringLiteral("/media/logo.png"));
    // Kept by the descriptor, but written beside the config of the source, not inside it.
    image->cropInfo()->setCroppedRect(QRectF(0, 0, 0.5, 0.5));
    auto layer = layerWith({image});
    layer.pipNumber = 1;
    layer.geometry = QRectF(0, 0, 1, 0.5);
    layer.cornerRadius = 0.25f;
    layer.opacity = 100;
    layer.palette.brightness = 10;
    layer.transform.rotation = core::video::Rotation::Rotate90;
    layer.transform.scale = 1.5f;
    layer.virtualBackground.backgroundFilePath = QStringLiteral("/media/back.jpg");
    layer.portraitMatting.modelType = core::video::portrait_matting::ModelType::Quality;
    layer.player.transition.type = core::video::transition::Type::Crossfade;
    // The two durations are written in different units: 500 here is milliseconds, while the 10 of
    // the playlist below is seconds.
    layer.player.transition.duration = std::chrono::milliseconds(500);
    layer.player.playlist.commonDuration = std::chrono::seconds(10);
    preset.layers.push_back(layer);
    return preset;
}

// Members stand in alphabetical order, as the library prints them. Values that goldenPreset does
// not set, such as the volume of 1.0, the transform's centre at 0.5 and the blur mode of the
// virtual background, come from the records' defaults, so a changed default also breaks this text.
// The live flag is a bool in the record but the number 1 here.
char const* const kGoldenDocument = R"({
   "index" : 3,
   "layers" : [
      {
         "chromakey" : {
            "blur_radius" : 0,
            "setup_mode" : "picker"
         },
         "corner_radius" : 0.25,
         "height" : 0.5,
         "locked" : false,
         "muted" : false,
         "opacity" : 100,
         "palette" : {
            "blue_intensity" : 0,
            "brightness" : 10,
            "contrast" : 0,
            "grayscale" : false,
            "green_intensity" : 0,
            "red_intensity" : 0,
            "saturation" : 0
         },
         "pip_number" : 1,
         "player" : {
            "looping_mode" : "off",
            "playlist" : {
               "common_duration" : 10
            },
            "transition" : {
               "duration" : 500,
               "type" : "Crossfade"
            },
            "volume" : 1.0
         },
         "portrait_matting" : {
            "alpha_dilation" : 0,
            "blur_power" : 0,
            "model_type" : "quality"
         },
         "sources" : [
            {
               "config" : {
                  "path" : "/media/logo.png"
               },
               "cropped_height" : 0.5,
               "cropped_width" : 0.5,
               "cropped_x" : 0.0,
               "cropped_y" : 0.0,
               "type" : "image"
            }
         ],
         "transform" : {
            "flip_horizontal" : false,
            "flip_vertical" : false,
            "rotation" : "90",
            "scale" : 1.5,
            "scale_behavior" : "fit",
            "x" : 0.5,
            "y" : 0.5
         },
         "virtual_background" : {
            "background_file_path" : "/media/back.jpg",
            "enabled" : false,
            "is_archived" : false,
            "is_background_image_blurred" : true,
            "mode" : "blur"
         },
         "width" : 1.0,
         "x" : 0.0,
         "y" : 0.0
      }
   ],
   "live" : 1,
   "name" : "Morning show",
   "pip_mode" : "cross_splitted",
   "text_object" : [
      {
         "alignment" : 2,
         "background_color" : "#800000ff",
         "font" : "Roboto,20,-1,5,50,0,0,0,0,0",
         "font_scale_factor" : 2,
         "height" : 0.125,
         "index" : 0,
         "is_enabled" : true,
         "is_visible" : true,
         "scrolling_speed" : 0.5,
         "scrolling_type" : "horizontal_r_l",
         "text" : "Hello",
         "text_color" : "#ffff0000",
         "width" : 0.5,
         "x" : 0.25,
         "y" : 0.5
      }
   ],
   "version" : 1
}
)";

TEST(PresetDocument, SmallRecordGivesTheGoldenText)
{
    PresetInfo const preset = goldenPreset();
    // The font's text is Qt's own; the document carries whatever QFont::toString gives.
    std::string golden = kGoldenDocument;
    std::string const font = "Roboto,20,-1,5,50,0,0,0,0,0";
    // The literal must match the font line of the golden text character for character. If one is
    // edited without the other, find returns npos and replace throws std::out_of_range.
    golden.replace(golden.find(font), font.size(), preset.objects.texts[0].font.toString().toStdString());
    // Laid out by the library: the golden text goes through the same styled writer.
    Json::Value expected;
    // The printed texts are compared, not the values: JsonCpp's equality tells a signed number
    // from an unsigned one, which look the same in print, while a real such as 1.0 still differs
    // from the integer 1.
    ASSERT_TRUE(Json::Reader().parse(golden, expected));
    EXPECT_EQ(core::data::serializePresetToJson(preset, {}, nullptr, {}).toStyledString(), expected.toStyledString());
}

TEST(PresetDocument, EmptyPresetHasOnlyTheFiveScalars)
{
    // Both options are on, yet lists with nothing in them leave no member behind, neither null nor
    // an empty array.
    Json::Value const document = core::data::serializePresetToJson(PresetInfo{}, {true, true}, nullptr, {});
    EXPECT_EQ(members(document), (std::vector<std::string>{"index", "live", "name", "pip_mode", "version"}));
    EXPECT_TRUE(document[tags::kLive].isInt());
    EXPECT_TRUE(document[tags::kVersion].isUInt());
    EXPECT_EQ(document[tags::kPipMode].asString(), "free_pip");

    PresetInfo outside;
    // A picture-in-picture mode outside the table is written as None and the document is still
    // made, unlike an unknown transition type, which throws.
    outside.pipMode = static_cast<core::video::pip::Type>(9);
    EXPECT_EQ(core::data::serializePresetToJson(outside, {}, nullptr, {})[tags::kPipMode].asString(), "None");
}

// Objects at indices 0..4: stack 0, text 1, text 4 (twice, in record order), clock 2, drawing 3; plus texts out of
// range on both sides. The stacks count towards the range also when they are not written.
PresetInfo stackedPreset()
{
    // Eight records in all: one stack, five texts, a clock and a drawing. The valid positions are
    // therefore 0 to 7, which makes 8 the first index beyond the range and -1 the last one below
    // it. Adding a record here moves the upper limit and would let the text at 8 in.
    PresetInfo preset;
    core::info::EffectsInfo stack;
    stack.index = 0;
    stack.effects.push_back({QStringLiteral("ab"), {}, QStringLiteral("/fx/a.vzfx"), false, true, {}});
    preset.objects.effects.push_back(stack);
    auto text = [](int index, char const* value) {
        core::info::TextInfo info;
        info.index = index;
        info.text = QString::fromLatin1(value);
        info.fontScaleFactor = 1;
        return info;
    };
    preset.objects.texts = {text(4, "late"), text(1, "first"), text(-1, "negative"), text(8, "beyond"),
                            text(4, "later")};
    core::info::TimeInfo time;
    time.index = 2;
    preset.objects.times.push_back(time);
    core::info::DrawInfo draw;
    draw.index = 3;
    preset.objects.draws.push_back(draw);
    return preset;
}

TEST(PresetDocument, ObjectsGoByStackingPositionWithinTheirCount)
{
    PresetInfo const preset = stackedPreset();
    // The effects option may change nothing but the effects member: the texts, clock and drawing
    // must come out the same both times.
    for (bool exportEffects : {false, true}) {
        SCOPED_TRACE(exportEffects);
        Json::Value const document = core::data::serializePresetToJson(preset, {exportEffects, false}, nullptr, {});
        EXPECT_EQ(document.isMember(tags::kEffects), exportEffects);
        Json::Value const& texts = document[tags::kTextObject];
        // Three of the five texts are left. They are sorted by index, not by their place in the
        // record, and the two at index 4 keep the order in which they were added.
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0][tags::kText].asString(), "first");
        EXPECT_EQ(texts[1][tags::kText].asString(), "late");
        EXPECT_EQ(texts[2][tags::kText].asString(), "later");
        // The index written is the record's own 4, not the text's place 2 in the array.
        EXPECT_EQ(texts[2][tags::kIndex].asInt(), 4);
        EXPECT_EQ(document[tags::kTimeObject][0][tags::kIndex].asInt(), 2);
        EXPECT_EQ(document[tags::kDrawObject][0][tags::kIndex].asInt(), 3);
    }
}

TEST(PresetDocument, PayloadsGoThroughTheSerializerAndNullStaysWhenItFails)
{
    PresetInfo preset;
    core::info::DrawInfo draw;
    // The drawing is added first but has the later position, and the title the earlier one. The
    // order of the recorded calls can then tell stacking order from the order of adding.
    draw.index = 1;
    draw.picture = QImage(7, 3, QImage::Format_ARGB32_Premultiplied);
    preset.objects.draws.push_back(draw);
    core::info::LowerThirdInfo titles;
    titles.index = 0;
    titles.titles.push_back({5, true, QByteArray("title")});
    preset.objects.lowerThirds.push_back(titles);

    RecordingSerializer serializer;
    Json::Value document = core::data::serializePresetToJson(preset, {}, &serializer, {});
    // Stacking order decides the order of the payloads.
    EXPECT_EQ(serializer.calls, (std::vector<std::string>{"bytes:title", "image:7"}));
    EXPECT_EQ(document[tags::kLowerThirdObject][0][tags::kPresets][0][tags::kExportedData].asString(), "files/b1");
    EXPECT_EQ(document[tags::kDrawObject][0][tags::kDrawPicture].asString(), "files/i2");
    // No blurred areas: the two flags only.
    EXPECT_EQ(members(document[tags::kDrawObject][0][tags::kDrawBlur]),
              (std::vector<std::string>{"blur_is_enabled", "blur_is_visible"}));

    RecordingSerializer failing(true);
    document = core::data::serializePresetToJson(preset, {}, &failing, {});
    // This must come before the subscript on the next line: the document is not const here, and
    // subscripting a missing member would create it as null.
    EXPECT_TRUE(document[tags::kDrawObject][0].isMember(tags::kDrawPicture));
    EXPECT_TRUE(document[tags::kDrawObject][0][tags::kDrawPicture].isNull());
    EXPECT_TRUE(document[tags::kLowerThirdObject][0][tags::kPresets][0][tags::kExportedData].isNull());

    // Having no store differs from a store that fails: the payload members are left out altogether
    // instead of being null.
    document = core::data::serializePresetToJson(preset, {}, nullptr, {});
    EXPECT_FALSE(document[tags::kDrawObject][0].isMember(tags::kDrawPicture));
    EXPECT_FALSE(document[tags::kLowerThirdObject][0][tags::kPresets][0].isMember(tags::kExportedData));
}

TEST(PresetDocument, BlurAreasAndClockModes)
{
    PresetInfo preset;
    core::info::DrawInfo draw;
    // The four numbers are the start point's x and y, then the end point's x and y. The checks
    // read the first and the last.
    draw.blurSegments.push_back({0.1f, 0.2f, 0.3f, 0.4f});
    preset.objects.draws.push_back(draw);
    core::info::TimeInfo time;
    time.index = 1;
    // The record holds a disabled flag and the document an enabled one, so the value is turned
    // round. The timer's flag is left at its default, and is_enabled comes out false for it.
    time.clock.disabled = false;
    time.clock.format = {core::video::time::Period::FullDay, true, core::video::time::DateRole::MMDDYYYY};
    time.timer.seconds = 90;
    time.stopwatch.scale = 1.1f;
    preset.objects.times.push_back(time);

    Json::Value const document = core::data::serializePresetToJson(preset, {}, nullptr, {});
    Json::Value const& area = document[tags::kDrawObject][0][tags::kDrawBlur][tags::kBlurVertices][0];
    // The field is a float, so the expected value has to be widened from 0.1f too. The double 0.1
    // is a different number and an exact comparison with it would fail.
    EXPECT_EQ(area[tags::kBlurStartPoint][tags::kX].asDouble(), double(0.1f));
    EXPECT_EQ(area[tags::kBlurEndPoint][tags::kY].asDouble(), double(0.4f));
    Json::Value const& clock = document[tags::kTimeObject][0][tags::kClock];
    EXPECT_TRUE(clock[tags::kIsEnabled].asBool());
    // Seconds belong to the timer's part of the object; the clock's part has no such member.
    EXPECT_FALSE(clock.isMember(tags::kSeconds));
    EXPECT_EQ(clock[tags::kClockFormat][tags::kTimePeriod].asString(), "full_day");
    EXPECT_EQ(clock[tags::kClockFormat][tags::kTimeDateFormat].asString(), "MMDDYYYY");
    EXPECT_FALSE(document[tags::kTimeObject][0][tags::kTimer][tags::kIsEnabled].asBool());
    EXPECT_EQ(document[tags::kTimeObject][0][tags::kTimer][tags::kSeconds].asInt(), 90);
    EXPECT_EQ(document[tags::kTimeObject][0][tags::kStopwatch][tags::kScale].asDouble(), double(1.1f));
}

TEST(PresetDocument, SinglePrecisionFieldsAreWidenedNotRounded)
{
    PresetInfo preset;
    core::info::LayerInfo layer;
    layer.transform.scale = 1.1f;
    preset.layers.push_back(layer);
    std::string const text = core::data::serializePresetToJson(preset, {}, nullptr, {}).toStyledString();
    // The double nearest the float 1.1, in the 17 digits the styled writer prints.
    EXPECT_NE(text.find("\"scale\" : 1.1000000238418579"), std::string::npos) << text;
}

TEST(PresetDocument, LayerListsAndKeyingAlgorithms)
{
    PresetInfo preset;
    // Two null sources leave the layer without a sources member, rather than with an empty list or
    // a list of nulls.
    preset.layers.push_back(layerWith({nullptr, nullptr}));
    // Finish with this reference before the next emplace_back, since growing a vector can move its
    // elements and leave the reference dangling.
    auto& keyed = preset.layers.emplace_back();
    auto hsl = std::make_shared<core::info::chromakey::HSL>();
    // In order: centre, tolerance, left softness, right softness. The values differ, so swapped
    // members would show, and they are powers of two, so the comparisons are exact.
    hsl->setHue({0.5, 0.25, 0.125, 0.0625});
    hsl->setSpillReductionEnabled(true);
    keyed.chromakey.algorithm = hsl;
    auto& ellipsoidLayer = preset.layers.emplace_back();
    auto ellipsoid = std::make_shared<core::info::chromakey::YUVEllipsoid>();
    // The first three numbers are the centre and the last three the size: V of the centre is the
    // third, 3, and Y of the size is the fourth, 4.
    ellipsoid->setKeyEllipsoid({1, 2, 3, 4, 5, 6});
    ellipsoid->setSoftness(0.75);
    ellipsoidLayer.chromakey.algorithm = ellipsoid;

    Json::Value const layers = core::data::serializePresetToJson(preset, {}, nullptr, {})[tags::kLayers];
    EXPECT_FALSE(layers[0].isMember(tags::kSources));
    // Without an algorithm the chromakey object is still written, with its two plain settings and
    // no algorithm member.
    EXPECT_EQ(members(layers[0][tags::kChromakey]), (std::vector<std::string>{"blur_radius", "setup_mode"}));

    Json::Value const& hslKey = layers[1][tags::kChromakey][tags::kAlgorithm];
    EXPECT_EQ(hslKey[tags::kName].asString(), "hsl");
    Json::Value const& hue = hslKey[tags::kSettings][tags::kHueFilter];
    EXPECT_EQ(hue[tags::kCenter].asDouble(), 0.5);
    EXPECT_EQ(hue[tags::kTolerance].asDouble(), 0.25);
    EXPECT_EQ(hue[tags::kLeftSoftness].asDouble(), 0.125);
    EXPECT_EQ(hue[tags::kRightSoftness].asDouble(), 0.0625);
    EXPECT_TRUE(hslKey[tags::kSettings][tags::kSpillReductionEnabled].asBool());

    Json::Value const& yuvKey = layers[2][tags::kChromakey][tags::kAlgorithm];
    EXPECT_EQ(yuvKey[tags::kName].asString(), "yuv_ellipsoid");
    Json::Value const& description = yuvKey[tags::kSettings][tags::kEllipsoidDescription];
    EXPECT_EQ(description[tags::kCenter][tags::kV].asInt(), 3);
    EXPECT_EQ(description[tags::kSize][tags::kY].asInt(), 4);
    EXPECT_EQ(yuvKey[tags::kSettings][tags::kSoftness].asDouble(), 0.75);
}

TEST(PresetDocument, TransitionOutsideTheTableThrows)
{
    PresetInfo preset;
    // 999 has no name in the transition table. The exception leaves the serializer, so one bad
    // layer means no document at all.
    preset.layers.emplace_back().player.transition.type = static_cast<core::video::transition::Type>(999);
    EXPECT_THROW(core::data::serializePresetToJson(preset, {}, nullptr, {}), std::logic_error);
}

TEST(SourceObject, KindsWithoutConfigWriteNull)
{
    struct Case
    {
        src::Type type;
        char const* name;
    };
    // The numbers 12 and 40 both fall back to unknown. The other kinds have a name but nothing to
    // put in a config.
    for (auto const& [type, name] :
         {Case{static_cast<src::Type>(12), "unknown"}, Case{src::Type::FullScreen, "fullscreen"},
          Case{src::Type::CursorArea, "cursor_area"}, Case{src::Type::Game, "game"}, Case{src::Type::WebSource, "web"},
          Case{src::Type::RtmpSource, "rtmp"}, Case{static_cast<src::Type>(40), "unknown"}}) {
        SCOPED_TRACE(name);
        Json::Value const source = firstSource(presetWithSource(QSharedPointer<AnyKindInfo>::create(type)));
        EXPECT_EQ(source[tags::kType].asString(), name);
        // Needed beside the null check, because reading a missing member of a const value gives
        // null as well. The config must be there and hold null.
        EXPECT_TRUE(source.isMember(tags::kConfig));
        EXPECT_TRUE(source[tags::kConfig].isNull());
        // These sources have no crop either, and for that the members are missing, not null.
        EXPECT_FALSE(source.isMember(tags::kCroppedX));
    }
}

TEST(SourceObject, TemplateNamesAndHubCrop)
{
    auto camera = QSharedPointer<src::CameraInfo>::create(QStringLiteral("USB Cam"));
    auto screen = QSharedPointer<src::ScreenInfo>::create(QStringLiteral("HDMI-2"));
    PresetInfo preset;
    preset.layers.push_back(layerWith({camera, screen}));
    LiveSourceState live;
    // The set is keyed by the camera's own name, so the lookup has to use that name even when the
    // template text is written in its place.
    live.camerasCroppedAtHub.insert(QStringLiteral("USB Cam"));

    for (bool asTemplate : {false, true}) {
        SCOPED_TRACE(asTemplate);
        // The second option is the template one: it swaps names tied to this machine for general
        // ones, for the camera and the monitor alike.
        Json::Value const sources = core::data::serializePresetToJson(preset, {false, asTemplate}, nullptr,
                                                                      live)[tags::kLayers][0][tags::kSources];
        EXPECT_EQ(sources[0][tags::kConfig][tags::kName].asString(), asTemplate ? "Default Camera" : "USB Cam");
        // Asked with the camera's own name in both cases.
        EXPECT_TRUE(sources[0][tags::kConfig][tags::kCroppedAtHub].asBool());
        EXPECT_EQ(sources[1][tags::kConfig][tags::kMonitor].asString(), asTemplate ? "Primary Monitor" : "HDMI-2");
    }
    // The same camera with an empty live state: the crop flag depends on the set passed in, not on
    // the descriptor.
    EXPECT_FALSE(firstSource(preset, {}, {})[tags::kConfig][tags::kCroppedAtHub].asBool());
}

TEST(SourceObject, IpCameraCarriesItsSettingsButNeverThePassword)
{
    auto ipcam = QSharedPointer<src::IPCameraInfo>::create(QStringLiteral("Door"));
    PresetInfo const preset = presetWithSource(ipcam);

    // No stored camera of that name ("door" differs in case): the name alone.
    LiveSourceState live;
    // The descriptor knows just its name; address, buffer, login and the rest are looked up in
    // this list by exact name. A near match must not lend its settings.
    live.ipCameras.push_back({QStringLiteral("door"), QStringLiteral("rtsp://x"), 1, {}, {}, false, {}, false});
    Json::Value source = firstSource(preset, {}, live);
    EXPECT_EQ(members(source[tags::kConfig]), (std::vector<std::string>{"name"}));

    // Added after the near match, which stays in the list, so the lookup must pass over the first
    // entry to find this one.
    live.ipCameras.push_back({QStringLiteral("Door"), QStringLiteral("rtsp://10.0.0.5/live"), 300,
                              QStringLiteral("admin"), QStringLiteral("s3cret"), true, QRectF(0.1, 0.2, 0.5, 0.25),
                              true});
    // Template mode makes no difference for an IP camera: the same members and values are expected
    // in both rounds.
    for (bool asTemplate : {false, true}) {
        source = firstSource(preset, {false, asTemplate}, live);
        Json::Value const& config = source[tags::kConfig];
        EXPECT_EQ(members(config), (std::vector<std::string>{"authorization", "buffer", "cropped_at_hub", "login",
                                                             "name", "tcp", "url"}));
        EXPECT_EQ(config[tags::kUrl].asString(), "rtsp://10.0.0.5/live");
        EXPECT_EQ(config[tags::kLogin].asString(), "admin");
        EXPECT_EQ(config[tags::kBuffer].asInt(), 300);
        EXPECT_TRUE(config[tags::kTcp].asBool());
        // The crop comes from the stored camera's rectangle, not from the descriptor, and goes on
        // the source itself.
        EXPECT_EQ(source[tags::kCroppedY].asDouble(), 0.2);
        EXPECT_EQ(source[tags::kCroppedHeight].asDouble(), 0.25);
        // Searches the printed text of the whole source, so the password is also caught under an
        // unexpected member or inside another string.
        EXPECT_EQ(source.toStyledString().find("s3cret"), std::string::npos);
    }
}

TEST(SourceObject, BlankColourAndCustomArea)
{
    auto named = QSharedPointer<src::BlankInfo>::create(QColor(Qt::black));
    // 18, 52 and 86 are hex 12, 34 and 56. The source colour has six digits and no alpha, unlike
    // the eight-digit colours of a text object.
    auto other = QSharedPointer<src::BlankInfo>::create(QColor(18, 52, 86));
    auto area = QSharedPointer<src::CustomAreaInfo>::create();
    // Both corners belong to a QRect made from two points, so the width is 109 - 10 + 1 = 100 and
    // the height 219 - 20 + 1 = 200.
    area->setArea(QRect(QPoint(10, 20), QPoint(109, 219)));
    PresetInfo preset;
    preset.layers.push_back(layerWith({named, other, area}));
    Json::Value const sources =
        core::data::serializePresetToJson(preset, {}, nullptr, {})[tags::kLayers][0][tags::kSources];
    EXPECT_EQ(sources[0][tags::kConfig][tags::kColor].asString(), core::misc::colorName(Qt::black).toStdString());
    EXPECT_EQ(sources[1][tags::kConfig][tags::kColor].asString(), "#123456");
    Json::Value const& config = sources[2][tags::kConfig];
    EXPECT_EQ(config[tags::kX].asInt(), 10);
    EXPECT_EQ(config[tags::kY].asInt(), 20);
    EXPECT_EQ(config[tags::kWidth].asInt(), 100);
    EXPECT_EQ(config[tags::kHeight].asInt(), 200);
}

TEST(AudioDocuments, EmptyListsAreNull)
{
    // No microphones give a null document, not an empty array.
    EXPECT_TRUE(core::data::serializeMicrophonesToJson({}).isNull());
    core::info::AudioPlaylistInfo playlist;
    Json::Value document = core::data::serializeAudioPlaylistToJson(playlist);
    EXPECT_TRUE(document.isMember(tags::kItems));
    EXPECT_TRUE(document[tags::kItems].isNull());
    // The count holds for a playlist with no items, since the items member is kept with null in
    // it. A new playlist field has to raise this number.
    EXPECT_EQ(document.size(), 9u);

    playlist.items.push_back({QStringLiteral("/music/a.mp3"), QStringLiteral("File")});
    // Cast from plain numbers, so the test pins which number goes with which name: 2 is one and 17
    // is speech. Reordering either enumeration breaks it.
    playlist.loopMode = core::audio::player::IPlayer::LoopingMode(2);
    playlist.equalizerType = core::audio::effects::EqualizerType(17);
    document = core::data::serializeAudioPlaylistToJson(playlist);
    EXPECT_EQ(document[tags::kItems][0][tags::kFilename].asString(), "/music/a.mp3");
    EXPECT_EQ(document[tags::kItems][0][tags::kType].asString(), "File");
    EXPECT_EQ(document[tags::kLoopMode].asString(), "one");
    EXPECT_EQ(document[tags::kEqualizerType].asString(), "speech");
    // Not set above, so this is the default volume of the record.
    EXPECT_EQ(document[tags::kVolume].asDouble(), 0.5);

    core::info::MicInfo mic;
    mic.name = QStringLiteral("Desk mic");
    mic.volume = 0.3f;
    mic.delayMs = 40;
    // The same microphone twice gives two equal entries: the list is written as it stands, with no
    // merging by name.
    Json::Value const mics = core::data::serializeMicrophonesToJson({mic, mic});
    ASSERT_EQ(mics.size(), 2u);
    EXPECT_EQ(members(mics[0]), (std::vector<std::string>{"delay_ms", "effect_name", "is_system_sound", "mix_channels",
                                                          "muted", "name", "volume"}));
    EXPECT_EQ(mics[1][tags::kVolume].asDouble(), double(0.3f));
    EXPECT_EQ(mics[1][tags::kDelayMs].asInt(), 40);
}

} // namespace preset_serializer_test
