/*
 * Tests the binary bodies that serialize() writes and deserialize() reads for video source
 * descriptors. Descriptors built in C++ are written, read back and written again, while bodies
 * packed by a Python script show that the format holds without relying on the C++ writer. Other
 * tests cut bodies short, damage them, name kinds that have no body, or hand over streams in the
 * wrong state, and compare the exact exception text. The kind is not part of the body, so a caller
 * must pass the Type alongside the bytes. The Python script runs once, and its output is shared by
 * the tests that use it.
 */
#include "libcore/im/contact.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/info/none_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "libcore/video/source/info/serialization.h"
#include "libcore/video/source/info/video_call_info.h"
#include "libcore/video/source/info/youtube_info.h"

#include "tests/support/sqlite_cli.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace core::video::source::info;
using namespace std::chrono_literals;

using Quality = YoutubeInfo::Quality;

// An exception from serialize() passes through to the caller, so a test that expects a refusal and
// wants to see what was written must keep its own byte array instead of calling this.
QByteArray bodyOf(Info const& info)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    serialize(stream, &info);
    return bytes;
}

// Reads a body from a stream of its own, as playlist files give it, and says how much of it was consumed.
info_ptr readBody(QByteArray const& bytes, Type type, qint64* consumed = nullptr)
{
    // The buffer is kept as a named device so that its position can be asked for after reading;
    // that position is the number of bytes the reader took.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    info_ptr info(deserialize(stream, type, VersionStream::Version2));
    // Reached only when deserialize() has returned. If it throws, *consumed keeps the value the
    // caller gave it.
    if (consumed != nullptr)
        *consumed = buffer.pos();
    return info;
}

