// The overlays of a scene of a real box collection in its composed live frames, made as the user makes them
// through the collection's mouse manager: the pen's drawing, a dragged blur area, a text placed with a click, a
// ticker and the time overlay on a stepped clock, and the selection a click makes. The blur is also composed on
// OpenGL (Mesa under the test's own X server) and compared with the software frame.

#include "libcore/video/blur/i_blur.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/mouse/mode.h"
#include "libcore/video/mouse/mouse_manager.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "libcore/video/text/text.h"
#include "libcore/video/time/clock.h"
#include "libcore/video/time/stopwatch.h"
#include "libcore/video/time/time.h"
#include "libcore/video/time/timer.h"
#include "tests/libcore/video/overlays_live/overlays_live_support.h"
#include "tests/support/pictures.h"
#include "tests/support/stepped_overlay_clock.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gl_application);

namespace overlays_composition_test {

using core::video::DrawObjectItem;
using core::video::IObjectItem;
using core::video::TextObjectItem;
using core::video::TimeObjectItem;
using core::video::mouse::Mode;
using overlays_live::describePixel;
using overlays_live::kFullHd;
using overlays_live::kMadeAt;
using overlays_live::largestDifference;
using overlays_live::Scenes;

QColor const kLayer(40, 60, 80);
QRgb const kRed = qRgb(255, 0, 0);

bool isRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}

// The pixels of the two frames that differ, inside and outside a rectangle.
struct Changes
{
    long long inside = 0;
    long long outside = 0;
};

Changes changesBetween(QImage const& a, QImage const& b, QRect const& area)
{
    Changes changes;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++(area.contains(x, y) ? changes.inside : changes.outside);
    return changes;
}

QRect pixelsOf(QRectF const& relative, QSize const& frame)
{
    return QRectF(relative.x() * frame.width(), relative.y() * frame.height(), relative.width() * frame.width(),
                  relative.height() * frame.height())
        .toAlignedRect();
}

// ---- The drawing ---------------------------------------------------------------------------------------------------

