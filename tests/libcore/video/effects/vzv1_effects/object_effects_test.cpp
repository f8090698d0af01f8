#include "libcore/video/effects/vzv1/animated_object_effect.h"
#include "libcore/video/effects/vzv1/object_effect.h"
#include "libcore/video/effects/vzv1/simple_object_effect.h"
#include "tests/libcore/video/effects/vzv1_effects/vzv1_effect_packages.h"
#include "tests/support/pictures.h"

#include <QDataStream>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

using core::video::effects::AbstractEffect;
using core::video::effects::EffectHash;
using core::video::effects::EffectType;
using core::video::effects::EngineType;
using core::video::effects::VisualState;
using core::video::effects::vzv1::AnimatedObjectEffect;
using core::video::effects::vzv1::ObjectEffect;
using core::video::effects::vzv1::SimpleObjectEffect;
using vzv1_effect_packages::canvas;
using vzv1_effect_packages::frameLine;
using vzv1_effect_packages::ground;
using vzv1_effect_packages::near;
using vzv1_effect_packages::png;
using vzv1_test::Member;

namespace object_effects_test {

EffectHash const someHash(QByteArray(16, '\x5a'));

std::string failureOf(std::function<void()> const& make)
{
    try {
        make();
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return {};
}

// Long enough for the millisecond timer to have moved on.
void waitMs(int milliseconds = 3)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The width of the run of pixels that are not the ground, along row y from x.
int drawnWidth(QImage const& image, int x, int y)
{
    int width = 0;
    while (x + width < image.width() && image.pixelColor(x + width, y) != ground)
        ++width;
    return width;
}

int drawnHeight(QImage const& image, int x, int y)
{
    int height = 0;
    while (y + height < image.height() && image.pixelColor(x, y + height) != ground)
        ++height;
    return height;
}

// The big-endian CRC-32 of a PNG chunk's type and data.
QByteArray crc32Bytes(QByteArray const& bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (char const byte : bytes) {
        crc ^= std::uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((crc >> (24 - 8 * i)) & 0xff);
    return out;
}

std::string oneLoop(std::vector<std::pair<std::string, std::string>> const& frames,
                    std::string const& opening = "<MainLoop >")
{
    std::string script = "<?xml version=\"1.0\"?>\r\n<Animation>\r\n" + opening + "\r\n";
    for (auto const& [file, delay] : frames)
        script += frameLine(file, delay);
    return script + "</MainLoop>\r\n</Animation>\r\n";
}

QByteArray bytesOf(std::string const& text)
{
    return QByteArray::fromStdString(text);
}

class Vzv1ObjectEffects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vzv1_test::buildVerifiesTestSignatures())
            GTEST_SKIP() << "the build verifies with another key than the tests sign with";
    }

    vzv1_effect_packages::PackageFolder packages;
};

} // namespace object_effects_test

using namespace object_effects_test;

TEST_F(Vzv1ObjectEffects, AnAnimatedObjectFillsItsAreaWithTheProportionsOfItsFrame)
{
    QString const path = packages.write(
        {{"AnimationFiles.xml", bytesOf(oneLoop({{"f.png", "10"}}))}, {"f.png", png(Qt::red, {320, 240})}});
    ObjectEffect effect(someHash, path, {});
    EXPECT_EQ(effect.type(), EffectType::Vzv1Object);
    EXPECT_EQ(effect.engineType(), EngineType::Object);
    EXPECT_EQ(effect.hash(), someHash);
    ASSERT_EQ(effect.inner()->type(), EffectType::Vzv1AnimatedObject);
    // Placed from the picture at the 640-pixel canvas: half the width, and the same share of the width as height.
    EXPECT_EQ(effect.rect(), QRectF(0, 0, 0.5, 0.375));

    // The height stays and the width follows the picture's 4:3 on each frame, whatever the frame's proportions;
    // a frame of the picture's own proportions included.
    struct Case
    {
        QSize frame;
        QSize drawn;
    };
    Case const cases[] = {{{1280, 720}, {360, 270}}, {{640, 480}, {240, 180}}, {{500, 500}, {250, 188}}};
    for (auto const& c : cases) {
        ObjectEffect fresh(someHash, path, {});
        QImage frame = canvas(c.frame.width(), c.frame.height());
        fresh.draw(&frame, nullptr);
        EXPECT_EQ(QSize(drawnWidth(frame, 0, 5), drawnHeight(frame, 5, 0)), c.drawn) << c.frame.width();
        EXPECT_TRUE(near(frame.pixelColor(c.drawn.width() / 2, c.drawn.height() / 2), Qt::red));
        test_support::keepPicture(
            frame, QStringLiteral("vzv1_animated_object_%1x%2").arg(c.frame.width()).arg(c.frame.height()));
    }
}

