/*
 * Packages described by a Package are zipped into a temporary folder, effects are made from their
 * paths, and what they draw on a frame of one ground colour is measured with drawnRect().
 * Rectangles of effects are fractions of the frame, those of drawnRect() are pixels, and the tests
 * trace one into the other for frames of several shapes. Drawing has state: it tells the effect
 * the frame's size and moves a lower third's fade by one step, while animations run by the clock,
 * so the order and number of draw() calls matter. Other tests cover saved settings, the pointer
 * and refused packages.
 */
#include "libcore/video/effects/vzv2/objects/animated_object_effect.h"
#include "libcore/video/effects/vzv2/objects/lower_third_effect.h"
#include "libcore/video/effects/vzv2/objects/object_effect.h"

#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/libcore/video/effects/vzv2/animation_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

VZ_USE_TEST_MAIN(gui_application);

using core::video::effects::EffectHash;
using core::video::effects::EffectType;
using core::video::effects::EngineType;
using core::video::effects::VisualState;
using core::video::effects::vzv2::AnimatedObjectEffect;
using core::video::effects::vzv2::LowerThirdEffect;
using core::video::effects::vzv2::ObjectEffect;

namespace object_effects_test {

// No test picture may contain this exact colour, or drawnRect() would take its pixels for
// untouched ones.
QColor const ground(10, 20, 30);
QColor const picture(250, 40, 40);

QByteArray squarePicture()
{
    return effects_test::imageBytes(effects_test::filledImage(64, 64, picture), "PNG");
}

// What goes into a test package. The type is JSON text with its own quotes; a missing optional
// leaves the member out, whereas an empty image still writes an empty member.
struct Package
{
    Package(std::string type = "\"object\"", std::optional<std::string> properties = std::nullopt,
            std::optional<QByteArray> image = squarePicture(), std::string imageName = "images/main/picture.png")
        : type(std::move(type)), properties(std::move(properties)), image(std::move(image)),
          imageName(std::move(imageName))
    {}