// Two pen strokes drawn with the mouse at 1280x720 show in the composed frame; hidden they leave the frame as it was
// before; undo takes the last one away and redo brings it back. At 1920x1080 the drawing is scaled by 1.5, and in
// a 4:3 frame it keeps its shape, centred between empty bars.
TEST(OverlaysLiveDrawing, APenDrawingShowsScaledHidesAndIsUndone)
{
    Scenes scenes;
    scenes.showColor(kLayer);
    auto const draw = scenes.create<DrawObjectItem>(IObjectItem::Type::Draw);
    ASSERT_TRUE(draw);
    auto const paint = draw->paintInterface();
    draw->setVisible(true);
    auto* const tools = scenes.collection.paintTools();
    tools->setTool(core::video::paint::PaintToolType::PenTool);
    tools->setColor(QColor(kRed));
    tools->setWeight(3);
    tools->enable();
    EXPECT_EQ(scenes.mouse().mouseMode(), Mode::Drawing);

    QImage const before = scenes.compose();
    ASSERT_EQ(before.size(), kMadeAt);
    scenes.drag(QPointF(0.25, 0.1), QPointF(0.75, 0.1));
    scenes.drag(QPointF(0.25, 0.5), QPointF(0.75, 0.5));
    EXPECT_TRUE(paint->hasPrevStep());

    QImage const drawn = scenes.compose();
    test_support::keepPicture(drawn, QStringLiteral("drawing_1280x720"));
    struct Probe
    {
        QPoint at;
        bool red;
    };
    auto const expectProbes = [](QImage const& frame, std::initializer_list<Probe> probes, char const* what) {
        for (Probe const& probe : probes)
            EXPECT_EQ(isRed(frame.pixel(probe.at)), probe.red) << what << " at " << probe.at.x() << "," << probe.at.y()
                                                               << ": " << describePixel(frame.pixel(probe.at));
    };
    expectProbes(drawn,
                 {{{640, 360}, true},
                  {{400, 360}, true},
                  {{640, 72}, true},
                  {{640, 300}, false},
                  {{200, 360}, false},
                  {{1100, 360}, false}},
                 "drawn");

    draw->setVisible(false);
    QImage const hidden = scenes.compose();
    test_support::keepPicture(hidden, QStringLiteral("drawing_hidden"));
    EXPECT_EQ(changesBetween(hidden, before, QRect()).outside, 0) << "a hidden drawing leaves the frame alone";
    draw->setVisible(true);

    paint->gotoPrevStep();
    QImage const undone = scenes.compose();
    test_support::keepPicture(undone, QStringLiteral("drawing_undone"));
    expectProbes(undone, {{{640, 360}, false}, {{640, 72}, true}}, "undone");
    // Only the pixels of the undone stroke's band change back.
    Changes const undoChanges = changesBetween(undone, drawn, QRect(300, 320, 680, 80));
    EXPECT_GT(undoChanges.inside, 0);
    EXPECT_EQ(undoChanges.outside, 0);
    paint->gotoNextStep();
    QImage const redone = scenes.compose();
    test_support::keepPicture(redone, QStringLiteral("drawing_redone"));
    EXPECT_EQ(changesBetween(redone, drawn, QRect()).outside, 0) << "redo draws the same stroke";

    QImage const full = scenes.compose(kFullHd);
    test_support::keepPicture(full, QStringLiteral("drawing_1920x1080"));
    ASSERT_EQ(full.size(), kFullHd);
    // The strokes about 17 px wide at 1280 are 25 px wide here.
    expectProbes(full,
                 {{{960, 540}, true},
                  {{600, 540}, true},
                  {{960, 532}, true},
                  {{960, 108}, true},
                  {{960, 450}, false},
                  {{300, 540}, false},
                  {{960, 560}, false}},
                 "at 1920x1080");

    QSize const fourThirds(1440, 1080);
    QImage const boxed = scenes.compose(fourThirds);
    test_support::keepPicture(boxed, QStringLiteral("drawing_1440x1080"));
    ASSERT_EQ(boxed.size(), fourThirds);
    // 1440x810 between bars of 135 rows: the top stroke at 135 + 0.1 * 810, not at 0.1 * 1080.
    expectProbes(boxed, {{{720, 540}, true}, {{720, 216}, true}, {{720, 108}, false}, {{720, 300}, false}}, "at 4:3");
}

// ---- Blur areas ----------------------------------------------------------------------------------------------------

QRectF const kBlurRelative(0.25, 0.25, 0.25, 0.25);

// The blurred share of the inner pixels of the area (greys of a black and white chequerboard), and the pixels
// outside the area, off its edge by the blur's reach, that are not the picture's own.
struct BlurOutcome
{
    double greyShare = 0;
    long long touchedOutside = 0;
};

BlurOutcome blurOutcome(QImage const& frame, QImage const& plain, QRect const& area)
{
    BlurOutcome outcome;
    QRect const inner = area.adjusted(6, 6, -6, -6);
    long long grey = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            QRgb const p = frame.pixel(x, y);
            if (inner.contains(x, y))
                grey += qRed(p) > 10 && qRed(p) < 245;
            else if (!area.adjusted(-2, -2, 2, 2).contains(x, y))
                outcome.touchedOutside += p != plain.pixel(x, y);
        }
    outcome.greyShare = double(grey) / (double(inner.width()) * inner.height());
    return outcome;
}