TEST_F(Vzv1ObjectEffects, AMovedAnimatedObjectDrawsWhereItsAreaIs)
{
    QString const path = packages.write(
        {{"AnimationFiles.xml", bytesOf(oneLoop({{"f.png", "10"}}))}, {"f.png", png(Qt::green, {160, 90})}});
    AnimatedObjectEffect effect(someHash, path, {});
    effect.setRect(QRectF(0.25, 0.5, 0.5, 0.5));
    QImage frame = canvas(1000, 500);
    effect.draw(&frame, nullptr);
    // 16:9 in fractions of a 2:1 frame: the width becomes 0.5 * (16/9) / 2 of the frame.
    QRectF const place = effect.rect();
    EXPECT_DOUBLE_EQ(place.x(), 0.25);
    EXPECT_DOUBLE_EQ(place.y(), 0.5);
    EXPECT_NEAR(place.width(), 0.5 * (16.0 / 9.0) / 2.0, 1e-9);
    EXPECT_EQ(frame.pixelColor(249, 300), ground);
    EXPECT_TRUE(near(frame.pixelColor(250, 250), Qt::green));
    EXPECT_EQ(drawnWidth(frame, 250, 300), 444);
    EXPECT_EQ(drawnHeight(frame, 300, 250), 250);
    test_support::keepPicture(frame, QStringLiteral("vzv1_animated_object_moved"));
}

TEST_F(Vzv1ObjectEffects, ThreeLoopsPlayAsTheSeededGeneratorChooses)
{
    std::string const script = "<MainLoop >\r\n" + frameLine("m1.png", "0") + frameLine("m2.png", "0") +
                               "</MainLoop>\r\n<ActionLoop >\r\n" + frameLine("a.png", "0") +
                               "</ActionLoop>\r\n<ActionLoop >\r\n" + frameLine("b1.png", "0") +
                               frameLine("b2.png", "0") + "</ActionLoop>\r\n";
    QColor const red(Qt::red), darkRed(Qt::darkRed), green(Qt::green), blue(Qt::blue), cyan(Qt::cyan);
    QString const path = packages.write({{"AnimationFiles.xml", bytesOf(script)},
                                         {"m1.png", png(red, {64, 48})},
                                         {"m2.png", png(darkRed, {64, 48})},
                                         {"a.png", png(green, {64, 48})},
                                         {"b1.png", png(blue, {64, 48})},
                                         {"b2.png", png(cyan, {64, 48})}});
    std::vector<std::vector<QColor>> const loops{{red, darkRed}, {green}, {blue, cyan}};
    unsigned const seed = 20261220;
    ObjectEffect effect(someHash, path, {});

    std::srand(seed);
    std::vector<QColor> seen;
    QImage strip = canvas(40 * 8, 40 * 5);
    for (int i = 0; i < 40; ++i) {
        waitMs();
        QImage frame = canvas(320, 240);
        effect.draw(&frame, nullptr);
        seen.push_back(frame.pixelColor(5, 5));
        QPainter(&strip).drawImage(QRect((i % 8) * 40, (i / 8) * 40, 36, 36), frame.copy(0, 0, 64, 48));
    }
    test_support::keepPicture(strip, QStringLiteral("vzv1_animated_object_three_loops"));

    // Each draw shows the current frame and then steps once, as the delays are 0 and a draw came after them.
    std::srand(seed);
    int loop = 0;
    int index = 0;
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(near(seen[i], loops[loop][index])) << "draw " << i;
        if (++index == int(loops[loop].size())) {
            index = 0;
            loop = loop == 0 ? std::rand() % 3 : 0;
        }
    }
}