    std::string type;
    std::optional<std::string> properties;
    std::optional<QByteArray> image;
    std::string imageName;
};

std::string makePackage(test_support::TempFolder const& folder, std::string const& name, Package const& package)
{
    std::vector<effects_test::Member> members{{"effect.json", effects_test::effectJson({}, package.type)}};
    if (package.image)
        members.push_back({package.imageName, *package.image});
    if (package.properties)
        members.push_back({"properties.json", QByteArray::fromStdString(*package.properties)});
    auto const path = folder.path() / (name + ".vzv");
    effects_test::makeZip(path, members);
    return path.string();
}

QImage frame(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised, so the ground has to be filled in before a test can
    // tell what was drawn.
    image.fill(ground);
    return image;
}

// The tolerance holds for each channel by itself; 0 asks for the exact colour.
bool near(QColor const& a, QColor const& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The bounding rectangle of the pixels that are no longer the ground.
QRect drawnRect(QImage const& image)
{
    // A null rectangle united with a pixel gives that pixel, so an untouched image returns an
    // empty rectangle. Gaps inside the bounds do not show, which is why tests also look at single
    // pixels.
    QRect rect;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(image.pixelColor(x, y), ground, 0))
                rect |= QRect(x, y, 1, 1);
    return rect;
}

void expectRect(QRectF const& actual, QRectF const& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// The layout saveSettings() is held to: x, y, width and height as doubles of 8 bytes, 32 bytes
// together, with no header.
QByteArray areaSettings(QRectF const& rect)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << rect.x() << rect.y() << rect.width() << rect.height();
    return bytes;
}

std::string const placed = R"({"position": [0.1, 0.2], "size": [0.3, 0.4]})";

// A square picture placed at 30 % of a 1000 by 500 frame is 300 pixels a side; on a square frame of 500 it stays
// 300 pixels, which is now 60 % of the width.
TEST(Vzv2ObjectEffect, PlacedPictureKeepsItsPixelSizeWhenTheFrameChanges)
{
    test_support::TempFolder folder;
    ObjectEffect effect(EffectHash(), QString::fromStdString(makePackage(folder, "placed", {"\"object\"", placed})),
                        false, QByteArray());
    EXPECT_EQ(effect.type(), EffectType::Vzv2Object);
    EXPECT_EQ(effect.engineType(), EngineType::Object);

    QImage wide = frame(1000, 500);
    effect.draw(&wide, nullptr);
    test_support::keepPicture(wide, "vzv2_object_1000x500");
    // 0.3 of 1000 is 300 pixels of width. The picture is square, so the height is 300 pixels too,
    // 0.6 of 500, and the package's 0.4 gives way.
    expectRect(effect.rect(), QRectF(0.1, 0.2, 0.3, 0.6));
    EXPECT_EQ(drawnRect(wide), QRect(100, 100, 300, 300));
    EXPECT_TRUE(near(wide.pixelColor(250, 250), picture));

    QImage square = frame(500, 500);
    effect.draw(&square, nullptr);
    test_support::keepPicture(square, "vzv2_object_500x500");
    // The 300 pixels are now 0.6 of both sides, while the corner stays at its fractions: 0.1 and
    // 0.2 of 500 put it at (50, 100).
    expectRect(effect.rect(), QRectF(0.1, 0.2, 0.6, 0.6));
    EXPECT_EQ(drawnRect(square), QRect(50, 100, 300, 300));

    // The stack tells the effect of a new output size before it draws into it.
    effect.updateEffectArea(QSize(1000, 500));
    expectRect(effect.rect(), QRectF(0.1, 0.2, 0.3, 0.6));
}

TEST(Vzv2ObjectEffect, WithoutPropertiesOrAsFullFrameKindThePictureIsStretched)
{
    test_support::TempFolder folder;
    auto const bare = makePackage(folder, "bare", {});
    auto const fullscreen = makePackage(folder, "fullscreen", {"\"fullscreen_object\"", placed});
    struct Case
    {
        std::string path;
        bool fullscreen;
        QByteArray settings;
    };
    // The second case carries both a placement in its package and a saved rectangle, and the
    // full-frame flag has to win over the two.
    for (auto const& [path, full, settings] :
         {Case{bare, false, QByteArray()}, Case{fullscreen, true, areaSettings(QRectF(0.5, 0.5, 0.2, 0.2))}}) {
        SCOPED_TRACE(path);
        ObjectEffect effect(EffectHash(), QString::fromStdString(path), full, settings);
        QImage image = frame(320, 180);
        effect.draw(&image, nullptr);
        test_support::keepPicture(image, full ? "vzv2_object_fullscreen" : "vzv2_object_without_properties");
        EXPECT_TRUE(near(image.pixelColor(0, 0), picture));
        EXPECT_TRUE(near(image.pixelColor(319, 179), picture));
        EXPECT_EQ(drawnRect(image), QRect(0, 0, 320, 180));
        // The point lies inside the effect, yet the press is not taken: a stretched picture cannot
        // be dragged.
        EXPECT_FALSE(effect.mouseLeftButtonPressEvent(QPointF(0.5, 0.5)));
        effect.updateEffectArea(QSize(100, 400));
        expectRect(effect.rect(), QRectF(0, 0, 1, 1));
        for (QPointF const point : {QPointF(0, 0), QPointF(1, 1), QPointF(0.3, 0.9)})
            EXPECT_TRUE(effect.contains(point));
    }
}

TEST(Vzv2ObjectEffect, SavedSettingsRestoreAMovedObject)
{
    test_support::TempFolder folder;
    auto const path = QString::fromStdString(makePackage(folder, "placed", {"\"object\"", placed}));
    ObjectEffect moved(EffectHash(), path, false, QByteArray());
    moved.setRect(QRectF(0.5, 0.25, 0.2, 0.2));
    QByteArray const settings = moved.saveSettings();
    // Compared byte for byte, so a new order or number type in the settings fails here before it
    // makes saved ones unreadable.
    EXPECT_EQ(settings, areaSettings(QRectF(0.5, 0.25, 0.2, 0.2)));

    ObjectEffect restored(EffectHash(), path, false, settings);
    expectRect(restored.rect(), QRectF(0.5, 0.25, 0.2, 0.2));
    // 20 bytes end in the middle of the width, after two whole doubles. Such settings, like empty
    // ones, leave the package's placement, whose height is still 0.4 because nothing has been
    // drawn.
    for (QByteArray const& unusable : {QByteArray(), settings.left(20)}) {
        ObjectEffect fresh(EffectHash(), path, false, unusable);
        expectRect(fresh.rect(), QRectF(0.1, 0.2, 0.3, 0.4));
    }
}

// With focus, a press inside and a move drag the picture; a press outside is not taken.
TEST(Vzv2ObjectEffect, PointerMovesThePictureWhenFocused)
{
    test_support::TempFolder folder;
    ObjectEffect effect(EffectHash(), QString::fromStdString(makePackage(folder, "placed", {"\"object\"", placed})),
                        false, QByteArray());
    EXPECT_FALSE(effect.mouseLeftButtonPressEvent(QPointF(0.9, 0.9)));
    ASSERT_TRUE(effect.mouseLeftButtonPressEvent(QPointF(0.2, 0.4)));
    effect.mouseMoveEvent(QPointF(0.3, 0.4));
    expectRect(effect.rect(), QRectF(0.1, 0.2, 0.3, 0.4)); // no focus, no move
    effect.setFocus();
    effect.mouseMoveEvent(QPointF(0.3, 0.45));
    effect.mouseLeftButtonReleaseEvent(QPointF(0.3, 0.45));
    // The drag counts from the pressed point (0.2, 0.4): 0.1 to the right and 0.05 down, added to
    // (0.1, 0.2). The move without focus has left no trace.
    expectRect(effect.rect(), QRectF(0.2, 0.25, 0.3, 0.4));

    QImage preview(200, 100, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::white);
    QPainter painter(&preview);
    effect.drawForUser(&painter, QRectF(0, 0, 200, 100));
    painter.end();
    test_support::keepPicture(preview, "vzv2_object_focus_frame");
    // On 200 by 100 the rectangle runs from (40, 25) to (100, 65), so x 41 lies on the left line
    // of the focus frame and (70, 50) well inside, which stays white because the picture itself is
    // not painted here.
    EXPECT_EQ(preview.pixelColor(41, 50), QColor("#4094F7"));
    EXPECT_EQ(preview.pixelColor(70, 50), QColor(Qt::white));
}

// A PNG of one colour, `side` pixels square, written row by row by python3's zlib so that neither the test nor a
// tool holds the whole picture in memory.
QByteArray bigPng(int side)
{
    test_support::TempFolder folder;
    auto const path = folder.path() / "big.png";
    // A row is the filter byte 0 and three bytes per pixel, fa 28 28 being the same colour as the
    // constant picture: 27001 bytes for a side of 9000. Rows of one colour compress to very
    // little, so a valid picture of this size stays small as a file.
    effects_test::python("import sys, struct, zlib\n"
                         "w = h = int(sys.argv[2])\n"
                         "def chunk(kind, data):\n"
                         "    crc = zlib.crc32(kind + data) & 0xffffffff\n"
                         "    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', crc)\n"
                         "row = b'\\x00' + b'\\xfa\\x28\\x28' * w\n"
                         "c = zlib.compressobj(1)\n"
                         "parts = [c.compress(row) for _ in range(h)] + [c.flush()]\n"
                         "ihdr = struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)\n"
                         "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', ihdr) +\n"
                         "    chunk(b'IDAT', b''.join(parts)) + chunk(b'IEND', b''))\n",
                         {path.string(), std::to_string(side)});
    QFile file(QString::fromStdString(path.string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Damaged pictures, and a picture of 9000 by 9000 pixels (300 MB decoded, on the factory thread), give an effect
// that draws nothing.
TEST(Vzv2ObjectEffect, PictureThatDoesNotDecodeDrawsNothing)
{
    test_support::TempFolder folder;
    // A damaged start, an empty member, and a well-formed picture that takes 324 million bytes at
    // four a pixel.
    for (QByteArray const& bytes : {QByteArray("\x89PNG broken"), QByteArray(), bigPng(9000)}) {
        Package package{"\"object\"", placed, bytes, "images/main/picture.png"};
        // Making the effect succeeds: an undecodable picture is not refused, in contrast to a
        // missing one.
        ObjectEffect effect(EffectHash(), QString::fromStdString(makePackage(folder, "broken", package)), false,
                            QByteArray());
        QImage image = frame(200, 100);
        effect.draw(&image, nullptr);
        // Drawing is tried again after a change of size, as a placement worked out anew must not
        // paint anything either.
        effect.updateEffectArea(QSize(300, 100));
        effect.draw(&image, nullptr);
        EXPECT_TRUE(drawnRect(image).isEmpty());
    }
}

// Packages that cannot give a placed picture are refused when the effect is made, whichever of the three it is.
TEST(Vzv2ObjectEffects, DamagedPackagesAreRefused)
{
    test_support::TempFolder folder;
    struct Case
    {
        char const* name;
        Package package;
        std::string error;
    };
    std::string const positionError = "Effect properties need a position and a size of two numbers each";
    // The properties objects of the cases share this, so that the lower third and the animated
    // object get past their own needs and fail for the same reason as the plain object.
    std::string const lowers = R"("canvas_aspect": 1.5, "animation_type": "gif")";
    std::string const whole = "{" + lowers + R"(, "position": [0.1, 0.2], "size": [0.3, 0.4]})";
    // Packages without a usable picture come first, then properties that are no object, then
    // unusable positions and sizes. A member named images/main/ has no file name after the folder,
    // so it does not count as a picture.
    std::vector<Case> const cases{
        {"no_picture", {"\"object\"", whole, std::nullopt}, "Did not find effect images"},
        {"folder_only", {"\"object\"", whole, QByteArray("x"), "images/main/"}, "Did not find effect images"},
        {"not_json", {"\"object\"", std::string("{position")}, "Effect properties are not a JSON object"},
        {"array", {"\"object\"", std::string("[1, 2]")}, "Effect properties are not a JSON object"},
        {"no_size", {"\"object\"", std::string(R"({)" + lowers + R"(, "position": [0, 0]})")}, positionError},
        {"short_size",
         {"\"object\"", std::string(R"({)" + lowers + R"(, "position": [0, 0], "size": [1]})")},
         positionError},
        {"text_size",
         {"\"object\"", std::string(R"({)" + lowers + R"(, "position": [0, 0], "size": ["1", "1"]})")},
         positionError},
        {"position_object",
         {"\"object\"", std::string(R"({)" + lowers + R"(, "position": {"x": 0}, "size": [1, 1]})")},
         positionError},
        {"zero_size",
         {"\"object\"", std::string(R"({)" + lowers + R"(, "position": [0, 0], "size": [0, 1]})")},
         positionError},
    };
    for (auto const& [name, package, error] : cases) {
        SCOPED_TRACE(name);
        auto const path = QString::fromStdString(makePackage(folder, name, package));
        // Constructing without an exception gives "made", so a wrongly accepted package shows up
        // as a mismatch and does not pass unnoticed.
        auto const refusal = [&](auto&& make) {
            try {
                make();
            } catch (std::runtime_error const& e) {
                return std::string(e.what());
            }
            return std::string("made");
        };
        EXPECT_EQ(refusal([&] { ObjectEffect(EffectHash(), path, false, QByteArray()); }), error);
        EXPECT_EQ(refusal([&] { LowerThirdEffect(EffectHash(), path); }), error);
        // An animated object needs its picture only because these declare an animation.
        EXPECT_EQ(refusal([&] { AnimatedObjectEffect(EffectHash(), path, QByteArray()); }), error);
    }

    // The lower third needs its properties and a canvas proportion.
    auto const noProperties = QString::fromStdString(makePackage(folder, "lowers_bare", {"\"lowers\""}));
    EXPECT_THROW(LowerThirdEffect(EffectHash(), noProperties), std::runtime_error);
    // Position and size are valid here, which leaves the canvas proportion (zero, negative, text)
    // as the reason for the refusal.
    for (std::string const aspect : {"0", "-1", "\"wide\""}) {
        Package package{"\"lowers\"", R"({"canvas_aspect": )" + aspect + R"(, "position": [0, 0], "size": [1, 1]})"};
        auto const path = QString::fromStdString(makePackage(folder, "lowers_aspect", package));
        EXPECT_THROW(LowerThirdEffect(EffectHash(), path), std::runtime_error) << aspect;
    }
}

std::string const lowerThird = R"({"canvas_aspect": 1.7777777777777777, "position": [0, 0.75], "size": [1, 0.25]})";

// Shown on 1280 by 720, the picture fills the lowest quarter; the fade reaches full opacity at the 20th frame and
// goes out again over 20.
TEST(Vzv2LowerThirdEffect, FadesInAndOutAtItsDesignedPlace)
{
    test_support::TempFolder folder;
    LowerThirdEffect effect(EffectHash(),
                            QString::fromStdString(makePackage(folder, "lowers", {"\"lowers\"", lowerThird})));
    EXPECT_EQ(effect.type(), EffectType::Vzv2LowerThird);
    EXPECT_EQ(effect.engineType(), EngineType::Lowers);
    EXPECT_TRUE(effect.saveSettings().isEmpty());
    // The pointer passes through a lower third, even where its strip will be drawn.
    EXPECT_FALSE(effect.contains(QPointF(0.5, 0.9)));
    EXPECT_FALSE(effect.mouseLeftButtonPressEvent(QPointF(0.5, 0.9)));

    effect.show();
    EXPECT_EQ(effect.visualState(), VisualState::Showing);
    QImage image;
    // A draw() is one step of the fade, whatever the time between the calls: the state turns to
    // Shown in the 20th.
    for (int drawn = 1; drawn <= 20; ++drawn) {
        image = frame(1280, 720);
        effect.draw(&image, nullptr);
        EXPECT_EQ(effect.visualState(), drawn < 20 ? VisualState::Showing : VisualState::Shown) << drawn;
        if (drawn == 10)
            test_support::keepPicture(image, "vzv2_lower_third_fading_in");
    }
    image = frame(1280, 720);
    effect.draw(&image, nullptr);
    test_support::keepPicture(image, "vzv2_lower_third_shown");
    // 0.75 of 720 is 540 and 0.25 of it is 180; the width is 720 times 16/9, or 1280.
    EXPECT_EQ(drawnRect(image), QRect(0, 540, 1280, 180));
    EXPECT_TRUE(near(image.pixelColor(640, 600), picture, 1));

    effect.hide();
    for (int drawn = 1; drawn <= 20; ++drawn) {
        image = frame(1280, 720);
        effect.draw(&image, nullptr);
        EXPECT_EQ(effect.visualState(), drawn < 20 ? VisualState::Hiding : VisualState::Hidden) << drawn;
        if (drawn == 10) {
            // Ten of twenty steps leave a mix, which has to differ by more than 20 in some channel
            // from both the picture and the ground.
            QColor const half = image.pixelColor(640, 600);
            EXPECT_FALSE(near(half, picture, 20));
            EXPECT_FALSE(near(half, ground, 20));
        }
    }
    image = frame(1280, 720);
    effect.draw(&image, nullptr);
    EXPECT_TRUE(drawnRect(image).isEmpty());

    // Shown again halfway through a fade-out, it fades in from where the fade stood.
    effect.show();
    // Twenty draws bring it to full opacity and ten after hide() take it halfway out, so ten more
    // after show() are enough; a fade begun at zero would need twenty. The frame is not refilled,
    // as just the state is looked at.
    for (int drawn = 0; drawn < 20; ++drawn)
        effect.draw(&image, nullptr);
    effect.hide();
    for (int drawn = 0; drawn < 10; ++drawn)
        effect.draw(&image, nullptr);
    effect.show();
    for (int drawn = 1; drawn <= 10; ++drawn) {
        effect.draw(&image, nullptr);
        EXPECT_EQ(effect.visualState(), drawn < 10 ? VisualState::Showing : VisualState::Shown) << drawn;
    }
}

// The width is measured in frame heights times the canvas proportion: on a frame wider than 16:9 the designed
// strip keeps its proportions and leaves the right of the frame free.
TEST(Vzv2LowerThirdEffect, KeepsItsDesignedProportionsOnOtherFrames)
{
    test_support::TempFolder folder;
    LowerThirdEffect effect(EffectHash(),
                            QString::fromStdString(makePackage(folder, "lowers", {"\"lowers\"", lowerThird})));
    effect.setVisualState(VisualState::Showing);
    QImage image;
    // Twenty draws finish the fade and one more shows the strip at full opacity; each gets a new
    // frame, so earlier steps do not pile up.
    for (int i = 0; i < 21; ++i) {
        image = frame(1920, 720);
        effect.draw(&image, nullptr);
    }
    test_support::keepPicture(image, "vzv2_lower_third_1920x720");
    // The strip is 720 times 16/9, or 1280 pixels wide, which leaves 640 of the 1920 free.
    EXPECT_EQ(drawnRect(image), QRect(0, 540, 1280, 180));
}

// The type goes in as raw JSON, so a caller can also pass a number or an unknown name.
std::string animated(char const* type, bool repeat)
{
    return std::string(R"({"canvas_aspect": 1, "position": [0.1, 0.2], "size": [0.3, 0.3], "animation_type": )") +
           type + R"(, "repeat": )" + (repeat ? "true" : "false") + "}";
}

// Frames last 100 ms, so three play in 300 ms. The member keeps its .gif name whatever type is
// declared.
Package animationPackage(char const* type, bool repeat, int frames = 3)
{
    return {"\"animation\"", animated(type, repeat), animation_fixtures::animationBytes(frames, 10),
            "images/main/animation.gif"};
}

// The designed square keeps its pixel size on a frame twice as wide as high: 30 % of the height on both sides.
TEST(Vzv2AnimatedObjectEffect, DrawsTheCurrentFrameInItsDesignedSquare)
{
    test_support::TempFolder folder;
    AnimatedObjectEffect effect(EffectHash(),
                                QString::fromStdString(makePackage(folder, "gif", animationPackage("\"gif\"", false))),
                                QByteArray());
    EXPECT_EQ(effect.type(), EffectType::Vzv2AnimatedObject);
    EXPECT_EQ(effect.engineType(), EngineType::Object);
    effect.show();
    QImage image = frame(1000, 500);
    effect.draw(&image, nullptr);
    test_support::keepPicture(image, "vzv2_animated_object_first_frame");
    // 0.3 of the height of 500 is 150 pixels, which is 0.15 of the width of 1000.
    expectRect(effect.rect(), QRectF(0.1, 0.2, 0.15, 0.3));
    EXPECT_EQ(drawnRect(image), QRect(100, 100, 150, 150));
    // frameIndex() looks at the centre pixel, so the effect's own square is cut out first.
    EXPECT_EQ(animation_fixtures::frameIndex(image.copy(100, 100, 150, 150), 3), 0);

    // Played through once it stays on its last frame, until it is shown again.
    QThread::msleep(450);
    image = frame(1000, 500);
    effect.draw(&image, nullptr);
    test_support::keepPicture(image, "vzv2_animated_object_last_frame");
    EXPECT_EQ(animation_fixtures::frameIndex(image.copy(100, 100, 150, 150), 3), 2);
    // Nothing is drawn between the two calls: they alone have to bring the animation back to its
    // start.
    effect.hide();
    effect.show();
    image = frame(1000, 500);
    effect.draw(&image, nullptr);
    EXPECT_EQ(animation_fixtures::frameIndex(image.copy(100, 100, 150, 150), 3), 0);

    QByteArray const settings = effect.saveSettings();
    EXPECT_EQ(settings.size(), 32);
    AnimatedObjectEffect restored(
        EffectHash(), QString::fromStdString(makePackage(folder, "gif2", animationPackage("\"gif\"", false))),
        settings);
    // The saved width is the 0.15 worked out for the wide frame, not the 0.3 of the package, so it
    // shows that the settings were taken.
    expectRect(restored.rect(), QRectF(0.1, 0.2, 0.15, 0.3));
}

// Without a "gif" or "webp" animation (or without properties at all) nothing is drawn, but the area still takes
// the pointer.
TEST(Vzv2AnimatedObjectEffect, WithoutAnAnimationNothingIsDrawn)
{
    test_support::TempFolder folder;
    // The type is compared with its case, so "GIF" is as unknown as "png" or the number 7. The
    // last two packages hold no picture and are still accepted, since they declare no animation.
    std::vector<Package> const packages{
        animationPackage("\"GIF\"", true),
        animationPackage("\"png\"", true),
        animationPackage("7", true),
        {"\"animation\"", R"({"canvas_aspect": 1, "position": [0.1, 0.2], "size": [0.3, 0.3]})", std::nullopt},
        {"\"animation\"", std::nullopt, std::nullopt}};
    int index = 0;
    for (auto const& package : packages) {
        SCOPED_TRACE(index);
        AnimatedObjectEffect effect(
            EffectHash(), QString::fromStdString(makePackage(folder, "none" + std::to_string(index++), package)),
            QByteArray());
        effect.show();
        QImage image = frame(400, 200);
        effect.draw(&image, nullptr);
        effect.updateEffectArea(QSize(200, 400));
        effect.draw(&image, nullptr);
        EXPECT_TRUE(drawnRect(image).isEmpty());
        // Read after the last size change, so the press meets the rectangle as it is now.
        QPointF const centre = effect.rect().center();
        EXPECT_TRUE(effect.mouseLeftButtonPressEvent(centre));
    }
}

TEST(Vzv2AnimatedObjectEffect, UndecodableAnimationDrawsNothing)
{
    test_support::TempFolder folder;
    // The declared type is a known one and the bytes start like a WebP file, so it is the decoding
    // that fails.
    Package package{"\"animation\"", animated("\"webp\"", true), QByteArray("RIFF....WEBPVP8 garbage"),
                    "images/main/animation.webp"};
    AnimatedObjectEffect effect(EffectHash(), QString::fromStdString(makePackage(folder, "bad", package)),
                                QByteArray());
    effect.show();
    QImage image = frame(400, 200);
    for (int i = 0; i < 3; ++i)
        effect.draw(&image, nullptr);
    EXPECT_TRUE(drawnRect(image).isEmpty());
}

} // namespace object_effects_test
