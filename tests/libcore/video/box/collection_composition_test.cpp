#include "libcore/video/box/collection.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/box/box.h"
#include "libcore/video/box_selection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/transition/transition.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/libcore/video/player/player_test_support.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

// Named: the folder's tests share one translation unit.
namespace composition_test {

using core::media::ImageSample;
using core::video::box::Box;
using core::video::box::Collection;
using core::video::transition::Type;
using FramePtr = std::shared_ptr<ImageSample>;

QSize const kSmallFrame(320, 180);
QSize const kFullHd(1920, 1080);
QRgb const kOpaqueBlack = qRgba(0, 0, 0, 255);

// A loaded collection with `scenes` boxes in the first slots (the first live and edited), a software context, and
// the thumbnail clock in the test's hand.
struct Composition : collection_test::LoadedCollection
{
    explicit Composition(int scenes, QSize frameSize = kSmallFrame) : frame(frameSize)
    {
        collection.setThumbnailClock([this] { return now; });
        for (int index = 1; index < scenes; ++index)
            EXPECT_GT(collection.createBoxAtIndex(std::size_t(index)), 0);
    }

    Box* scene(std::size_t index) { return dynamic_cast<Box*>(collection.boxAtIndex(index)); }
    int sceneId(std::size_t index) { return collection.idAtIndex(index); }
    Box* global() { return dynamic_cast<Box*>(collection.globalBox()); }

    FramePtr tick() { return collection.render(nullptr, frame, &context); }

    // The scene's only layer shows the colour over the whole frame.
    void paint(std::size_t index, QColor const& color)
    {
        ASSERT_TRUE(scene(index));
        ASSERT_EQ(scene(index)->layerCount(), 1);
        box_test::showColor(*scene(index)->layers().front(), color);
    }

    // The global box gets one layer of that colour over the top-left quarter; the rest of its picture is clear.
    void paintGlobalQuarter(QColor const& color)
    {
        auto const layer = global()->createLayer();
        ASSERT_TRUE(layer);
        layer->setGeometryIfAllowed(QRectF(0, 0, 0.5, 0.5));
        ASSERT_EQ(layer->geometry(), QRectF(0, 0, 0.5, 0.5));
        box_test::showColor(*layer, color);
    }

    QPoint topLeftQuarter() const { return QPoint(frame.width() / 8, frame.height() / 8); }
    QPoint bottomRight() const { return QPoint(frame.width() - 3, frame.height() - 3); }

    QSize const frame;
    core::video::render::CpuContext context;
    std::int64_t now = 0;
};

// The colour a box's last finished picture shows (the boxes under test are of one colour).
QRgb previewColor(Box const& box)
{
    QImage probe(4, 4, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    QPainter painter(&probe);
    box.drawPreview(&painter, QRectF(probe.rect()));
    painter.end();
    return probe.pixel(1, 1);
}

// Every pixel, with the first that differs named.
::testing::AssertionResult framesEqual(QImage const& actual, QImage const& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "another size";
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                                     << actual.pixel(x, y) << ", not " << expected.pixel(x, y);
        }
    return ::testing::AssertionSuccess();
}

// ---- Composing the live picture --------------------------------------------------------------------------------

// Without a transition the live box's picture is the frame, the global box's picture lies over it and leaves the
// live picture where it is clear; a cut changes the frame on the next tick; the published frame is what
// currentLiveFrame and drawLiveFrame give.
TEST(CompositionCut, LivePictureUnderTheGlobalBox)
{
    Composition scenes(2);
    scenes.paint(0, Qt::red);
    scenes.paint(1, Qt::green);
    scenes.paintGlobalQuarter(Qt::blue);
    QSignalSpy rendered(&scenes.collection, &Collection::liveFrameRendered);

    FramePtr const first = scenes.tick();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->image().size(), scenes.frame);
    EXPECT_EQ(first->image().pixel(scenes.topLeftQuarter()), QColor(Qt::blue).rgba());
    EXPECT_EQ(first->image().pixel(scenes.bottomRight()), QColor(Qt::red).rgba());
    EXPECT_EQ(scenes.collection.currentLiveFrame(), first);
    EXPECT_EQ(rendered.count(), 1);

