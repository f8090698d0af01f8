#include "tests/libcore/video/effects/vze_effects/vze_effect_fixtures.h"

#include "libcore/misc/cursor.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/vze/object_effect.h"
#include "tests/support/pictures.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace vze = core::video::effects::vze;
using core::video::effects::EffectHash;
using core::video::effects::EffectType;
using core::video::effects::EngineType;
using namespace vze_effect_fixtures;

namespace vze_object_effect_test {

QString const Pictures = test_support::picturesFolder();

// A clock the test turns by hand, in milliseconds.
struct HandClock
{
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(0);
    vze::ObjectEffect::Clock clock() const
    {
        auto time = now;
        return [time] { return *time; };
    }
};

std::unique_ptr<vze::ObjectEffect> objectOf(QString const& path, QByteArray const& settings = {},
                                            vze::ObjectEffect::Clock clock = {})
{
    return std::make_unique<vze::ObjectEffect>(EffectHash(), path, settings, std::move(clock));
}

QColor colourAt(QImage const& frame, int x, int y)
{
    return frame.pixelColor(x, y);
}

// Frames come from the 640 set when it has any; the 352 set otherwise; undecodable pictures are left out in order.
TEST(VzeObjectFrames, SetsAndDecoding)
{
    Files files;
    QByteArray const red = solidPng(64, 48, Qt::red);
    QByteArray const blue = solidPng(64, 48, Qt::blue);
    auto const paths = files.make({
        // Both sets: only the 640 one, whatever its place in the tree.
        container(1, QJsonArray{directory("352x288",
                                          QJsonArray{file("a.png", blue), file("b.png", blue), file("c.png", blue)}),
                                directory("640x480", QJsonArray{file("a.png", red), file("b.png", red)})}),
        // An empty 640 directory falls through to the 352 set.
        container(
            1, QJsonArray{directory("640x480", QJsonArray{}), directory("352x288", QJsonArray{file("a.png", blue)})}),
        // A picture that does not decode and one that claims too many pixels are left out.
        objectContainer({red, QByteArray("not a picture"), claimedPng(100000, 100000), blue}),
    });

    auto const both = objectOf(paths[0]);
    EXPECT_EQ(both->frameCount(), 2);
    EXPECT_EQ(both->referenceWidth(), 640);
    QImage frame = blackFrame(640, 480);
    both->draw(&frame, nullptr);
    EXPECT_EQ(colourAt(frame, 5, 5), QColor(Qt::red));

    auto const small = objectOf(paths[1]);
    EXPECT_EQ(small->frameCount(), 1);
    EXPECT_EQ(small->referenceWidth(), 352);

    auto const mixed = objectOf(paths[2]);
    EXPECT_EQ(mixed->frameCount(), 2);
    EXPECT_EQ(mixed->type(), EffectType::VzeObject);
    EXPECT_EQ(mixed->engineType(), EngineType::Object);
    EXPECT_FALSE(mixed->isAvatar());
}

TEST(VzeObjectFrames, NoFrameIsAnError)
{
    Files files;
    auto const paths = files.make({
        container(1, QJsonArray{file("a.png", solidPng(10, 10, Qt::red))}),
        // Set names are compared exactly, case included.
        container(1, QJsonArray{directory("640X480", QJsonArray{file("a.png", solidPng(10, 10, Qt::red))})}),
        objectContainer({QByteArray("garbage"), QByteArray()}),
        objectContainer({claimedPng(5000, 5000)}),
        // A tree of an empty directory holds no files at all.
        container(1, QJsonArray{directory("640x480", QJsonArray{})}),
    });
    for (QString const& path : paths) {
        SCOPED_TRACE(path.toStdString());
        try {
            objectOf(path);
            ADD_FAILURE() << "built";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), "Did not find effect images");
        }
    }
    EXPECT_THROW(objectOf(files.folderPath() + "/absent.vze"), std::runtime_error);
}

// A real picture of more than 4096 x 4096 pixels is left out rather than decoded; one of exactly that many is kept.
TEST(VzeObjectFrames, OversizedPicturesAreLeftOut)
{
    auto grey = [](int width, int height) {
        QImage image(width, height, QImage::Format_Grayscale8);
        image.fill(128);
        return pngOf(image);
    };
    Files files;
    auto const paths = files.make({objectContainer({grey(4097, 4096), solidPng(64, 48, Qt::red)}),
                                   objectContainer({grey(4096, 4096), solidPng(64, 48, Qt::red)})});
    EXPECT_EQ(objectOf(paths[0])->frameCount(), 1);
    EXPECT_EQ(objectOf(paths[1])->frameCount(), 2);
}

struct PlacementCase
{
    char const* name;
    QSize picture;
    char const* set;
    QSize frame;
    QRectF placed; // empty: the place the first frame gives
    QRect drawn;
};