// A rectangle dragged from its bottom-right corner to its top-left while blur editing is on blurs that part of
// the composed frame and leaves every other pixel as it was.
TEST(OverlaysLiveBlur, ADraggedRectangleBlursThatPartOfTheFrame)
{
    Scenes scenes;
    scenes.showPicture(overlays_live::chequerboard(kMadeAt));
    QImage const plain = scenes.compose();
    ASSERT_EQ(plain.size(), kMadeAt);
    EXPECT_EQ(plain.pixel(4, 4), qRgb(0, 0, 0));
    EXPECT_EQ(plain.pixel(12, 4), qRgb(255, 255, 255));

    auto const blur = scenes.scene().blurInterface();
    blur->setVisible(true);
    blur->setEnabled(true);
    EXPECT_EQ(scenes.mouse().mouseMode(), Mode::EditingBlur);
    scenes.drag(kBlurRelative.bottomRight(), kBlurRelative.topLeft());
    ASSERT_EQ(blur->vertices().size(), 1);

    QImage const blurred = scenes.compose();
    test_support::keepPicture(blurred, QStringLiteral("blur_software"));
    BlurOutcome const outcome = blurOutcome(blurred, plain, pixelsOf(kBlurRelative, kMadeAt));
    EXPECT_GT(outcome.greyShare, 0.95);
    EXPECT_EQ(outcome.touchedOutside, 0);

    // Switched off, the frame is the picture again; the area stays for later.
    blur->setVisible(false);
    QImage const off = scenes.compose();
    test_support::keepPicture(off, QStringLiteral("blur_switched_off"));
    EXPECT_EQ(changesBetween(off, plain, QRect()).outside, 0);
    EXPECT_EQ(blur->vertices().size(), 1);
}

class OverlaysLiveBlurGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::gl::Factory::install();
        m_context = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("Video Core"));
        ASSERT_TRUE(m_context->create(static_cast<QOpenGLContext*>(nullptr)));
        core::gl::registerContext(m_context.get(), QThread::currentThread());
        ASSERT_TRUE(m_context->makeCurrent());
        m_core.m_renderType = core::video::RenderType::OpenGL;
        m_core.m_uiContext = m_context.get();
    }

    void TearDown() override
    {
        if (m_context)
            m_context->makeCurrent();
        m_box.reset();
        m_manager.reset();
        m_context.reset();
        core::gl::unregisterContext(QThread::currentThread());
    }

    collection_test::CollectionCore m_core;
    std::unique_ptr<core::gl::OffscreenContext> m_context;
    std::unique_ptr<core::video::mouse::MouseManager> m_manager;
    std::unique_ptr<core::video::box::Box> m_box;
};