// Turns a refusal into a string that EXPECT_EQ can compare. Only std::runtime_error and types
// derived from it are caught; another exception leaves this function and fails the test. An
// ASSERT_ macro inside the lambda returns from the lambda alone, so the result is then still "<no
// error>", though the failure has been recorded.
std::string errorOf(std::function<void()> const& code)
{
    try {
        code();
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return "<no error>";
}

// One descriptor of every kind that has a body, each field away from its default.
std::vector<info_ptr> everyKind()
{
    // The rectangle must lie inside the frame, since the reader replaces others by the whole
    // frame: 0.125 + 0.5 = 0.625 and 0.25 + 0.625 = 0.875, both below 1. The values are sums of
    // powers of two, so doubles hold them exactly.
    QRectF const crop(0.125, 0.25, 0.5, 0.625);
    std::vector<info_ptr> infos;
    auto add = [&](Info* info, std::chrono::seconds duration = 0s, bool withCrop = true) {
        // The test guards the cast: a kind that answers false is not treated as a DurationInfo,
        // and the duration passed for it is ignored.
        if (info->canChangeDuration())
            static_cast<DurationInfo*>(info)->setDuration(duration);
        if (withCrop && info->hasCropInfo())
            info->cropInfo()->setCroppedRect(crop);
        // The list takes ownership of the raw pointer here, so callers of add() must not delete
        // it. The pointers camera and area stay usable just as long as the list keeps their
        // objects.
        infos.emplace_back(info);
    };
    add(new BlankInfo(QColor(10, 20, 30, 40)), 9s);
    // The name mixes characters of one and two UTF-16 units. U+1D11E needs a surrogate pair, so
    // the name has 11 units and its stored length is 22 bytes; counting characters instead would
    // give 20.
    auto* camera = new CameraInfo(QString::fromUtf8("Камера \u2728 \U0001D11E"));
    add(camera, 17s);
    // Left uncropped on purpose of coverage: its crop part is a single false flag, whereas a
    // cropped kind has the flag and four doubles after it.
    add(new CameraInfo("Plain"), 0s, false);
    add(new ImageInfo("/photos/a.b.png"), 5s);
    add(new MovieInfo("/clips/intro.mov"));
    add(new FullScreenInfo, 3s);
    add(new ScreenInfo("DELL U2720Q (2)"), 4s);
    auto* area = new CustomAreaInfo;
    // A negative left edge checks that coordinates are signed. The body holds edges, not a size,
    // and QRect's right and bottom are inclusive: here right is -100 + 640 - 1 = 539 and bottom is
    // 20 + 480 - 1 = 499. In the same way the Python rectangle 10, 20, 109, 219 reads as 100 by
    // 200.
    area->setArea(QRect(-100, 20, 640, 480));
    add(area, 6s);
    add(new CursorAreaInfo, 7s);
    add(new ApplicationInfo(0x3a00007, true, "xterm"), 8s);
    add(new ApplicationInfo(0x1, false), 0s);
    add(new IPCameraInfo("Door"), 10s);
    add(new YoutubeInfo("https://v.example/watch?v=1", "Talk", Quality(3)));
    add(new PocketStageInfo("Phone", "5F0B-22", 2), 11s);
    add(new NDISourceInfo("HOST (Cam 1)"), 12s);
    add(new PresentationInfo("/decks/plan.key"), 13s);
    // A negative duration has to survive as well, so the stored 64-bit value must stay signed.
    add(new PdfInfo("/docs/plan.pdf"), -1s);
    return infos;
}

// What compare() leaves out but the body keeps.
void expectSameStreamedFields(Info const& read, Info const& written)
{
    EXPECT_EQ(read.name(), written.name());
    // Checked before the rectangles, because a kind without a crop has no rectangle to compare.
    EXPECT_EQ(read.hasCropInfo(), written.hasCropInfo());
    if (read.hasCropInfo()) {
        EXPECT_EQ(read.cropInfo()->croppedRect(), written.cropInfo()->croppedRect());
    }
    if (read.type() == Type::PocketStage) {
        EXPECT_EQ(static_cast<PocketStageInfo const&>(read).apiVersion(),
                  static_cast<PocketStageInfo const&>(written).apiVersion());
    }
    if (read.type() == Type::Screen) {
        EXPECT_EQ(static_cast<ScreenInfo const&>(read).monitor(), static_cast<ScreenInfo const&>(written).monitor());
    }
}

// Combines three checks that catch different mistakes: the byte count finds a reader that stops
// early, compare() and the streamed fields find values that changed, and the second writing finds
// a stored field that none of the comparisons looks at.
TEST(DescriptorStreamTest, EveryKindRoundTrips)
{
    for (info_ptr const& written : everyKind()) {
        SCOPED_TRACE(written->typeName().toStdString() + " " + written->name().toStdString());
        QByteArray const body = bodyOf(*written);
        qint64 consumed = 0;
        info_ptr const read = readBody(body, written->type(), &consumed);
        ASSERT_TRUE(read);
        EXPECT_EQ(consumed, body.size());
        EXPECT_EQ(read->type(), written->type());
        EXPECT_TRUE(read->compare(written.data()));
        expectSameStreamedFields(*read, *written);
        // Written again, the body is the same bytes.
        EXPECT_EQ(bodyOf(*read), body);
    }
}

TEST(DescriptorStreamTest, VideoCallIsWrittenButNotRead)
{
    VideoCallInfo const call(std::make_shared<core::im::Contact>(4, "Bo"));
    QByteArray const body = bodyOf(call);
    // The body is one QString: a length of 4 bytes, then "B" and "o" as big-endian UTF-16. The
    // leading 00000004 is that length and not the 4 given to Contact, which is not stored.
    // fromHex() skips the space.
    EXPECT_EQ(body, QByteArray::fromHex("00000004 0042006f"));
    EXPECT_EQ(errorOf([&] { readBody(body, Type::VideoCall); }), "Type does not yet support.");
}

// The fixtures come from Python's struct module, following Qt's documented encodings, so that what is checked
// here is the format and not our writer's idea of it.
char const* const kFixtureEncoder = R"PY(
import struct
def s(text):
    if text is None:
        return struct.pack('>I', 0xFFFFFFFF)
    data = text.encode('utf-16-be')
    return struct.pack('>I', len(data)) + data
def i32(v): return struct.pack('>i', v)
def u32(v): return struct.pack('>I', v)
def i64(v): return struct.pack('>q', v)
def flag(v): return struct.pack('>?', v)
def color(spec, a, r, g, b): return struct.pack('>bHHHHH', spec, a, r, g, b, 0)
def rect(left, top, right, bottom): return struct.pack('>iiii', left, top, right, bottom)
def rectf(x, y, w, h): return struct.pack('>dddd', x, y, w, h)
fixtures = {
    'camera-A': i64(0) + s('A') + flag(False),
    'camera-unicode-null-crop-missing': i64(3) + s('Cam \u00e9 \U0001D11E'),
    'camera-null-name': i64(0) + s(None) + flag(False),
    'blank': color(1, 0xFFFF, 0xFFFF, 0x8080, 0x0000) + i64(7) + s('Amber'),
    'blank-hsv': color(2, 0xFFFF, 12000, 0xFFFF, 0xFFFF) + i64(0) + s('Hue 120'),
    'image-cropped': s('/p/a.b.png') + i64(3) + s('custom') + flag(True) + rectf(0.25, 0.0, 0.5, 1.0),
    'movie': s('/m/clip.mov') + s('clip') + flag(False),
    'full-screen-zero-width-crop': i64(10) + s('All displays') + flag(True) + rectf(0.0, 0.0, 0.0, 1.0),
    'full-screen-negative-crop': i64(10) + s('Fullscreen') + flag(True) + rectf(0.5, 0.5, 0.5, -0.5),
    'full-screen-nan-crop': i64(10) + s('Fullscreen') + flag(True) + rectf(float('nan'), 0.0, 0.5, 0.5),
    'full-screen-crop-beyond-frame': i64(10) + s('Fullscreen') + flag(True) + rectf(0.5, 0.0, 0.8, 1.0),
    'full-screen-crop-left-of-frame': i64(10) + s('Fullscreen') + flag(True) + rectf(-0.25, 0.0, 0.5, 1.0),
    'screen-no-crop-part': i64(0) + s('HDMI-1'),
    'custom-area': rect(10, 20, 109, 219) + i64(0) + s('Fixed screen area') + flag(False),
    'cursor-area': i64(60) + s('Area around cursor'),
    'application': i32(0) + u32(0x01234567) + flag(True) + i64(0) + s('Terminal') + flag(False),
    'application-older-head': i32(0x00400001) + i64(2) + s('xterm') + flag(False),
    'application-high-window': i32(0) + u32(0x80000000) + flag(False) + i64(0) + s('w') + flag(False),
    'application-top-window': i32(0) + u32(0xFFFFFFFF) + flag(False) + i64(0) + s('w') + flag(False),
    'ip-camera': i64(15) + s('Door'),
    'youtube': s('https://v/x') + i32(2) + s('Talk') + flag(True) + rectf(0.1, 0.2, 0.3, 0.4),
    'pocket-stage': s('guid-1') + i64(0) + s('Phone') + i32(3),
    'pocket-stage-short': s('guid-1') + i64(0) + s('Phone'),
    'ndi': s('HOST (Cam)') + i64(0) + s('HOST (Cam)') + flag(False),
    'presentation': s('/d/plan.key') + i64(5) + s('/d/plan.key'),
    'pdf': s('/d/plan.pdf') + i64(-5) + s('/d/plan.pdf'),
    # Bodies that must be refused.
    'odd-string-length': i64(0) + u32(3) + b'\x00A\x00',
    'string-longer-than-body': i64(0) + u32(0x7FFFFFFE) + b'\x00A',
    'unknown-colour-model': color(9, 0xFFFF, 1, 2, 3) + i64(0) + s('x'),
    'crop-rect-cut': s('/p/a.png') + i64(0) + s('a') + flag(True) + rectf(0.0, 0.0, 0.5, 0.5)[:20],
    'api-version-cut': s('g') + i64(0) + s('P') + b'\x00\x03',
    'duration-cut': i64(0)[:5],
}
for name, data in fixtures.items():
    print(name, data.hex())
)PY";