TEST_F(Vzv1ObjectEffects, AFrameStaysForItsDelayAndANegativeDelayDoesNotFreezeTheAnimation)
{
    std::string const script = oneLoop({{"a.png", "-0.5"}, {"b.png", "30"}, {"c.png", "0"}});
    QString const path = packages.write({{"AnimationFiles.xml", bytesOf(script)},
                                         {"a.png", png(Qt::red, {320, 320})},
                                         {"b.png", png(Qt::green, {320, 320})},
                                         {"c.png", png(Qt::blue, {320, 320})}});
    AnimatedObjectEffect effect(someHash, path, {});
    auto colourOfNextDraw = [&] {
        QImage frame = canvas(64, 64);
        effect.draw(&frame, nullptr);
        return frame.pixelColor(3, 3);
    };
    waitMs();
    // The negative delay counts as none: the draw after a millisecond steps.
    EXPECT_TRUE(near(colourOfNextDraw(), Qt::red));
    EXPECT_TRUE(near(colourOfNextDraw(), Qt::green));
    // Thirty seconds are far off.
    waitMs(10);
    EXPECT_TRUE(near(colourOfNextDraw(), Qt::green));
    EXPECT_TRUE(near(colourOfNextDraw(), Qt::green));
}

TEST_F(Vzv1ObjectEffects, ALoopWithOtherAnchorsIsLaidAgainstTheFrameEdgesItNames)
{
    std::string const script = "<MainLoop >\r\n" + frameLine("main.png", "0") +
                               "</MainLoop>\r\n<ActionLoop Anchor=\"RIGHT BOTTOM\" PositionX=\"10\" "
                               "PositionY=\"20\">\r\n" +
                               frameLine("corner.png", "0") + "</ActionLoop>\r\n";
    QString const path = packages.write({{"AnimationFiles.xml", bytesOf(script)},
                                         {"main.png", png(Qt::red, {320, 240})},
                                         {"corner.png", png(Qt::blue, {64, 32})}});
    // A seed whose first choice of two is the action loop.
    unsigned seed = 1;
    for (;; ++seed) {
        std::srand(seed);
        if (std::rand() % 2 == 1)
            break;
    }
    AnimatedObjectEffect effect(someHash, path, {});
    std::srand(seed);
    QImage first = canvas(1280, 720);
    waitMs();
    effect.draw(&first, nullptr);
    EXPECT_TRUE(near(first.pixelColor(10, 10), Qt::red));
    QRectF const place = effect.rect();

    // The action loop plays now: the area is not to be moved meanwhile.
    EXPECT_FALSE(effect.mouseLeftButtonPressEvent(QPointF(0.1, 0.1)));
    effect.mouseMoveEvent(QPointF(0.5, 0.5));
    EXPECT_EQ(effect.rect(), place);

    QImage second = canvas(1280, 720);
    waitMs();
    effect.draw(&second, nullptr);
    test_support::keepPicture(second, QStringLiteral("vzv1_animated_object_anchored_loop"));
    // Twice its size on a frame twice the canvas's width, 20 by 40 pixels off the bottom-right corner.
    EXPECT_EQ(second.pixelColor(10, 10), ground);
    QRect const expected(1280 - 128 - 20, 720 - 64 - 40, 128, 64);
    EXPECT_TRUE(near(second.pixelColor(expected.center()), Qt::blue));
    EXPECT_EQ(drawnWidth(second, expected.left(), expected.top() + 5), 128);
    EXPECT_EQ(drawnHeight(second, expected.left() + 5, expected.top()), 64);
    EXPECT_EQ(second.pixelColor(expected.left() - 1, expected.top() + 5), ground);

    // Back in the main loop the area takes the pointer again.
    QImage third = canvas(1280, 720);
    waitMs();
    effect.draw(&third, nullptr);
    EXPECT_TRUE(near(third.pixelColor(10, 10), Qt::red));
    EXPECT_TRUE(effect.mouseLeftButtonPressEvent(QPointF(0.1, 0.1)));
}