// Positions are truncated, sizes rounded; the width follows the picture's proportions on the frame.
TEST(VzeObjectDraw, PlacesThePictureByTheFrameSize)
{
    PlacementCase const cases[] = {
        {"from the first frame", {320, 240}, "640x480", {640, 480}, {}, {0, 0, 240, 180}},
        {"from the first frame, wide output", {320, 240}, "640x480", {1280, 720}, {}, {0, 0, 360, 270}},
        {"from the first frame, 352 set", {176, 144}, "352x288", {352, 288}, {}, {0, 0, 144, 118}},
        {"placed square", {100, 100}, "640x480", {1000, 500}, {0.25, 0.5, 0.5, 0.25}, {250, 250, 125, 125}},
        {"truncated and rounded",
         {100, 100},
         "640x480",
         {1000, 500},
         {0.1239, 0.2019, 0.1, 0.2011},
         {123, 100, 101, 101}},
        {"clamped into the frame", {100, 100}, "640x480", {1000, 500}, {0.9, 0.9, 0.2, 0.4}, {800, 300, 200, 200}},
    };
    Files files;
    std::vector<QJsonObject> layouts;
    for (auto const& c : cases)
        layouts.push_back(objectContainer({solidPng(c.picture.width(), c.picture.height(), Qt::green)}, c.set));
    auto const paths = files.make(layouts);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        SCOPED_TRACE(c.name);
        auto const effect = objectOf(paths[i]);
        if (!c.placed.isEmpty())
            effect->setRect(c.placed);
        QImage frame = blackFrame(c.frame.width(), c.frame.height());
        effect->draw(&frame, nullptr);
        Footprint const drawn = footprintOf(frame, Qt::green);
        EXPECT_EQ(drawn.box, c.drawn);
        EXPECT_EQ(drawn.count, c.drawn.width() * c.drawn.height());
        // Drawing twice at one size keeps the place (the scaled picture is reused, the area is stable).
        QImage again = blackFrame(c.frame.width(), c.frame.height());
        effect->draw(&again, nullptr);
        EXPECT_EQ(footprintOf(again, Qt::green).box, c.drawn);
    }
}

// With four frames and a draw every 20 ms the picture changes on every third draw: once more than 50 ms passed.
TEST(VzeObjectDraw, AnimatesEveryFiftyMilliseconds)
{
    QColor const colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    Files files;
    QList<QByteArray> frames;
    for (QColor const& c : colours)
        frames << solidPng(64, 48, c);
    HandClock hand;
    auto const effect = objectOf(files.makeOne(objectContainer(frames)), {}, hand.clock());

    QString seen;
    for (int draw = 0; draw < 14; ++draw) {
        *hand.now = 20 * draw;
        QImage frame = blackFrame(640, 480);
        effect->draw(&frame, nullptr);
        QColor const c = colourAt(frame, 10, 10);
        int index = -1;
        for (int k = 0; k < 4; ++k)
            index = c == colours[k] ? k : index;
        seen += QString::number(index);
    }
    EXPECT_EQ(seen, QStringLiteral("00001112223330"));

    // Exactly 50 ms is not enough.
    *hand.now = 0;
    auto const edge = objectOf(files.makeOne(objectContainer(frames)), {}, hand.clock());
    QImage frame = blackFrame(640, 480);
    *hand.now = 50;
    edge->draw(&frame, nullptr);
    edge->draw(&frame, nullptr);
    EXPECT_EQ(colourAt(frame, 10, 10), QColor(Qt::red));
    *hand.now = 51;
    edge->draw(&frame, nullptr);
    edge->draw(&frame, nullptr);
    EXPECT_EQ(colourAt(frame, 10, 10), QColor(Qt::green));
}

// An avatar fills the whole frame whatever its area and does not take presses; its area is still saved.
TEST(VzeObjectDraw, AvatarFillsTheFrame)
{
    Files files;
    auto const paths = files.make({objectContainer({solidPng(64, 48, Qt::magenta)}, "640x480", "Avatars"),
                                   objectContainer({solidPng(64, 48, Qt::magenta)}, "640x480", "avatars")});
    auto const avatar = objectOf(paths[0]);
    EXPECT_TRUE(avatar->isAvatar());
    avatar->setRect({0.2, 0.2, 0.1, 0.1});
    QImage frame = blackFrame(320, 200);
    avatar->draw(&frame, nullptr);
    EXPECT_EQ(footprintOf(frame, Qt::magenta).count, 320 * 200);
    EXPECT_FALSE(avatar->mouseLeftButtonPressEvent({0.25, 0.25}));

    auto const restored = objectOf(paths[0], avatar->saveSettings());
    EXPECT_EQ(restored->rect(), avatar->rect());

    // The category is compared exactly.
    auto const other = objectOf(paths[1]);
    EXPECT_FALSE(other->isAvatar());
    EXPECT_TRUE(other->mouseLeftButtonPressEvent({0.05, 0.05}));
}

TEST(VzeObjectSettings, PlacementTravelsInTheSettings)
{
    Files files;
    QString const path = files.makeOne(objectContainer({solidPng(320, 240, Qt::red)}));
    auto const first = objectOf(path);
    QRectF const initial = first->rect();
    EXPECT_EQ(initial, QRectF(0, 0, 0.5, 0.375));
    EXPECT_EQ(first->saveSettings().size(), 32);

    first->setRect({0.2, 0.3, 0.25, 0.1});
    auto const second = objectOf(path, first->saveSettings());
    EXPECT_EQ(second->rect(), QRectF(0.2, 0.3, 0.25, 0.1));

    // Bytes cut short leave the place the first frame gives.
    auto const damaged = objectOf(path, first->saveSettings().left(5));
    EXPECT_EQ(damaged->rect(), initial);
}