// The map is filled on the first call and then reused, so Python starts once for the whole run. If
// the lambda throws, the static stays uninitialized and the next call tries again. Needs python3
// to be found by runCommand().
QMap<QString, QByteArray> const& fixtures()
{
    static QMap<QString, QByteArray> const map = [] {
        QMap<QString, QByteArray> result;
        auto const run = test_support::runCommand({"python3", "-c", kFixtureEncoder});
        if (run.status != 0)
            throw std::runtime_error("the fixture encoder failed: " + run.output);
        for (QByteArray const& line : QByteArray::fromStdString(run.output).split('\n')) {
            // A line is a name, a space and hex digits. An empty body prints just the name and a
            // space, which trimming reduces to one part; the empty piece after the last line break
            // also gives one part, but an empty one, and is skipped.
            QList<QByteArray> const parts = line.trimmed().split(' ');
            if (parts.size() == 2)
                result.insert(QString::fromLatin1(parts[0]), QByteArray::fromHex(parts[1]));
            else if (parts.size() == 1 && !parts[0].isEmpty())
                result.insert(QString::fromLatin1(parts[0]), QByteArray()); // an empty body
        }
        return result;
    }();
    return map;
}

// The cast is unchecked: T must be the class the descriptor was made as. The reference is valid
// while the descriptor lives.
template <typename T> T const& as(info_ptr const& info)
{
    return *static_cast<T const*>(info.data());
}