TEST_F(Vzv1ObjectEffects, FramesThatAreMissingOrDoNotDecodeDrawNothingAndTheAnimationGoesOn)
{
    std::string const script =
        oneLoop({{"good.png", "0"}, {"missing.png", "0"}, {"junk.png", "0"}, {"huge.png", "0"}, {"last.png", "0"}});
    // A picture whose header claims 100000 by 100000 pixels.
    QByteArray huge = png(Qt::red, {4, 4});
    huge.replace(16, 8, QByteArray::fromHex("000186a0000186a0"));
    huge.replace(29, 4, crc32Bytes(huge.mid(12, 17)));
    QString const path = packages.write({{"AnimationFiles.xml", bytesOf(script)},
                                         {"good.png", png(Qt::red, {320, 320})},
                                         {"junk.png", "this is no picture"},
                                         {"huge.png", huge},
                                         {"last.png", png(Qt::green, {320, 320})}});
    AnimatedObjectEffect effect(someHash, path, {});
    std::vector<QColor> const expected{Qt::red, ground, ground, ground, Qt::green, Qt::red};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QImage frame = canvas(64, 64);
        waitMs();
        ASSERT_NO_THROW(effect.draw(&frame, nullptr));
        EXPECT_TRUE(near(frame.pixelColor(3, 3), expected[i])) << "draw " << i;
    }
}

TEST_F(Vzv1ObjectEffects, WhichInnerEffectAPackageGivesOrWhyItFails)
{
    QByteArray const red = png(Qt::red, {32, 24});
    QByteArray const goodScript = bytesOf(oneLoop({{"f.png", "0.1"}}));
    struct Case
    {
        char const* what;
        std::vector<Member> members;
        EffectType inner;
        std::string failure;
    };
    Case const cases[] = {
        {"a script and its frame",
         {{"AnimationFiles.xml", goodScript}, {"f.png", red}},
         EffectType::Vzv1AnimatedObject,
         ""},
        {"a script whose values are no numbers",
         {{"AnimationFiles.xml",
           bytesOf("<MainLoop PositionX=\"x\" PositionY=\"\">\n" + frameLine("f.png", "soon") + "</MainLoop>\n")},
          {"f.png", red}},
         EffectType::Vzv1AnimatedObject,
         ""},
        {"pictures only", {{"640x480/1.png", red}}, EffectType::Vzv1SimpleObject, ""},
        {"a script that stores no loop",
         {{"AnimationFiles.xml", "<MainLoop >\n</MainLoop>\n"}, {"640x480/1.png", red}},
         EffectType::Vzv1SimpleObject,
         ""},
        {"a script whose first frame is missing",
         {{"AnimationFiles.xml", bytesOf(oneLoop({{"gone.png", "0.1"}}))}, {"352x288/1.png", red}},
         EffectType::Vzv1SimpleObject,
         ""},
        {"a script cut by a NUL",
         {{"AnimationFiles.xml", QByteArray("<MainLoop >\n\0", 13) + goodScript}, {"f.png", red}},
         EffectType::Dummy,
         "Did not find effect images"},
        {"neither", {{"other.png", red}}, EffectType::Dummy, "Did not find effect images"},
        {"folders whose members are no pictures",
         {{"640x480/", ""}, {"640x480/a.png", "junk"}},
         EffectType::Dummy,
         "Did not find effect images"},
    };
    for (auto const& c : cases) {
        QString const path = packages.write(c.members);
        std::unique_ptr<ObjectEffect> effect;
        EXPECT_EQ(failureOf([&] { effect = std::make_unique<ObjectEffect>(someHash, path, QByteArray()); }), c.failure)
            << c.what;
        if (effect) {
            EXPECT_EQ(effect->inner()->type(), c.inner) << c.what;
        }
    }

    QString const missingFrame = packages.write({{"AnimationFiles.xml", bytesOf(oneLoop({{"gone.png", "0.1"}}))}});
    EXPECT_EQ(failureOf([&] { AnimatedObjectEffect(someHash, missingFrame, {}); }),
              "Zip does not contain the file gone.png");
    QString const noScript = packages.write({{"640x480/1.png", red}});
    EXPECT_EQ(failureOf([&] { AnimatedObjectEffect(someHash, noScript, {}); }),
              "Zip does not contain the file AnimationFiles.xml");

    QString const unsigned_ = packages.writeBytes(QByteArray(4096, 'x'));
    EXPECT_EQ(failureOf([&] { ObjectEffect(someHash, unsigned_, {}); }), "Effect signature verification failed");
    EXPECT_EQ(failureOf([&] { ObjectEffect(someHash, QStringLiteral("/nonexistent/effect.vzv"), {}); }),
              "Did not open effect file.");
}