// The same drag on a scene composed on OpenGL blurs the same pixels, to within a few levels of the software
// frame, and leaves the rest of the picture as the software frame has it.
TEST_F(OverlaysLiveBlurGl, OpenGlBlursTheDraggedRectangleNearTheSoftwareFrame)
{
    Scenes scenes;
    scenes.showPicture(overlays_live::chequerboard(kMadeAt));
    auto const softwareBlur = scenes.scene().blurInterface();
    softwareBlur->setVisible(true);
    softwareBlur->setEnabled(true);
    scenes.drag(kBlurRelative.topLeft(), kBlurRelative.bottomRight());
    QImage const cpu = scenes.compose();

    m_manager = std::make_unique<core::video::mouse::MouseManager>(&m_core);
    m_box = std::make_unique<core::video::box::Box>(&m_core, false, false, nullptr, m_manager.get());
    m_manager->setCurrentBox(m_box.get());
    layer_draw_support::showPictureFile(*m_box->layers().front()->player(),
                                        QString::fromStdString((scenes.folder.path() / "layer.png").string()));
    auto const blur = m_box->blurInterface();
    blur->setVisible(true);
    blur->setEnabled(true);
    m_manager->enter();
    m_manager->move(kBlurRelative.topLeft(), Qt::NoModifier);
    m_manager->pressLeftButton(kBlurRelative.topLeft());
    m_manager->move(kBlurRelative.center(), Qt::NoModifier);
    m_manager->move(kBlurRelative.bottomRight(), Qt::NoModifier);
    m_manager->releaseLeftButton(kBlurRelative.bottomRight());
    ASSERT_EQ(blur->vertices(), softwareBlur->vertices());

    QImage gpu;
    for (int attempt = 0; attempt < 50 && gpu.isNull(); ++attempt) {
        auto const sample = m_box->render(nullptr, kMadeAt, kMadeAt, m_context.get(), false);
        if (sample && attempt > 2)
            gpu = sample->image().convertToFormat(QImage::Format_RGB32);
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(gpu.isNull()) << "no OpenGL frame";
    test_support::keepPicture(gpu, QStringLiteral("blur_opengl"));
    test_support::keepPicture(cpu, QStringLiteral("blur_software_for_opengl"));
    ASSERT_EQ(gpu.size(), cpu.size());

    QRect const area = pixelsOf(kBlurRelative, kMadeAt);
    int largestInside = 0;
    long long farInside = 0;
    long long differentOutside = 0;
    for (int y = 0; y < cpu.height(); ++y)
        for (int x = 0; x < cpu.width(); ++x) {
            int const d = largestDifference(cpu.pixel(x, y), gpu.pixel(x, y));
            if (area.adjusted(6, 6, -6, -6).contains(x, y)) {
                largestInside = std::max(largestInside, d);
                farInside += d > 3;
            } else if (!area.adjusted(-6, -6, 6, 6).contains(x, y)) {
                differentOutside += d > 1;
            }
        }
    EXPECT_LE(double(farInside) / (area.width() * area.height()), 0.01) << "largest difference " << largestInside;
    EXPECT_EQ(differentOutside, 0);
    EXPECT_GT(blurOutcome(gpu, cpu, area).greyShare, 0.95);
}

// ---- Text ----------------------------------------------------------------------------------------------------------

// A text asked for without a place waits for the click; the click through the mouse manager puts it there, and the
// composed frame shows it in its rectangle and nowhere else.
TEST(OverlaysLiveText, ATextPlacedWithAClickShowsInTheFrame)
{
    Scenes scenes;
    scenes.showColor(kLayer);
    QImage const before = scenes.compose();
    EXPECT_EQ(scenes.scene().createObjectItem(IObjectItem::Type::Text, false), nullptr);
    EXPECT_EQ(scenes.mouse().mouseMode(), Mode::PlacingText);

    QPointF const at(0.4, 0.2);
    scenes.click(at);
    EXPECT_EQ(scenes.mouse().mouseMode(), Mode::Normal);
    QSharedPointer<TextObjectItem> item;
    for (auto const& object : scenes.scene().objects())
        if (object->type() == IObjectItem::Type::Text)
            item = object.dynamicCast<TextObjectItem>();
    ASSERT_TRUE(item) << "the click placed no text";
    auto const text = item->textInterface();
    EXPECT_EQ(text->rect(), QRectF(at, core::video::text::Text::rectSizeRelative));
    EXPECT_EQ(scenes.controller().selectedObject(), item);

    QImage const placed = scenes.compose();
    test_support::keepPicture(placed, QStringLiteral("text_placed"));
    QRect const area = pixelsOf(text->rect(), kMadeAt);
    Changes const changes = changesBetween(placed, before, area.adjusted(-1, -1, 1, 1));
    EXPECT_GT(changes.inside, area.width() * area.height() / 2) << "the text's rectangle";
    EXPECT_EQ(changes.outside, 0);
}

// The box makes its texts on the system's clock; a text on a stepped clock in the scene's object list shows that
// the ticker in the composed frame moves with the time handed in: standing time, a standing ticker; stepped time,
// the ink running from right to left inside the text's rectangle.
TEST(OverlaysLiveText, ATickerMovesOnTheSteppedClock)
{
    Scenes scenes;
    scenes.showColor(kLayer);
    // The box's own text, on the engine's clock, which the test steps.
    auto const stepped = std::make_shared<test_support::SteppedOverlayClock>();
    scenes.core.overlay = stepped;
    auto const item = QSharedPointer<TextObjectItem>(
        static_cast<TextObjectItem*>(scenes.scene().createObjectItem(IObjectItem::Type::Text, true)));
    ASSERT_TRUE(item);
    auto const text = item->textInterface();
    text->setRect(QRectF(0.1, 0.1, 0.43, 0.25));
    text->setText(QStringLiteral("Breaking news"));
    text->setScrollingType(core::video::text::ScrollingType::HorizontalRightToLeft);
    text->setScrollingSpeed(0.1f);
    scenes.scene().objectList()->appendObject(item);
    QRect const area = pixelsOf(text->rect(), kMadeAt);

    // The leftmost column of the dark ink of the letters in the rectangle; -1 when none shows.
    auto const inkColumn = [&](QImage const& frame) {
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (qGray(frame.pixel(x, y)) < 30)
                    return x;
        return -1;
    };

    QImage const first = scenes.compose();
    EXPECT_EQ(scenes.compose(), first) << "no time passed, so the ticker stands";
    // The text comes in at the right edge; the first frames in which it shows have it further left each time.
    std::vector<int> columns;
    for (int step = 1; step <= 12 && columns.size() < 3; ++step) {
        stepped->advance(200);
        QImage const frame = scenes.compose();
        test_support::keepPicture(frame, QStringLiteral("ticker_%1ms").arg(step * 200));
        QRect const changed = overlays_live::changedBounds(frame, first);
        EXPECT_EQ(changed & area, changed) << "the ticker stays in its rectangle";
        if (int const column = inkColumn(frame); column >= 0)
            columns.push_back(column);
    }
    ASSERT_EQ(columns.size(), 3u) << "the text did not come into its rectangle";
    EXPECT_GT(columns[0], columns[1]);
    EXPECT_GT(columns[1], columns[2]);
}

// ---- Time ----------------------------------------------------------------------------------------------------------

// The box makes its time overlay on the system's clock, so its clock shows the time of day in the default format,
// a dial 0.2 of the frame high around the frame's centre.
TEST(OverlaysLiveTime, TheBoxClockIsDrawnInTheFrame)
{
    Scenes scenes;
    scenes.showColor(kLayer);
    QImage const before = scenes.compose();
    auto const item = scenes.create<TimeObjectItem>(IObjectItem::Type::Time);
    ASSERT_TRUE(item);
    auto* const clock = item->timeInterface()->clock();
    clock->enable();
    item->setVisible(true);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d[ap]m\\]$")).match(clock->text()).hasMatch())
        << clock->text().toStdString();

    QImage const shown = scenes.composeUntilChanged(before);
    test_support::keepPicture(shown, QStringLiteral("time_box_clock"));
    QRect const dial = overlays_live::changedBounds(shown, before);
    ASSERT_FALSE(dial.isEmpty()) << "no clock in the frame";
    // The digits' ink need not fill the skin's box evenly: the dial stands around the centre, not exactly on it.
    EXPECT_TRUE(dial.contains(640, 360)) << dial.x() << "," << dial.y() << " " << dial.width() << "x" << dial.height();
    EXPECT_LE(dial.height(), 146);
    EXPECT_GT(dial.height(), 40);
}