TEST(DescriptorStreamTest, BodiesOfAnIndependentEncoderRead)
{
    // The rectangle expected for an uncropped source, and also the one that replaces a stored
    // rectangle the reader does not accept.
    QRectF const whole(0, 0, 1, 1);
    struct Case
    {
        char const* fixture;
        Type type;
        // Whether our writer gives back the very same bytes (it always writes the optional parts, and only
        // usable rectangles).
        bool canonical;
        std::function<void(info_ptr const&)> check;
    };
    Case const cases[] = {
        {"camera-A", Type::Camera, true,
         [&](info_ptr const& info) {
             // The 15 bytes are eight of duration, four of string length (2), two for "A" and one
             // false crop flag.
             EXPECT_EQ(info->name(), "A");
             EXPECT_EQ(as<CameraInfo>(info).duration(), 0s);
             EXPECT_EQ(info->cropInfo()->croppedRect(), whole);
         }},
        {"camera-unicode-null-crop-missing", Type::Camera, false,
         [&](info_ptr const& info) {
             EXPECT_EQ(info->name(), QString::fromUtf8("Cam \u00e9 \U0001D11E"));
             EXPECT_EQ(as<CameraInfo>(info).duration(), 3s);
             // The body ends after the name, with no crop flag. That reads as uncropped; writing
             // it again adds the flag byte, so the case is not canonical.
             EXPECT_FALSE(info->cropInfo()->cropEnabled());
         }},
        {"camera-null-name", Type::Camera, false, [](info_ptr const& info) { EXPECT_TRUE(info->name().isEmpty()); }},
        {"blank", Type::Blank, true,
         [](info_ptr const& info) {
             // Qt stores colour channels in 16 bits. An 8-bit value is widened by multiplying with
             // 0x101, so 128 becomes 0x8080, the green value in the fixture.
             EXPECT_EQ(as<BlankInfo>(info).color(), QColor(255, 128, 0));
             EXPECT_EQ(as<BlankInfo>(info).duration(), 7s);
             EXPECT_EQ(info->name(), "Amber");
         }},
        {"blank-hsv", Type::Blank, true,
         [](info_ptr const& info) {
             QColor const color = as<BlankInfo>(info).color();
             // The colour model must be kept as stored, or the body written again would differ.
             // Hue is in hundredths of a degree: 12000 is 120 degrees, which at full saturation
             // and value is pure green.
             EXPECT_EQ(color.spec(), QColor::Hsv);
             EXPECT_EQ(color.toRgb(), QColor(0, 255, 0));
         }},
        {"image-cropped", Type::Image, true,
         [](info_ptr const& info) {
             EXPECT_EQ(as<ImageInfo>(info).file(), "/p/a.b.png");
             EXPECT_EQ(info->name(), "custom");
             EXPECT_EQ(as<ImageInfo>(info).duration(), 3s);
             EXPECT_EQ(info->cropInfo()->croppedRect(), QRectF(0.25, 0, 0.5, 1));
         }},
        {"movie", Type::Movie, true,
         [](info_ptr const& info) {
             EXPECT_EQ(as<MovieInfo>(info).file(), "/m/clip.mov");
             EXPECT_EQ(info->name(), "clip");
         }},
        {"full-screen-zero-width-crop", Type::FullScreen, false,
         [&](info_ptr const& info) {
             EXPECT_EQ(info->name(), "All displays");
             // A width of 0 falls back to the whole frame without refusing the body. The next four
             // cases show the same for a negative height, a NaN, a right edge at 0.5 + 0.8 = 1.3
             // and a left edge at -0.25.
             EXPECT_EQ(info->cropInfo()->croppedRect(), whole);
         }},
        {"full-screen-negative-crop", Type::FullScreen, false,
         [&](info_ptr const& info) { EXPECT_EQ(info->cropInfo()->croppedRect(), whole); }},
        {"full-screen-nan-crop", Type::FullScreen, false,
         [&](info_ptr const& info) { EXPECT_EQ(info->cropInfo()->croppedRect(), whole); }},
        // A crop reaching outside the frame would have the layer draw from outside its picture.
        {"full-screen-crop-beyond-frame", Type::FullScreen, false,
         [&](info_ptr const& info) { EXPECT_EQ(info->cropInfo()->croppedRect(), whole); }},
        {"full-screen-crop-left-of-frame", Type::FullScreen, false,
         [&](info_ptr const& info) { EXPECT_EQ(info->cropInfo()->croppedRect(), whole); }},
        {"screen-no-crop-part", Type::Screen, false,
         [&](info_ptr const& info) {
             EXPECT_EQ(info->name(), "HDMI-1");
             // The body has a single string for a screen, and both the name and the monitor come
             // from it.
             EXPECT_EQ(as<ScreenInfo>(info).monitor(), "HDMI-1");
             EXPECT_EQ(info->cropInfo()->croppedRect(), whole);
         }},
        {"custom-area", Type::CustomArea, true,
         [](info_ptr const& info) { EXPECT_EQ(as<CustomAreaInfo>(info).area(), QRect(10, 20, 100, 200)); }},
        {"cursor-area", Type::CursorArea, true,
         [](info_ptr const& info) {
             EXPECT_EQ(as<CursorAreaInfo>(info).duration(), 60s);
             // Kinds without a crop have no crop flag either; this body ends with the name.
             EXPECT_FALSE(info->hasCropInfo());
         }},
        {"application", Type::Application, true,
         [](info_ptr const& info) {
             // A leading 0 announces the layout with the window identifier and the capture flag
             // after it.
             EXPECT_EQ(as<ApplicationInfo>(info).window(), 0x01234567u);
             EXPECT_TRUE(as<ApplicationInfo>(info).isCapturedByArea());
             EXPECT_EQ(info->name(), "Terminal");
         }},
        {"application-older-head", Type::Application, false,
         [](info_ptr const& info) {
             // Here the first number is not 0, so it is itself the window identifier, and the
             // duration follows at once. There is no capture flag in this layout, which reads as
             // false. Written again the body gets the leading 0 and the flag, so the bytes differ.
             EXPECT_EQ(as<ApplicationInfo>(info).window(), 0x00400001u);
             EXPECT_FALSE(as<ApplicationInfo>(info).isCapturedByArea());
             EXPECT_EQ(as<ApplicationInfo>(info).duration(), 2s);
             EXPECT_EQ(info->name(), "xterm");
         }},
        // Not sign-extended: the identifier comes back as it was written.
        {"application-high-window", Type::Application, true,
         [](info_ptr const& info) { EXPECT_EQ(as<ApplicationInfo>(info).window(), 0x80000000u); }},
        {"application-top-window", Type::Application, true,
         [](info_ptr const& info) { EXPECT_EQ(as<ApplicationInfo>(info).window(), 0xFFFFFFFFu); }},
        {"ip-camera", Type::IpCamera, true,
         [](info_ptr const& info) {
             EXPECT_EQ(info->name(), "Door");
             EXPECT_EQ(as<IPCameraInfo>(info).duration(), 15s);
         }},
        {"youtube", Type::Youtube, true,
         [](info_ptr const& info) {
             EXPECT_EQ(as<YoutubeInfo>(info).url(), "https://v/x");
             EXPECT_EQ(as<YoutubeInfo>(info).quality(), Quality(2));
             EXPECT_EQ(info->name(), "Talk");
             EXPECT_EQ(info->cropInfo()->croppedRect(), QRectF(0.1, 0.2, 0.3, 0.4));
         }},
        {"pocket-stage", Type::PocketStage, true,
         [](info_ptr const& info) {
             EXPECT_EQ(as<PocketStageInfo>(info).guid(), "guid-1");
             EXPECT_EQ(as<PocketStageInfo>(info).apiVersion(), 3);
             EXPECT_EQ(info->name(), "Phone");
         }},
        {"pocket-stage-short", Type::PocketStage, false,
         [](info_ptr const& info) {
             // The trailing version number is optional, and 0 stands for its absence.
             EXPECT_EQ(as<PocketStageInfo>(info).apiVersion(), 0);
             EXPECT_EQ(info->name(), "Phone");
         }},
        {"ndi", Type::NDI, true,
         [](info_ptr const& info) { EXPECT_EQ(as<NDISourceInfo>(info).ndiSourceName(), "HOST (Cam)"); }},
        {"presentation", Type::Presentation, true,
         [](info_ptr const& info) {
             EXPECT_EQ(as<PresentationInfo>(info).path(), "/d/plan.key");
             EXPECT_EQ(as<PresentationInfo>(info).duration(), 5s);
         }},
        {"pdf", Type::Pdf, true,
         [](info_ptr const& info) {
             EXPECT_EQ(as<PdfInfo>(info).path(), "/d/plan.pdf");
             EXPECT_EQ(as<PdfInfo>(info).duration(), -5s);
         }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.fixture);
        // QMap::value() returns an empty array for an unknown key, so a misspelled fixture name
        // would otherwise look like a body that was cut short.
        ASSERT_TRUE(fixtures().contains(c.fixture));
        QByteArray const body = fixtures().value(c.fixture);
        qint64 consumed = 0;
        info_ptr const info = readBody(body, c.type, &consumed);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->type(), c.type);
        EXPECT_EQ(consumed, body.size());
        c.check(info);
        // The flag adds a check and nothing more: where it is false, the bytes written again are
        // not looked at.
        if (c.canonical) {
            EXPECT_EQ(bodyOf(*info).toHex().toStdString(), body.toHex().toStdString());
        }
    }
    // The smallest whole body, byte for byte.
    EXPECT_EQ(fixtures().value("camera-A"), QByteArray::fromHex("0000000000000000 00000002 0041 00"));
}