    // Drawn whole into any rectangle.
    QImage drawn(160, 90, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    scenes.collection.drawLiveFrame(&painter, QRectF(drawn.rect()));
    painter.end();
    EXPECT_EQ(drawn.pixel(10, 10), QColor(Qt::blue).rgba());
    EXPECT_EQ(drawn.pixel(150, 80), QColor(Qt::red).rgba());

    scenes.collection.cutTo(scenes.sceneId(1));
    FramePtr const second = scenes.tick();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->image().pixel(scenes.topLeftQuarter()), QColor(Qt::blue).rgba());
    EXPECT_EQ(second->image().pixel(scenes.bottomRight()), QColor(Qt::green).rgba());
    EXPECT_EQ(scenes.collection.currentLiveFrame(), second);

    // A hidden global box is neither rendered nor drawn; the live picture still goes out.
    scenes.global()->setHidden(true);
    FramePtr const third = scenes.tick();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->image().pixel(scenes.topLeftQuarter()), QColor(Qt::green).rgba());
    EXPECT_EQ(rendered.count(), 3);
}

// A transition starts from opaque black: a pooled frame that showed something before, under two scenes whose
// pictures are fully clear, is black wherever the global box leaves it.
void uncoveredPartsAreBlack(QSize frameSize)
{
    Composition scenes(2, frameSize);
    scenes.paint(0, Qt::red);
    scenes.paintGlobalQuarter(Qt::blue);
    // Every frame of the pool once showed the red scene.
    {
        std::vector<FramePtr> held;
        for (int i = 0; i < 10; ++i)
            held.push_back(scenes.tick());
        ASSERT_TRUE(held.back());
        EXPECT_EQ(held.back()->image().pixel(scenes.bottomRight()), QColor(Qt::red).rgba());
    }
    for (std::size_t index : {std::size_t(0), std::size_t(1)}) {
        scenes.scene(index)->setClearColor(Qt::transparent);
        scenes.scene(index)->layers().front()->setHidden(true);
    }
    scenes.collection.transition()->setType(Type::Crossfade);
    scenes.collection.transition()->setDuration(std::chrono::milliseconds(60000));
    scenes.collection.transTo(scenes.sceneId(1));

    FramePtr const frame = scenes.tick();
    ASSERT_TRUE(frame);
    QImage const& image = frame->image();
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb const pixel = image.pixel(x, y);
            if (pixel == QColor(Qt::blue).rgba())
                ++covered;
            else
                ASSERT_EQ(pixel, kOpaqueBlack) << x << "," << y;
        }
    EXPECT_EQ(covered, image.width() * image.height() / 4);
}

// At full HD the clear and the copy are shared out between the band threads.
TEST(CompositionTransition, UncoveredPartsAreBlackUnderTheGlobalBox)
{
    for (QSize const size : {kSmallFrame, kFullHd}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        uncoveredPartsAreBlack(size);
    }
}