// A time overlay on a stepped clock in the scene's object list, its clock, timer and stopwatch set apart: each
// shows what the injected times make it show, and when a minute passes the frame changes in each of their bands
// and nowhere else.
TEST(OverlaysLiveTime, ClockTimerAndStopwatchAtInjectedTimes)
{
    Scenes scenes;
    scenes.showColor(kLayer);
    QImage const before = scenes.compose();
    // The box's own clock, timer and stopwatch, on the engine's clock, which the test steps.
    auto const stepped = std::make_shared<test_support::SteppedOverlayClock>();
    scenes.core.overlay = stepped;
    auto const item = scenes.create<TimeObjectItem>(IObjectItem::Type::Time);
    ASSERT_TRUE(item);
    auto const time = item->timeInterface();
    // The rectangles' corners place the dials' centres.
    time->clock()->setRect(QRectF(0.5, 0.2, 0, 0));
    time->timer()->setRect(QRectF(0.5, 0.5, 0, 0));
    time->stopwatch()->setRect(QRectF(0.5, 0.8, 0, 0));
    time->clock()->enable();
    time->timer()->setTime(90);
    time->timer()->enable();
    time->timer()->start();
    time->stopwatch()->enable();
    time->stopwatch()->start();
    item->setVisible(true);
    EXPECT_EQ(time->clock()->text(), QStringLiteral("[02:05pm]"));
    QString const timerAtStart = time->timer()->text();
    QString const stopwatchAtStart = time->stopwatch()->text();

    // All three skins built.
    QImage first = scenes.composeUntilChanged(before);
    for (int i = 0; i < 100 && overlays_live::changedBounds(first, before).height() < 500; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        first = scenes.compose();
    }
    test_support::keepPicture(first, QStringLiteral("time_14_05"));
    EXPECT_GT(overlays_live::changedBounds(first, before).height(), 500) << "three dials from 0.1 to 0.9 of the height";

    stepped->advance(60000);
    EXPECT_EQ(time->clock()->text(), QStringLiteral("[02:06pm]"));
    EXPECT_NE(time->timer()->text(), timerAtStart);
    EXPECT_NE(time->stopwatch()->text(), stopwatchAtStart);
    QImage const later = scenes.compose();
    test_support::keepPicture(later, QStringLiteral("time_14_06"));

    for (double const centre : {0.2, 0.5, 0.8}) {
        QRect const band(0, int((centre - 0.1) * 720) - 1, 1280, 146);
        Changes const changes = changesBetween(later, first, band);
        EXPECT_GT(changes.inside, 0) << "nothing changed around " << centre;
    }
    QRect const dials = overlays_live::changedBounds(first, before);
    EXPECT_EQ(changesBetween(later, first, dials).outside, 0);
}