// Two messages are told apart. A damaged body has its bytes but they make no sense, such as a
// UTF-16 length of 3, which is odd, or colour model 9. A body that ends early promises more than
// it has: 0x7FFFFFFE string bytes with two left, 20 of the 32 bytes of a rectangle, two of the
// four of a version, or five of the eight of a duration.
TEST(DescriptorStreamTest, DamagedBodiesAreRefused)
{
    struct Case
    {
        char const* fixture;
        Type type;
        char const* error;
    } const cases[] = {
        {"odd-string-length", Type::Camera, "Data stream holds a damaged body."},
        {"string-longer-than-body", Type::Camera, "Data stream ends inside the body."},
        {"unknown-colour-model", Type::Blank, "Data stream holds a damaged body."},
        {"crop-rect-cut", Type::Image, "Data stream ends inside the body."},
        {"api-version-cut", Type::PocketStage, "Data stream ends inside the body."},
        {"duration-cut", Type::IpCamera, "Data stream ends inside the body."},
    };
    for (auto const& c : cases) {
        ASSERT_TRUE(fixtures().contains(c.fixture)) << c.fixture;
        EXPECT_EQ(errorOf([&] { readBody(fixtures().value(c.fixture), c.type); }), c.error) << c.fixture;
    }
}

// Every prefix of a whole body either reads (where only optional parts are missing) or fails cleanly; the
// reader never takes more than the stream holds.
TEST(DescriptorStreamTest, CutBodiesFailExceptWhereOnlyOptionalPartsAreMissing)
{
    for (info_ptr const& written : everyKind()) {
        SCOPED_TRACE(written->typeName().toStdString() + " " + written->name().toStdString());
        QByteArray const body = bodyOf(*written);
        // The lengths that end before an optional part: before the crop flag, and for a phone before its link
        // version.
        std::vector<int> readable = {int(body.size())};
        // The crop part is one flag byte, plus four doubles of 8 bytes when cropping is on. A
        // cropped body of N bytes therefore also reads at N - 33, an uncropped one at N - 1.
        // Lengths in between have a flag or rectangle that is incomplete and must fail. Kinds
        // without a crop give a null pointer here and add no length.
        if (CropInfo const* crop = written->cropInfo())
            readable.push_back(body.size() - 1 - (crop->cropEnabled() ? 32 : 0));
        // The version is a 32-bit number at the end. For the phone in everyKind() the body is 18 +
        // 8 + 14 + 4 = 44 bytes, so 40 reads as well.
        if (written->type() == Type::PocketStage)
            readable.push_back(body.size() - 4);
        for (int length = 0; length <= body.size(); ++length) {
            bool const expectRead = std::find(readable.begin(), readable.end(), length) != readable.end();
            std::string const error = errorOf([&] {
                // Starts at a value that no length equals, so that a count left unset cannot pass
                // for the empty prefix.
                qint64 consumed = -1;
                info_ptr const info = readBody(body.left(length), written->type(), &consumed);
                ASSERT_TRUE(info);
                EXPECT_EQ(consumed, length);
            });
            if (expectRead) {
                EXPECT_EQ(error, "<no error>") << "length " << length;
            } else {
                EXPECT_EQ(error, "Data stream ends inside the body.") << "length " << length;
            }
        }
    }
}