// The live picture at full HD, where the canvas clear and the copy into the output frame are shared out between
// the band threads: a full layer with a picture-in-picture at the frame's bottom and right edges, then a scene
// whose only layer leaves a border of the clear colour; the global box lies over both. Every pixel is checked,
// and the live box's own picture (its preview) has no global box in it.
TEST(CompositionCut, FullHdPictureInPictureAndAnUncoveredBorder)
{
    Composition scenes(2, kFullHd);
    scenes.paint(0, Qt::red);
    auto const pip = scenes.scene(0)->createLayer();
    ASSERT_TRUE(pip);
    pip->setGeometryIfAllowed(QRectF(0.5, 0.5, 0.5, 0.5));
    ASSERT_EQ(pip->geometry(), QRectF(0.5, 0.5, 0.5, 0.5));
    box_test::showColor(*pip, Qt::green);
    // The full layer of the second scene is hidden: its first visible layer leaves a border.
    scenes.scene(1)->layers().front()->setHidden(true);
    auto const inner = scenes.scene(1)->createLayer();
    ASSERT_TRUE(inner);
    inner->setGeometryIfAllowed(QRectF(0.25, 0.25, 0.5, 0.5));
    ASSERT_EQ(inner->geometry(), QRectF(0.25, 0.25, 0.5, 0.5));
    box_test::showColor(*inner, Qt::yellow);
    scenes.paintGlobalQuarter(Qt::blue);

    QImage expected(kFullHd, QImage::Format_ARGB32_Premultiplied);
    QImage preview(kFullHd, QImage::Format_ARGB32_Premultiplied);
    auto const check = [&](FramePtr const& frame, QImage const& scene) {
        ASSERT_TRUE(frame);
        expected = scene.copy();
        QPainter painter(&expected);
        painter.fillRect(QRect(0, 0, 960, 540), Qt::blue);
        painter.end();
        EXPECT_TRUE(framesEqual(frame->image(), expected));
        preview.fill(Qt::transparent);
        QPainter previewPainter(&preview);
        scenes.scene(std::size_t(scenes.collection.liveBoxID() == scenes.sceneId(0) ? 0 : 1))
            ->drawPreview(&previewPainter, QRectF(preview.rect()));
        previewPainter.end();
        EXPECT_TRUE(framesEqual(preview, scene));
    };

    QImage first(kFullHd, QImage::Format_ARGB32_Premultiplied);
    first.fill(Qt::red);
    QPainter painter(&first);
    painter.fillRect(QRect(960, 540, 960, 540), Qt::green);
    painter.end();
    for (int tick = 0; tick < 3; ++tick)
        check(scenes.tick(), first);

    QImage second(kFullHd, QImage::Format_ARGB32_Premultiplied);
    second.fill(Qt::black);
    painter.begin(&second);
    painter.fillRect(QRect(480, 270, 960, 540), Qt::yellow);
    painter.end();
    scenes.collection.cutTo(scenes.sceneId(1));
    // The pooled frames and the canvases showed the first scene before.
    for (int tick = 0; tick < 3; ++tick)
        check(scenes.tick(), second);
}

// The transition draws the incoming live box over the one it leaves: at its start the frame still shows the
// outgoing scene; once it has finished, the live scene alone.
TEST(CompositionTransition, FromTheOutgoingToTheLiveScene)
{
    Composition scenes(2);
    scenes.paint(0, Qt::red);
    scenes.paint(1, Qt::green);
    scenes.paintGlobalQuarter(Qt::blue);
    Box* const outgoing = scenes.scene(0);
    scenes.collection.transition()->setType(Type::Crossfade);
    scenes.collection.transition()->setDuration(std::chrono::milliseconds(1000));
    scenes.collection.transTo(scenes.sceneId(1));

    FramePtr const early = scenes.tick();
    ASSERT_TRUE(early);
    QRgb const mixed = early->image().pixel(scenes.bottomRight());
    // Allowing for a slow machine: up to a fifth of the way through.
    EXPECT_GT(qRed(mixed), 200) << std::hex << mixed;
    EXPECT_LT(qGreen(mixed), 55) << std::hex << mixed;
    EXPECT_EQ(qAlpha(mixed), 255);
    EXPECT_EQ(early->image().pixel(scenes.topLeftQuarter()), QColor(Qt::blue).rgba());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !outgoing->isActive(); }, 5000));
    FramePtr const after = scenes.tick();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->image().pixel(scenes.bottomRight()), QColor(Qt::green).rgba());
    EXPECT_EQ(after->image().pixel(scenes.topLeftQuarter()), QColor(Qt::blue).rgba());
}