TEST_F(Vzv1ObjectEffects, SimpleObjectsShowTheirPicturesAtTheScaleOfTheFrameWidth)
{
    // Both folders: only the 640x480 set is used.
    QString const both = packages.write({{"640x480/1.png", png(Qt::red, {320, 240})},
                                         {"640x480/2.png", png(Qt::green, {320, 240})},
                                         {"352x288/1.png", png(Qt::blue, {100, 100})}});
    struct Case
    {
        QSize frame;
        QSize drawn;
    };
    Case const cases[] = {{{1280, 720}, {640, 480}}, {{640, 480}, {320, 240}}, {{320, 180}, {160, 120}}};
    for (auto const& c : cases) {
        SimpleObjectEffect effect(someHash, both, {});
        EXPECT_EQ(effect.type(), EffectType::Vzv1SimpleObject);
        effect.setRect(QRectF(0.125, 0.25, 0.2, 0.2));
        QImage frame = canvas(c.frame.width(), c.frame.height());
        effect.draw(&frame, nullptr);
        int const x = c.frame.width() / 8;
        int const y = c.frame.height() / 4;
        EXPECT_EQ(frame.pixelColor(x - 1, y + 2), ground);
        EXPECT_TRUE(near(frame.pixelColor(x + 2, y + 2), Qt::red));
        EXPECT_EQ(QSize(drawnWidth(frame, x, y + 2), drawnHeight(frame, x + 2, y)), c.drawn) << c.frame.width();
        // The area takes the drawn size in fractions of the frame; its place stays.
        QRectF const place = effect.rect();
        EXPECT_DOUBLE_EQ(place.x(), 0.125);
        EXPECT_DOUBLE_EQ(place.width(), double(c.drawn.width()) / c.frame.width());
        EXPECT_DOUBLE_EQ(place.height(), double(c.drawn.height()) / c.frame.height());
        test_support::keepPicture(
            frame, QStringLiteral("vzv1_simple_object_%1x%2").arg(c.frame.width()).arg(c.frame.height()));
    }

    QString const small = packages.write({{"352x288/", ""}, {"352x288/1.png", png(Qt::blue, {176, 144})}});
    SimpleObjectEffect effect(someHash, small, {});
    QImage frame = canvas(704, 576);
    effect.draw(&frame, nullptr);
    EXPECT_EQ(QSize(drawnWidth(frame, 0, 2), drawnHeight(frame, 2, 0)), QSize(352, 288));
    test_support::keepPicture(frame, QStringLiteral("vzv1_simple_object_352"));
}