// The kind has to be judged before the first read, so that a refused descriptor leaves the stream
// where it was.
TEST(DescriptorStreamTest, KindsWithoutABodyAreRefusedWithoutTouchingTheStream)
{
    for (int const value : {10, 12, 15, 16, 17, 21, 1000, -1}) {
        QBuffer buffer;
        // With 64 bytes at hand the refusal cannot come from a stream that is too short, and a
        // read of even one byte would show in the position.
        buffer.setData(QByteArray(64, '\0'));
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        EXPECT_EQ(errorOf([&] { deserialize(stream, Type(value), VersionStream::Version1); }),
                  "Type does not yet support.")
            << value;
        EXPECT_EQ(buffer.pos(), 0) << value;
    }

    // None has no body: nothing is read and no descriptor made.
    QBuffer buffer;
    buffer.setData(QByteArray(8, '\0'));
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    // Reading None gives a null pointer and no exception, so callers must be ready for null.
    // Writing None, further down, does throw.
    EXPECT_EQ(deserialize(stream, Type::None, VersionStream::Version2), nullptr);
    EXPECT_EQ(buffer.pos(), 0);

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    NoneInfo const none;
    EXPECT_EQ(errorOf([&] { serialize(out, &none); }), "Type does not yet support.");
    // The refusal comes before the first write, so no partial body is left behind.
    EXPECT_TRUE(bytes.isEmpty());
}