// The pointer moves the area only while the effect has focus; presses are answered by the area.
TEST(VzeObjectPointer, MovesAndResizesWithFocus)
{
    Files files;
    auto const effect = objectOf(files.makeOne(objectContainer({solidPng(100, 100, Qt::red)})));
    effect->setRect({0.2, 0.2, 0.2, 0.2});

    EXPECT_FALSE(effect->mouseLeftButtonPressEvent({0.9, 0.9}));
    EXPECT_TRUE(effect->mouseLeftButtonPressEvent({0.3, 0.3}));
    effect->mouseMoveEvent({0.4, 0.35});
    effect->mouseLeftButtonReleaseEvent({0.4, 0.35});
    EXPECT_EQ(effect->rect(), QRectF(0.2, 0.2, 0.2, 0.2)) << "moved without focus";

    effect->setFocus();
    EXPECT_TRUE(effect->mouseLeftButtonPressEvent({0.3, 0.3}));
    effect->mouseMoveEvent({0.4, 0.35});
    effect->mouseLeftButtonReleaseEvent({0.4, 0.35});
    QRectF const moved = effect->rect();
    EXPECT_NEAR(moved.x(), 0.3, 1e-9);
    EXPECT_NEAR(moved.y(), 0.25, 1e-9);

    // Hovering after the release changes nothing but the cursor.
    effect->mouseMoveEvent({0.5, 0.35});
    EXPECT_EQ(effect->cursorShape(), core::misc::CursorShape::SizeHor);
    EXPECT_EQ(effect->rect(), moved);
}

TEST(VzeObjectPointer, HandlesDrawnOnlyWithFocus)
{
    Files files;
    auto const effect = objectOf(files.makeOne(objectContainer({solidPng(100, 100, Qt::red)})));
    effect->setRect({0.25, 0.25, 0.5, 0.5});
    auto drawHandles = [&] {
        QImage preview(200, 200, QImage::Format_ARGB32);
        preview.fill(Qt::black);
        QPainter painter(&preview);
        effect->drawForUser(&painter, QRectF(0, 0, 200, 200));
        painter.end();
        return preview;
    };
    EXPECT_EQ(footprintOf(drawHandles(), QColor("#4094F7")).count, 0);
    effect->setFocus();
    QImage const focused = drawHandles();
    Footprint const ring = footprintOf(focused, QColor("#4094F7"));
    EXPECT_GT(ring.count, 300);
    EXPECT_EQ(colourAt(focused, 100, 100), QColor(Qt::black)) << "a ring, not a filled area";
    test_support::keepPicture(focused, Pictures, "vze_object_handles");
}

TEST(VzeObjectArea, FollowsTheOutputSize)
{
    Files files;
    auto const effect = objectOf(files.makeOne(objectContainer({solidPng(320, 240, Qt::red)})));
    effect->setRect({0, 0, 0.5, 0.5});
    effect->updateEffectArea(QSize(1280, 720));
    EXPECT_NEAR(effect->rect().width(), 0.375, 1e-9);
    EXPECT_NEAR(effect->rect().height(), 0.5, 1e-9);
    QRectF const before = effect->rect();
    effect->updateEffectArea(QSize(0, 720));
    effect->updateEffectArea(QSize());
    EXPECT_EQ(effect->rect(), before);
}

// Frames that cannot be painted on are left alone.
TEST(VzeObjectDraw, UnpaintableFramesAreLeftAlone)
{
    Files files;
    auto const effect = objectOf(files.makeOne(objectContainer({solidPng(64, 48, Qt::red)})));
    QImage null;
    effect->draw(&null, nullptr);
    effect->draw(nullptr, nullptr);
    QImage indexed(64, 48, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0)});
    indexed.fill(0);
    effect->draw(&indexed, nullptr);
    EXPECT_EQ(indexed.pixelIndex(5, 5), 0);
}

TEST(VzeObjectDraw, KeepsAPictureOfAPlacedObject)
{
    Files files;
    QImage picture(160, 120, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(255, 200, 0));
        painter.drawEllipse(QRectF(10, 10, 140, 100));
    }
    auto const effect = objectOf(files.makeOne(objectContainer({pngOf(picture)})));
    effect->setRect({0.3, 0.4, 0.3, 0.3});
    QImage frame(1280, 720, QImage::Format_ARGB32);
    frame.fill(QColor(40, 60, 90));
    effect->draw(&frame, nullptr);
    Footprint const drawn = footprintOf(frame, QColor(255, 200, 0));
    EXPECT_NEAR(drawn.centreX, 384 + 0.3 * 720 * 160 / 120 / 2, 3);
    EXPECT_NEAR(drawn.centreY, 288 + 0.3 * 720 / 2, 3);
    test_support::keepPicture(frame, Pictures, "vze_object_on_1280x720");
}

} // namespace vze_object_effect_test