// ---- Selection by click --------------------------------------------------------------------------------------------

// A click on the text selects it; a click beside it selects the layer there; a right click on the bare layer
// selects it and asks for the context menu, on the text it does not. A left click asks for the menu only over a
// layer with nothing to play.
TEST(OverlaysLiveSelection, AClickSelectsTheObjectElseTheLayerAndARightClickAsksForTheMenu)
{
    Scenes scenes;
    scenes.showColor(kLayer);
    auto const text = scenes.create<TextObjectItem>(IObjectItem::Type::Text);
    ASSERT_TRUE(text);
    auto const layer = scenes.scene().layers().front();
    QPointF const onText = text->textInterface()->rect().center();
    QPointF const beside(0.05, 0.95);
    QSignalSpy menus(&scenes.mouse(), &core::video::mouse::IMouseManager::showContextMenu);
    scenes.controller().selectObject({});

    scenes.click(onText);
    EXPECT_EQ(scenes.controller().selectedObject(), text);
    scenes.click(beside);
    EXPECT_FALSE(scenes.controller().selectedObject());
    EXPECT_EQ(scenes.controller().selectedLayer(), layer);
    EXPECT_EQ(menus.count(), 0) << "the layer plays something";

    struct Case
    {
        char const* what;
        QPointF at;
        int menus;
    } const rightClicks[] = {{"on the text", onText, 0}, {"on the bare layer", beside, 1}};
    for (auto const& c : rightClicks) {
        SCOPED_TRACE(c.what);
        menus.clear();
        scenes.mouse().move(c.at, Qt::NoModifier);
        scenes.mouse().pressRightButton(c.at);
        scenes.mouse().releaseRightButton(c.at);
        EXPECT_EQ(menus.count(), c.menus);
    }
    EXPECT_EQ(scenes.controller().selectedLayer(), layer);

    // A scene whose layer has nothing in its playlist.
    Scenes empty;
    QSignalSpy emptyMenus(&empty.mouse(), &core::video::mouse::IMouseManager::showContextMenu);
    empty.click(beside);
    EXPECT_EQ(emptyMenus.count(), 1);
    EXPECT_EQ(empty.controller().selectedLayer(), empty.scene().layers().front());
}

} // namespace overlays_composition_test