// Each stream is unusable in one way: no device, a device open in the wrong direction, or an error
// status set earlier. The camera is a kind that can be written and read, so the refusal is due to
// the stream.
TEST(DescriptorStreamTest, StreamsThatCannotBeUsedAreRefused)
{
    CameraInfo const camera("A");
    QDataStream noDevice;
    EXPECT_EQ(errorOf([&] { serialize(noDevice, &camera); }), "Invalid io device.");
    EXPECT_EQ(errorOf([&] { deserialize(noDevice, Type::Camera, VersionStream::Version2); }), "Invalid io device.");

    QByteArray const body = bodyOf(camera);
    QBuffer readOnly;
    readOnly.setData(body);
    readOnly.open(QIODevice::ReadOnly);
    QDataStream readStream(&readOnly);
    EXPECT_EQ(errorOf([&] { serialize(readStream, &camera); }), "Data stream must be writable.");
    // The same buffer serves the last check below, which relies on its data and position being
    // untouched here.
    EXPECT_EQ(readOnly.data(), body);

    QBuffer writeOnly;
    writeOnly.open(QIODevice::WriteOnly);
    QDataStream writeStream(&writeOnly);
    EXPECT_EQ(errorOf([&] { deserialize(writeStream, Type::Camera, VersionStream::Version2); }),
              "Data stream must be readable.");

    // A stream that has already failed cannot tell a short body from its own failure.
    readStream.setStatus(QDataStream::ReadPastEnd);
    // The body is whole and the position is still 0, so this would read well but for the status
    // set above.
    EXPECT_EQ(errorOf([&] { deserialize(readStream, Type::Camera, VersionStream::Version2); }),
              "Data stream has already failed.");
    EXPECT_EQ(readOnly.pos(), 0);
}