// Without a global box picture the live box draws straight into the output frame, which it keeps as its preview.
// A frame once published never changes: the frames held while the scene changes its picture, while the global box
// gains a picture (the live picture is copied again) and loses it again keep every pixel they were published with,
// and the box's preview never shows the global box.
TEST(CompositionCut, PublishedFramesKeepTheirPixels)
{
    Composition scenes(1, kFullHd);
    auto const filled = [](QColor const& color, QColor const& quarter = QColor()) {
        QImage image(kFullHd, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        if (quarter.isValid()) {
            QPainter painter(&image);
            painter.fillRect(QRect(0, 0, 960, 540), quarter);
        }
        return image;
    };
    // Nine frames held, one fewer than the pool has.
    std::vector<std::pair<FramePtr, QImage>> published;
    auto const ticks = [&](int count, QImage const& expected, QColor const& preview) {
        for (int tick = 0; tick < count; ++tick) {
            FramePtr const frame = scenes.tick();
            ASSERT_TRUE(frame);
            EXPECT_TRUE(framesEqual(frame->image(), expected));
            EXPECT_EQ(previewColor(*scenes.scene(0)), preview.rgba());
            published.emplace_back(frame, expected);
        }
    };

    scenes.paint(0, Qt::red);
    ticks(2, filled(Qt::red), Qt::red);
    // The layer hidden, the box shows its clear colour.
    scenes.scene(0)->layers().front()->setHidden(true);
    scenes.scene(0)->setClearColor(Qt::green);
    ticks(2, filled(Qt::green), Qt::green);
    // Each change of the way the frame is made comes with another picture, so that a frame drawn into again
    // would show it.
    scenes.paintGlobalQuarter(Qt::blue);
    scenes.scene(0)->setClearColor(Qt::darkGreen);
    ticks(2, filled(Qt::darkGreen, Qt::blue), Qt::darkGreen);
    scenes.scene(0)->setClearColor(Qt::yellow);
    scenes.global()->setHidden(true);
    ticks(2, filled(Qt::yellow), Qt::yellow);
    scenes.scene(0)->layers().front()->setHidden(false);
    ticks(1, filled(Qt::red), Qt::red);

    for (std::size_t index = 0; index < published.size(); ++index) {
        SCOPED_TRACE("frame " + std::to_string(index));
        EXPECT_TRUE(framesEqual(published[index].first->image(), published[index].second));
        for (std::size_t other = 0; other < index; ++other)
            EXPECT_NE(published[other].first, published[index].first);
    }
}

// A bottom layer that hides the whole canvas spares its clear; one that leaves pixels of it showing (a smaller
// layer, rounded corners, part opacity) gets it again at once, although the canvases and the pooled frames still
// hold the full picture of the frames before.
TEST(CompositionCut, TheBottomLayerLeavingPixelsUncoveredShowsTheClearColourThere)
{
    Composition scenes(1, kFullHd);
    scenes.paint(0, Qt::red);
    auto const layer = scenes.scene(0)->layers().front();
    using Check = std::function<bool(QRgb)>;
    Check const red = [](QRgb pixel) { return pixel == QColor(Qt::red).rgba(); };
    Check const black = [](QRgb pixel) { return pixel == kOpaqueBlack; };
    // Half the red over the black clear colour; over the red of an old frame it would be red.
    Check const halfRed = [](QRgb pixel) {
        return qRed(pixel) > 100 && qRed(pixel) < 156 && qGreen(pixel) == 0 && qAlpha(pixel) == 255;
    };
    auto const ticks = [&](char const* state, Check const& atCorner, Check const& atCentre) {
        SCOPED_TRACE(state);
        for (int tick = 0; tick < 4; ++tick) {
            FramePtr const frame = scenes.tick();
            ASSERT_TRUE(frame);
            QRgb const corner = frame->image().pixel(0, 0);
            QRgb const centre = frame->image().pixel(960, 540);
            EXPECT_TRUE(atCorner(corner)) << "tick " << tick << ": corner " << std::hex << corner;
            EXPECT_TRUE(atCentre(centre)) << "tick " << tick << ": centre " << std::hex << centre;
        }
    };

    ticks("the whole frame", red, red);
    // The scene's first layer is locked to the frame.
    layer->setLock(false);
    layer->setGeometryIfAllowed(QRectF(0.25, 0.25, 0.5, 0.5));
    ASSERT_EQ(layer->geometry(), QRectF(0.25, 0.25, 0.5, 0.5));
    ticks("a smaller layer", black, red);
    layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    ASSERT_EQ(layer->geometry(), QRectF(0, 0, 1, 1));
    ticks("the whole frame again", red, red);
    layer->setCornerRadius(0.5f);
    ticks("rounded corners", black, red);
    layer->setCornerRadius(0.0f);
    layer->setOpacity(50);
    ticks("half opacity", halfRed, halfRed);
}

// At full HD the plain draws of the layers are put off and made together; a layer drawn at once in between (here at
// part opacity) has them made first, so that every layer keeps its place in the order.
TEST(CompositionCut, ALayerDrawnAtOnceBetweenPutOffOnesKeepsItsPlace)
{
    Composition scenes(1, kFullHd);
    scenes.paint(0, Qt::red);
    auto const addLayer = [&](QRectF const& geometry, QColor const& colour) {
        auto const layer = scenes.scene(0)->createLayer();
        EXPECT_TRUE(layer);
        if (!layer)
            return layer;
        layer->setGeometryIfAllowed(geometry);
        EXPECT_EQ(layer->geometry(), geometry);
        box_test::showColor(*layer, colour);
        return layer;
    };
    auto const translucent = addLayer(QRectF(0.5, 0.5, 0.5, 0.5), Qt::green);
    ASSERT_TRUE(translucent);
    translucent->setOpacity(50);
    ASSERT_TRUE(addLayer(QRectF(0.75, 0.75, 0.25, 0.25), Qt::blue));

    for (int tick = 0; tick < 3; ++tick) {
        FramePtr const frame = scenes.tick();
        ASSERT_TRUE(frame);
        QImage const& image = frame->image();
        EXPECT_EQ(image.pixel(100, 100), QColor(Qt::red).rgba());
        QRgb const mixed = image.pixel(1100, 700);
        EXPECT_TRUE(qRed(mixed) > 100 && qRed(mixed) < 156 && qGreen(mixed) > 100 && qGreen(mixed) < 156 &&
                    qBlue(mixed) == 0)
            << "half green over red: " << std::hex << mixed;
        EXPECT_EQ(image.pixel(1800, 1000), QColor(Qt::blue).rgba()) << "the top layer is drawn last";
    }
}

// ---- Thumbnails ------------------------------------------------------------------------------------------------

// Five scenes at 1920 x 1080: the live and the edited one render at the frame size on every tick, the three others
// as 176 x 99 thumbnails on the first tick and then only once 198 ms have passed since the last thumbnail pass.
TEST(CompositionThumbnails, TheOtherScenesAboutFiveTimesASecond)
{
    Composition scenes(5, QSize(1920, 1080));
    scenes.collection.editBoxWithID(scenes.sceneId(1));
    ASSERT_EQ(scenes.collection.overlayBoxSelection()->selectedBoxId(), -1);
    for (std::size_t index = 0; index < 5; ++index) {
        scenes.scene(index)->layers().front()->setHidden(true);
    }

    struct Step
    {
        std::int64_t now;
        bool thumbnails;
    };
    Step const steps[] = {{0, true},    {100, false}, {197, false}, {198, true},   {250, false},
                          {395, false}, {396, true},  {900, true},  {1097, false}, {1098, true}};
    std::vector<QRgb> shown(5, 0);
    int tick = 0;
    for (Step const& step : steps) {
        ++tick;
        QColor const color = QColor::fromHsv((tick * 37) % 360, 255, 255);
        for (std::size_t index = 0; index < 5; ++index)
            scenes.scene(index)->setClearColor(color);
        scenes.now = step.now;
        ASSERT_TRUE(scenes.tick()) << step.now;
        for (std::size_t index = 0; index < 5; ++index) {
            Box const& box = *scenes.scene(index);
            bool const full = index < 2;
            if (full || step.thumbnails)
                shown[index] = color.rgba();
            EXPECT_EQ(previewColor(box), shown[index]) << "scene " << index << " at " << step.now << " ms";
            EXPECT_EQ(box.previewSize(), full ? QSize(1920, 1080) : QSize(176, 99)) << index;
        }
    }

    // A box chosen for the overlay window renders at the frame size on every tick.
    scenes.collection.overlayBoxSelection()->setSelectedBoxId(scenes.sceneId(3));
    scenes.now += 10;
    scenes.scene(3)->setClearColor(Qt::darkCyan);
    ASSERT_TRUE(scenes.tick());
    EXPECT_EQ(scenes.scene(3)->previewSize(), QSize(1920, 1080));
    EXPECT_EQ(previewColor(*scenes.scene(3)), QColor(Qt::darkCyan).rgba());
}

// ---- What is not published -------------------------------------------------------------------------------------

// Ten frames held by consumers use up the pool: the tick publishes nothing and the last frame stays current until
// one of them is let go.
TEST(CompositionFailures, AnExhaustedPoolPublishesNothing)
{
    Composition scenes(1);
    scenes.paint(0, Qt::red);
    QSignalSpy rendered(&scenes.collection, &Collection::liveFrameRendered);
    std::vector<FramePtr> held;
    for (int i = 0; i < 10; ++i) {
        held.push_back(scenes.tick());
        ASSERT_TRUE(held.back()) << i;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(scenes.tick());
    EXPECT_EQ(scenes.collection.currentLiveFrame(), held.back());
    EXPECT_EQ(rendered.count(), 10);

    ImageSample* const released = held.front().get();
    held.erase(held.begin());
    FramePtr const again = scenes.tick();
    ASSERT_TRUE(again);
    EXPECT_EQ(again.get(), released);
    EXPECT_EQ(again->image().pixel(scenes.bottomRight()), QColor(Qt::red).rgba());
    EXPECT_EQ(scenes.collection.currentLiveFrame(), again);
}

// A hidden live box shows nothing and no frame goes out, without a transition; the last frame stays current.
TEST(CompositionFailures, AHiddenLiveBoxPublishesNothing)
{
    Composition scenes(1);
    scenes.paint(0, Qt::red);
    FramePtr const before = scenes.tick();
    ASSERT_TRUE(before);
    scenes.scene(0)->setHidden(true);
    QSignalSpy rendered(&scenes.collection, &Collection::liveFrameRendered);
    EXPECT_FALSE(scenes.tick());
    EXPECT_EQ(scenes.collection.currentLiveFrame(), before);
    EXPECT_EQ(rendered.count(), 0);
    EXPECT_FALSE(scenes.collection.render(nullptr, QSize(0, 0), &scenes.context));

    scenes.scene(0)->setHidden(false);
    EXPECT_TRUE(scenes.tick());
}

// ---- Scene sound -----------------------------------------------------------------------------------------------

// The layer plays a constant level on both channels.
void playTone(core::video::layer::ILayer& layer, float level)
{
    layer.player()->factoryQueue().setFactory(
        [level](core::video::ICore* core, QSharedPointer<core::video::source::info::Info> descriptor, int id) {
            return QSharedPointer<core::video::source::Source>(QSharedPointer<player_test::ToneClip>::create(
                core, descriptor.dynamicCast<core::video::source::info::BlankInfo>(), id, level));
        });
    box_test::showColor(layer, Qt::black);
}

constexpr unsigned int kAudioFrames = 64;
constexpr float kLive = 0.25f;
constexpr float kPreview = 0.125f;
constexpr float kOther = 0.5f;
constexpr float kGlobal = 0.0625f;

struct Sound
{
    std::vector<float> live = std::vector<float>(2 * kAudioFrames, 9.0f);
    std::vector<float> preview = std::vector<float>(2 * kAudioFrames, 9.0f);
};

Sound readSound(Collection& collection)
{
    Sound sound;
    collection.readAudio(sound.live.data(), sound.preview.data(), kAudioFrames);
    return sound;
}

// Every sample of the buffer is `level`; a transition's blend is the same throughout one read as well.
::testing::AssertionResult isLevel(std::vector<float> const& buffer, float level)
{
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] != level)
            return ::testing::AssertionFailure() << "sample " << i << " is " << buffer[i] << ", not " << level;
    }
    return ::testing::AssertionSuccess();
}