TEST_F(Vzv1ObjectEffects, SimpleObjectsCycleThroughTheirPictures)
{
    QString const path = packages.write({{"640x480/1.png", png(Qt::red, {32, 32})},
                                         {"640x480/2.png", png(Qt::green, {32, 32})},
                                         {"640x480/3.png", png(Qt::blue, {32, 32})}});
    SimpleObjectEffect effect(someHash, path, {});
    // Each draw that comes more than 50 ms after the last step shows the picture and then steps.
    std::vector<QColor> const expected{Qt::red, Qt::green, Qt::blue, Qt::red};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        waitMs(60);
        QImage frame = canvas(640, 480);
        effect.draw(&frame, nullptr);
        EXPECT_EQ(frame.pixelColor(5, 5), expected[i]) << "draw " << i;
    }
}

TEST_F(Vzv1ObjectEffects, HoverAndTheFrameForTheUserNeedTheFocusAPressDoesNot)
{
    QString const path = packages.write(
        {{"AnimationFiles.xml", bytesOf(oneLoop({{"f.png", "10"}}))}, {"f.png", png(Qt::red, {320, 320})}});
    ObjectEffect effect(someHash, path, {});
    effect.setRect(QRectF(0.2, 0.2, 0.4, 0.4));
    QPointF const rightEdge(0.6, 0.4);

    effect.mouseMoveEvent(rightEdge);
    EXPECT_EQ(effect.cursorShape(), core::misc::CursorShape::Arrow);
    QImage preview(200, 200, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::black);
    QImage const untouched = preview;
    {
        QPainter painter(&preview);
        effect.drawForUser(&painter, QRectF(0, 0, 200, 200));
    }
    EXPECT_EQ(preview, untouched);

    effect.setFocus();
    effect.mouseMoveEvent(rightEdge);
    EXPECT_NE(effect.cursorShape(), core::misc::CursorShape::Arrow);
    {
        QPainter painter(&preview);
        effect.drawForUser(&painter, QRectF(0, 0, 200, 200));
    }
    EXPECT_EQ(preview.pixelColor(41, 100), QColor("#4094F7"));
    test_support::keepPicture(preview, QStringLiteral("vzv1_object_frame_for_user"));
    effect.clearFocus();

    // A press and release reach the inner effect without the focus; the drag between them needs it.
    EXPECT_TRUE(effect.mouseLeftButtonPressEvent(QPointF(0.4, 0.4)));
    effect.mouseMoveEvent(QPointF(0.5, 0.5));
    EXPECT_EQ(effect.rect(), QRectF(0.2, 0.2, 0.4, 0.4));
    effect.setFocus();
    effect.mouseMoveEvent(QPointF(0.5, 0.5));
    effect.mouseLeftButtonReleaseEvent(QPointF(0.5, 0.5));
    QRectF const moved = effect.rect();
    EXPECT_NEAR(moved.x(), 0.3, 1e-9);
    EXPECT_NEAR(moved.y(), 0.3, 1e-9);
    EXPECT_FALSE(effect.mouseLeftButtonPressEvent(QPointF(0.05, 0.05)));
    EXPECT_TRUE(effect.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(effect.contains(QPointF(0.1, 0.1)));

    // The simple kind takes the pointer through its area alike, without hover shapes.
    QString const simplePath = packages.write({{"640x480/1.png", png(Qt::red, {64, 64})}});
    ObjectEffect simple(someHash, simplePath, {});
    simple.setRect(QRectF(0.2, 0.2, 0.4, 0.4));
    simple.setFocus();
    EXPECT_TRUE(simple.mouseLeftButtonPressEvent(QPointF(0.4, 0.4)));
    simple.mouseMoveEvent(QPointF(0.3, 0.45));
    simple.mouseLeftButtonReleaseEvent(QPointF(0.3, 0.45));
    EXPECT_NEAR(simple.rect().x(), 0.1, 1e-9);
    EXPECT_NEAR(simple.rect().y(), 0.25, 1e-9);
    EXPECT_EQ(simple.cursorShape(), core::misc::CursorShape::Arrow);
}

TEST_F(Vzv1ObjectEffects, SettingsBringThePlaceBack)
{
    QString const animated = packages.write(
        {{"AnimationFiles.xml", bytesOf(oneLoop({{"f.png", "10"}}))}, {"f.png", png(Qt::red, {320, 240})}});
    QString const simple = packages.write({{"640x480/1.png", png(Qt::red, {64, 64})}});
    for (QString const& path : {animated, simple}) {
        ObjectEffect first(someHash, path, {});
        QByteArray const untouched = first.saveSettings();
        EXPECT_EQ(untouched.size(), 32);
        EXPECT_EQ(ObjectEffect(someHash, path, untouched).rect(), first.rect());

        first.setRect(QRectF(0.3, 0.1, 0.25, 0.2));
        QByteArray const saved = first.saveSettings();
        ObjectEffect again(someHash, path, saved);
        EXPECT_EQ(again.rect(), QRectF(0.3, 0.1, 0.25, 0.2));
        EXPECT_EQ(again.saveSettings(), saved);

        // Bytes that are no settings leave the first placement.
        EXPECT_EQ(ObjectEffect(someHash, path, QByteArray("xyz")).rect(),
                  first.inner()->type() == EffectType::Vzv1AnimatedObject ? QRectF(0, 0, 0.5, 0.375)
                                                                          : QRectF(0, 0, 1, 1));
    }
}

TEST_F(Vzv1ObjectEffects, VisualStateIsTheInnerEffectsAndOddTargetsAreSurvived)
{
    QString const animated = packages.write(
        {{"AnimationFiles.xml", bytesOf(oneLoop({{"f.png", "0"}}))}, {"f.png", png(Qt::red, {320, 240})}});
    QString const simple = packages.write({{"640x480/1.png", png(Qt::red, {64, 64})}});
    for (QString const& path : {animated, simple}) {
        ObjectEffect effect(someHash, path, {});
        EXPECT_EQ(effect.visualState(), VisualState::Hidden);
        effect.show();
        EXPECT_EQ(effect.visualState(), VisualState::Shown);
        EXPECT_EQ(effect.inner()->visualState(), VisualState::Shown);
        effect.hide();
        EXPECT_EQ(effect.inner()->visualState(), VisualState::Hidden);

        QImage null;
        QImage indexed(64, 64, QImage::Format_Indexed8);
        indexed.setColorCount(1);
        indexed.fill(0);
        QImage tiny = canvas(1, 1);
        for (QImage* target : {static_cast<QImage*>(nullptr), &null, &indexed, &tiny}) {
            waitMs();
            EXPECT_NO_THROW(effect.draw(target, nullptr));
        }
        effect.updateEffectArea(QSize());
        effect.updateEffectArea(QSize(1920, 1080));
        EXPECT_FALSE(effect.rect().isEmpty());
    }
}

TEST_F(Vzv1ObjectEffects, AFrameSizeChangeKeepsThePictureSquareInPixels)
{
    QString const path = packages.write(
        {{"AnimationFiles.xml", bytesOf(oneLoop({{"f.png", "10"}}))}, {"f.png", png(Qt::magenta, {320, 320})}});
    ObjectEffect effect(someHash, path, {});
    effect.setRect(QRectF(0.2, 0.2, 0.4, 0.4));
    // On a 2:1 frame a square picture takes half the share of the width that it takes of the height.
    effect.updateEffectArea(QSize(1000, 500));
    EXPECT_NEAR(effect.rect().width(), 0.2, 1e-9);
    EXPECT_NEAR(effect.rect().height(), 0.4, 1e-9);
    QImage frame = canvas(1000, 500);
    effect.draw(&frame, nullptr);
    EXPECT_EQ(QSize(drawnWidth(frame, 200, 150), drawnHeight(frame, 250, 100)), QSize(200, 200));
    test_support::keepPicture(frame, QStringLiteral("vzv1_animated_object_square_on_wide_frame"));

    // Back on a square frame the shares are equal again.
    effect.updateEffectArea(QSize(600, 600));
    EXPECT_NEAR(effect.rect().width(), effect.rect().height(), 1e-9);
}