// Window identifiers keep all 32 bits and come back unchanged; a larger one is refused rather than cut.
TEST(DescriptorStreamTest, WindowIdentifiersAtTheEdgesOfTheField)
{
    struct Case
    {
        std::uint64_t window;
        char const* field; // the stored qint32, in hexadecimal
    } const cases[] = {
        {0x1FFFFFFF, "1fffffff"}, // the largest X11 resource identifier
        {0x7FFFFFFF, "7fffffff"},
        {0x80000000, "80000000"},
        {0xFFFFFFFF, "ffffffff"},
    };
    for (auto const& c : cases) {
        ApplicationInfo const written(c.window, true, "w");
        QByteArray const body = bodyOf(written);
        // The first nine bytes are the leading 0 (four), the identifier (four) and the capture
        // flag (one). For 0x80000000 that is 00000000 80000000 01.
        EXPECT_EQ(body.left(9).toHex(), QByteArray("00000000") + c.field + "01") << c.window;
        info_ptr const read = readBody(body, Type::Application);
        ASSERT_TRUE(read);
        EXPECT_EQ(as<ApplicationInfo>(read).window(), c.window);
    }

    // Cut to 32 bits these would become 0 and 1: the first would put a 0 in the identifier field,
    // and the second would name a different window.
    for (std::uint64_t const window : {std::uint64_t(0x100000000), std::uint64_t(0xFFFFFFFF00000001)}) {
        ApplicationInfo const tooLarge(window, false);
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        EXPECT_EQ(errorOf([&] { serialize(stream, &tooLarge); }), "Window identifier does not fit the stream.");
        // Even the leading 0 must not have been written, so the range has to be checked before
        // anything goes into the stream.
        EXPECT_TRUE(bytes.isEmpty());
    }
}

} // namespace