struct SoundScenes : Composition
{
    SoundScenes() : Composition(3)
    {
        playTone(*scene(0)->layers().front(), kLive);
        playTone(*scene(1)->layers().front(), kPreview);
        playTone(*scene(2)->layers().front(), kOther);
        auto const layer = global()->createLayer();
        EXPECT_TRUE(layer);
        if (layer)
            playTone(*layer, kGlobal);
    }
};

// Without a transition: the live box into the live mix, the edited box into the preview mix (or the live mix when
// it is the live box), the global box's sound added to both, the other scenes not heard.
TEST(CompositionSound, LiveAndPreviewEachWithTheGlobalBox)
{
    SoundScenes scenes;
    Sound same = readSound(scenes.collection);
    EXPECT_TRUE(isLevel(same.live, kLive + kGlobal));
    EXPECT_EQ(same.preview, same.live);

    scenes.collection.editBoxWithID(scenes.sceneId(1));
    Sound apart = readSound(scenes.collection);
    EXPECT_TRUE(isLevel(apart.live, kLive + kGlobal));
    EXPECT_TRUE(isLevel(apart.preview, kPreview + kGlobal));

    // A muted global box adds silence.
    scenes.global()->mute();
    Sound quiet = readSound(scenes.collection);
    EXPECT_TRUE(isLevel(quiet.live, kLive));
    EXPECT_TRUE(isLevel(quiet.preview, kPreview));
}

// During a transition the live mix is the engine's blend of the incoming and the outgoing scene; the preview mix is
// the live mix when the new live box is edited, and the outgoing scene's own sound when that one is edited.
TEST(CompositionSound, TheTransitionBlendsTheLiveMix)
{
    SoundScenes scenes;
    scenes.collection.transition()->setType(Type::Crossfade);
    scenes.collection.transition()->setDuration(std::chrono::milliseconds(2000));
    scenes.collection.transTo(scenes.sceneId(1));
    QTest::qWait(500);

    // Outgoing 0.25, incoming 0.125: the blend lies strictly between once a little time has passed.
    Sound edited = readSound(scenes.collection);
    float const blend = edited.live.front() - kGlobal;
    EXPECT_GT(blend, kPreview + 0.01f);
    EXPECT_LT(blend, kLive - 0.01f);
    EXPECT_TRUE(isLevel(edited.live, edited.live.front()));
    EXPECT_EQ(edited.preview, edited.live);

    scenes.collection.editBoxWithID(scenes.sceneId(0));
    Sound outgoingEdited = readSound(scenes.collection);
    EXPECT_TRUE(isLevel(outgoingEdited.preview, kLive + kGlobal));
    float const later = outgoingEdited.live.front() - kGlobal;
    EXPECT_GT(later, kPreview);
    EXPECT_LE(later, blend);
    EXPECT_TRUE(isLevel(outgoingEdited.live, outgoingEdited.live.front()));
}

// While a load replaces the boxes, the live and edited ids name boxes no slot holds any more; the mixes are then
// silence, not whatever the engine's buffers held before.
TEST(CompositionSound, BuffersNoBoxWritesAreSilence)
{
    collection_test::CollectionCore core;
    Collection collection(&core);
    core.m_collection = &collection;
    std::vector<Sound> heard;
    QObject::connect(&collection, &Collection::newBoxCreated, [&] { heard.push_back(readSound(collection)); });
    collection.initIntoSettings();
    collection.loadFromSettings();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(isLevel(heard.front().live, 0.0f));
    EXPECT_TRUE(isLevel(heard.front().preview, 0.0f));
}

} // namespace composition_test
