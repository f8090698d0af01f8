/*
 * Tests the painted parts of a tile one by one: the outline pixmaps and their shared cache, the
 * plus button, the scene preview and the border with its label and menu button. Most checks paint
 * into an image or grab a widget and compare single pixels, picked so that they fall on a corner,
 * an edge or the open middle. The cache is counted for the whole process, so its tests compare
 * with a count taken at their start. Widgets are shown and given time to settle before paints are
 * counted or the pointer is used, because earlier events would blur the result.
 */
#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/box/box_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/base_button.h"
#include "ui/video/borderer.h"
#include "ui/video/box_border.h"
#include "ui/video/box_renderer.h"
#include "ui/video/plus_button.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>

#include <atomic>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using box_fixture::LayerPtr;
using ui::video::Borderer;

// Paints on a transparent image, so alpha 0 in the result means that nothing was drawn there. The
// borderer keeps its pixmap after the call, and several tests call this for that effect alone and
// drop the image.
QImage drawn(Borderer& borderer, QSize size, QColor border, QColor fill)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    borderer.apply(&painter, QRect(QPoint(0, 0), size), border, fill);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

class OutlineCache : public box_fixture::BoxTest
{
};

TEST_F(OutlineCache, EmptyOrNegativeSizesDrawNothingAndHoldNothing)
{
    struct Case
    {
        QSize size;
    } const cases[] = {{QSize(0, 40)}, {QSize(40, 0)}, {QSize(-5, 40)}, {QSize(40, -1)}, {QSize(0, 0)}};
    // Other outlines may already be in the cache, so the tests look at the difference from this
    // number and not at an absolute one.
    int const before = Borderer::cachedPixmapCount();
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        Borderer borderer;
        // A drawing before leaves a pixmap that the empty size must let go.
        drawn(borderer, QSize(30, 30), Qt::red, Qt::blue);
        ASSERT_TRUE(borderer.pixmap());
        QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        borderer.apply(&painter, QRect(QPoint(0, 0), c.size), Qt::red, Qt::blue);
        painter.end();
        // An empty size must release the pixmap held from the 30 by 30 drawing, not merely skip
        // the painting.
        EXPECT_FALSE(borderer.pixmap());
        EXPECT_EQ(target.convertToFormat(QImage::Format_ARGB32).pixel(0, 0), qRgba(0, 0, 0, 0));
    }
    // Each borderer went out of scope with its round, so an entry left over here would be a leak
    // in the cache.
    EXPECT_EQ(Borderer::cachedPixmapCount(), before);
}

TEST_F(OutlineCache, OpaqueBorderDrawsLineAndCornersTransparentBorderOnlyCorners)
{
    QColor const fill(10, 20, 30);
    QColor const border(250, 200, 0);
    {
        Borderer borderer;
        QImage const image = drawn(borderer, QSize(100, 60), border, fill);
        // QColor made from a pixel value drops the alpha, so an unpainted pixel would read as
        // black. Neither colour here is black, which keeps the comparison telling.
        EXPECT_EQ(QColor(image.pixel(0, 0)), fill) << "corner outside the rounding";
        // Half way along a side, far from the rounded corners, where the line alone is drawn.
        EXPECT_EQ(QColor(image.pixel(50, 0)), border) << "top edge";
        EXPECT_EQ(QColor(image.pixel(0, 30)), border) << "left edge";
        EXPECT_EQ(qAlpha(image.pixel(50, 30)), 0) << "inside stays open";
    }
    {
        Borderer borderer;
        // A transparent border takes the line away but not the corners, which still have to cover
        // what lies outside the rounding.
        QImage const image = drawn(borderer, QSize(100, 60), Qt::transparent, fill);
        EXPECT_EQ(QColor(image.pixel(0, 0)), fill);
        // The last pixel of a 100 by 60 image, so the opposite corner is covered too.
        EXPECT_EQ(QColor(image.pixel(99, 59)), fill);
        EXPECT_EQ(qAlpha(image.pixel(50, 0)), 0) << "no border line";
        EXPECT_EQ(qAlpha(image.pixel(0, 30)), 0) << "no border line";
        EXPECT_EQ(qAlpha(image.pixel(50, 30)), 0);
    }
}

// Follows the number of cached pictures while two borderers change what they hold. An entry is
// shared by equal size and colours, and goes once its last holder lets go.
TEST_F(OutlineCache, SameSizeAndColoursShareOnePixmapThatLeavesWithItsLastHolder)
{
    int const before = Borderer::cachedPixmapCount();
    Borderer first;
    Borderer second;
    drawn(first, QSize(77, 41), Qt::green, Qt::black);
    drawn(second, QSize(77, 41), Qt::green, Qt::black);
    ASSERT_TRUE(first.pixmap());
    // Comparing addresses proves that the pixmap is shared; two equal pictures would differ here.
    EXPECT_EQ(first.pixmap().get(), second.pixmap().get());
    EXPECT_EQ(Borderer::cachedPixmapCount(), before + 1);

    // Another colour pair of the same size is a picture of its own.
    drawn(first, QSize(77, 41), Qt::green, Qt::white);
    // The second borderer still holds the green and black picture, so the first one's change adds
    // an entry instead of replacing one.
    EXPECT_NE(first.pixmap().get(), second.pixmap().get());
    EXPECT_EQ(Borderer::cachedPixmapCount(), before + 2);

    drawn(second, QSize(78, 41), Qt::green, Qt::black);
    // Nobody holds the first picture any more; the other two are held.
    EXPECT_EQ(Borderer::cachedPixmapCount(), before + 2);
    // The first borderer drops its green and white picture and joins the second one's 78 by 41
    // picture, so two entries become one.
    drawn(first, QSize(78, 41), Qt::green, Qt::black);
    EXPECT_EQ(first.pixmap().get(), second.pixmap().get());
    EXPECT_EQ(Borderer::cachedPixmapCount(), before + 1);

    // A copy holds the same picture and keeps it alive.
    Borderer copy = first;
    // Assigning a fresh borderer releases the held picture. The copy is then the one holder left,
    // and the entry goes when it is reset as well.
    first = Borderer();
    second = Borderer();
    EXPECT_EQ(Borderer::cachedPixmapCount(), before + 1);
    copy = Borderer();
    EXPECT_EQ(Borderer::cachedPixmapCount(), before);
}

TEST_F(OutlineCache, UnchangedRepaintDrawsTheHeldPixmapAndTheRatioIsTheScreens)
{
    Borderer borderer;
    drawn(borderer, QSize(50, 30), Qt::red, Qt::blue);
    QPixmap const* const held = borderer.pixmap().get();
    drawn(borderer, QSize(50, 30), Qt::red, Qt::blue);
    // The same address after a second drawing of equal size and colours shows that the pixmap was
    // not rendered anew.
    EXPECT_EQ(borderer.pixmap().get(), held);
    double const ratio = ui::helpers::devicePixelRatio();
    EXPECT_DOUBLE_EQ(borderer.pixmap()->devicePixelRatio(), ratio);
    // The pixmap is measured in device pixels: 50 wide at a ratio of 1.25 gives 62.5, which rounds
    // to 63.
    EXPECT_EQ(borderer.pixmap()->width(), qRound(50 * ratio));
}

TEST_F(OutlineCache, TwoArgumentFormFillsWithTheThemesMiddleBackground)
{
    Borderer borderer;
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // With a transparent border the corner pixel can come from the fill alone, here the one the
    // call picks itself.
    borderer.apply(&painter, image.rect(), Qt::transparent);
    painter.end();
    EXPECT_EQ(QColor(image.pixel(0, 0)).rgb(), application->themeManager()->currentTheme()->backgroundMiddle().rgb());
}

// Eight threads draw 300 times each, and every thread runs through the same six sizes: widths 40
// to 42 by heights 30 and 31. Entries are therefore shared, dropped and made again across threads
// all the time.
TEST_F(OutlineCache, OutlinesOnSeveralThreadsShareAndReleaseTheirPixmaps)
{
    int const before = Borderer::cachedPixmapCount();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The loop variable is copied because it changes while the threads run. The counter is
        // taken by reference and outlives them, as they are joined below.
        threads.emplace_back([t, &wrong] {
            Borderer borderer;
            QImage target(64, 48, QImage::Format_ARGB32_Premultiplied);
            for (int round = 0; round < 300; ++round) {
                // Few sizes, so that threads keep taking and dropping the same pictures.
                QSize const size(40 + (round + t) % 3, 30 + round % 2);
                target.fill(Qt::transparent);
                QPainter painter(&target);
                borderer.apply(&painter, QRect(QPoint(0, 0), size), Qt::red, Qt::blue);
                painter.end();
                // Mistakes are counted and checked on the main thread after the join. A wrong
                // width would mean that a thread got the picture of another size.
                if (!borderer.pixmap() ||
                    borderer.pixmap()->width() != qRound(size.width() * ui::helpers::devicePixelRatio()))
                    ++wrong;
            }
        });
    }
    // Each thread's borderer is destroyed before the thread ends, so after the joins the cache
    // must be back at its starting count.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(Borderer::cachedPixmapCount(), before);
}

class AddButton : public box_fixture::BoxTest
{
};

TEST_F(AddButton, PlusStaysCentredAndCornersFollowTheSize)
{
    ui::video::PlusButton button(false, nullptr);
    button.setBackgroundColors(application->themeManager()->currentTheme()->second());
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QColor const middle = application->themeManager()->currentTheme()->backgroundMiddle();
    // Odd and even sizes are mixed because the centring rounds differently for them.
    for (QSize const size : {QSize(213, 120), QSize(100, 61), QSize(41, 40), QSize(300, 170)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        button.resize(size);
        settle(20);
        EXPECT_EQ(button.sizeHint(), size);
        QRect const icon = button.iconRect();
        ASSERT_TRUE(icon.isValid());
        // Both halves are rounded down before subtracting. An icon 20 wide in a button 213 wide
        // would start at 106 - 9 = 97, and in one 100 wide at 49 - 9 = 40.
        EXPECT_EQ(icon.left(), (size.width() - 1) / 2 - (icon.width() - 1) / 2);
        EXPECT_EQ(icon.top(), (size.height() - 1) / 2 - (icon.height() - 1) / 2);
        QImage const picture = button.grab().toImage();
        EXPECT_EQ(QColor(picture.pixel(0, 0)).rgb(), middle.rgb());
        EXPECT_EQ(QColor(picture.pixel(size.width() - 1, size.height() - 1)).rgb(), middle.rgb());
        // Two pixels below the top edge at half width lies clear of both the corners and the
        // centred icon, so the plain background shows.
        EXPECT_EQ(QColor(picture.pixel(size.width() / 2, 2)).rgb(),
                  application->themeManager()->currentTheme()->second().normal(0).rgb());
    }
}

// The table's first colour is expected at rest and its second under the pointer.
TEST_F(AddButton, BackgroundFollowsTheVisualState)
{
    ui::common::ColorTable const table(Qt::red, Qt::green, Qt::blue, Qt::gray);
    ui::video::PlusButton button(false, nullptr);
    button.setBackgroundColors(table);
    EXPECT_EQ(button.backgroundColors().hover(0), QColor(Qt::green));
    button.setGeometry(300, 300, 120, 80);
    // The pointer leaves before the button appears; otherwise it could already rest on the button
    // and the first picture would show the hover colour.
    test_support::moveCursorAway();
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    settle(20);
    // Half way across the 120 pixels and near the top, so neither icon nor corner is hit.
    EXPECT_EQ(QColor(button.grab().toImage().pixel(60, 4)), QColor(Qt::red));
    test_support::moveCursorTo(&button);
    settle(50);
    EXPECT_EQ(QColor(button.grab().toImage().pixel(60, 4)), QColor(Qt::green));
    QSignalSpy clicked(&button, &ui::controls::BaseButton::clicked);
    test_support::pointerClick(&button);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return clicked.count() == 1; }, 2000));
}

class Preview : public box_fixture::BoxTest
{
};

TEST_F(Preview, WithoutSceneOnlyTheBackgroundAndNoLayer)
{
    ui::video::BoxRenderer renderer(core(), nullptr);
    renderer.resize(160, 90);
    // Read before a colour is set, so this checks the default.
    EXPECT_EQ(renderer.backgroundColor(), QColor(Qt::transparent));
    renderer.setBackgroundColor(QColor(12, 34, 56));
    renderer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&renderer));
    settle(20);
    QImage const picture = renderer.grab().toImage();
    // Two opposite corners and the middle; the last pixel of a 160 by 90 widget is (159, 89).
    for (QPoint const p : {QPoint(0, 0), QPoint(80, 45), QPoint(159, 89)})
        EXPECT_EQ(QColor(picture.pixel(p)), QColor(12, 34, 56));
    EXPECT_FALSE(renderer.layerUnderPoint(QPoint(80, 45)));
    EXPECT_FALSE(renderer.isRepainting());
}

// The longer fit is cut to whole pixels: 1920 by 1080 in a width of 213 gives a height of 119.8,
// so 119. The offset is half of the area's size less one, minus half of the picture's size less
// one, each rounded down. A picture 20 wide in an area 51 wide starts at 25 - 9 = 16, whereas half
// of the whole difference would give 15.
TEST_F(Preview, PreviewRectangleIsCentredByIntegerHalves)
{
    struct Case
    {
        QSize source;
        QRect area;
        QRect expected;
    } const cases[] = {
        {QSize(1920, 1080), QRect(0, 0, 213, 120), QRect(0, 0, 213, 120)},
        {QSize(1920, 1080), QRect(0, 0, 213, 200), QRect(0, 40, 213, 119)},
        {QSize(1920, 1080), QRect(0, 0, 200, 101), QRect(10, 0, 179, 101)},
        {QSize(1280, 960), QRect(0, 0, 160, 90), QRect(20, 0, 120, 90)},
        {QSize(100, 100), QRect(0, 0, 51, 20), QRect(16, 0, 20, 20)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.width() << "x" << c.area.height());
        QRect const got = ui::video::boxPreviewRect(c.source, c.area);
        EXPECT_EQ(got, c.expected);
        // The bands on the two sides differ by at most a pixel.
        EXPECT_LE(std::abs(got.top() - (c.area.height() - got.bottom() - 1)), 1);
        // QRect's right() is the last column inside, hence the extra one. For the picture 20 wide
        // in 51, the bands are 16 on the left and 51 - 35 - 1 = 15 on the right.
        EXPECT_LE(std::abs(got.left() - (c.area.width() - got.right() - 1)), 1);
    }
}

TEST_F(Preview, SceneRepaintsFiveTimesASecondAndNoneWithout)
{
    core::video::box::IBox* const scene = sceneAt(0);
    ui::video::BoxRenderer renderer(core(), nullptr);
    renderer.resize(160, 90);
    renderer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&renderer));
    test_support::PaintCounter counter(&renderer);
    renderer.setScene(scene->id());
    EXPECT_EQ(renderer.scene(), scene->id());
    settle();
    // Setting the scene may cause paints of its own, so the count starts after those have passed.
    counter.paints = 0;
    QTest::qWait(1000);
    // Five paints are due in this second; the range leaves room for timer drift and an extra
    // paint.
    EXPECT_GE(counter.paints, 4);
    EXPECT_LE(counter.paints, 7);
    renderer.setScene(-1);
    settle();
    counter.paints = 0;
    // At five a second this pause would bring two or more paints, so a count of zero shows that
    // the repainting has stopped.
    QTest::qWait(500);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_FALSE(renderer.isRepainting());
}

TEST_F(Preview, LayerUnderPointAndHighlightOfTheFocusedLayer)
{
    core::video::box::IBox* const scene = sceneAt(1);
    // The layers the scene came with are removed so that the two made below are the only ones a
    // point can hit.
    for (auto const& layer : scene->layers())
        scene->removeLayer(layer);
    LayerPtr const full = scene->createLayer();
    LayerPtr const quarter = scene->createLayer();
    ASSERT_TRUE(full && quarter);
    full->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    quarter->setGeometryIfAllowed(QRectF(0.5, 0.5, 0.5, 0.5));
    ui::video::BoxRenderer renderer(core(), nullptr);
    renderer.resize(320, 180);
    renderer.setScene(scene->id());
    renderer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&renderer));
    // The preview rectangle below is empty until the scene has a preview image, so nothing can be
    // measured before that.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !scene->previewSize().isEmpty(); }, 8000))
        << "the scene never had a preview image";
    QRect const preview = renderer.previewRect();
    ASSERT_FALSE(preview.isEmpty());
    // The middle of the lower right quarter: in a preview of 320 by 180 that is (240, 135) from
    // its corner. The other point, (80, 45), lies in the full layer alone.
    QPoint const inQuarter = preview.topLeft() + QPoint(preview.width() * 3 / 4, preview.height() * 3 / 4);
    QPoint const outside = preview.topLeft() + QPoint(preview.width() / 4, preview.height() / 4);
    int const quarterID = layerID(scene, quarter);
    ASSERT_NE(quarterID, 0);
    // Both layers cover this point, and the one created later must win.
    EXPECT_EQ(renderer.layerUnderPoint(inQuarter), quarterID);
    EXPECT_EQ(renderer.layerUnderPoint(outside), layerID(scene, full));

    // The scene's preview image follows its layers a little later: a picture is taken once two in a row agree.
    // The scene's preview image is refreshed all the time: the pixel with and without a highlight is read from
    // paints so close together that the image between them stayed the same, told by a third paint like the first.
    auto const pixelPair = [&](int focused) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            // Layer 0 stands for no highlight, which is why a real layer's identifier was required
            // to differ from 0.
            renderer.setFocusedLayer(0);
            QRgb const before = renderer.grab().toImage().pixel(inQuarter);
            renderer.setFocusedLayer(focused);
            QRgb const with = renderer.grab().toImage().pixel(inQuarter);
            renderer.setFocusedLayer(0);
            QRgb const after = renderer.grab().toImage().pixel(inQuarter);
            // Equal pixels before and after mean that the image underneath held still, so a
            // difference in the middle paint comes from the highlight.
            if (before == after)
                return std::make_pair(before, with);
            QTest::qWait(10);
        }
        ADD_FAILURE() << "the preview never held still";
        // The pair is a mere placeholder after the failure above. Its equal halves would satisfy
        // the checks for no highlight, but the test has already failed.
        return std::make_pair(QRgb(0), QRgb(0));
    };
    auto const lit = pixelPair(quarterID);
    EXPECT_NE(lit.first, lit.second) << "the focused layer is tinted";
    renderer.setFocusedLayer(quarterID);
    EXPECT_EQ(renderer.focusedLayer(), quarterID);

    // A layer of another scene is no highlight.
    LayerPtr const foreign = sceneAt(0)->activeLayer();
    ASSERT_TRUE(foreign);
    // The identifier belongs to a layer of slot 0's scene while the renderer shows slot 1's, so
    // the pixel must stay as it was.
    auto const other = pixelPair(layerID(sceneAt(0), foreign));
    EXPECT_EQ(other.first, other.second);

    // With one layer left there is nothing to tell it apart from.
    for (auto const& layer : scene->layers()) {
        if (layer != quarter)
            scene->removeLayer(layer);
    }
    settle(300);
    // Without this the next check could pass or fail for the wrong reason: with a second layer
    // left, a highlight would be right.
    ASSERT_EQ(scene->layers(), QList<LayerPtr>{quarter});
    auto const single = pixelPair(quarterID);
    EXPECT_EQ(single.first, single.second);
    renderer.setScene(-1);
}

class Outline : public box_fixture::BoxTest
{
};

// The label counts slots from one while the index starts at zero, so index 2 reads "3.". Without a
// scene the bare number remains, with no dot. A new scene or index must show at once; a rename is
// given time to arrive through events.
TEST_F(Outline, LabelNamesSlotAndSceneAndTheButtonShowsOnlyWithAScene)
{
    core::video::box::IBox* const scene = sceneAt(2);
    scene->setName(QStringLiteral("Interview"));
    ui::video::BoxBorder border(2, &core()->scenes(), nullptr);
    border.resize(213, 120);
    border.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&border));
    EXPECT_FALSE(border.menuButton()->isVisible());
    border.setScene(scene->id());
    EXPECT_EQ(border.labelText(), QStringLiteral("3. Interview"));
    EXPECT_TRUE(border.menuButton()->isVisible());
    scene->setName(QStringLiteral("Talk"));
    settle();
    EXPECT_EQ(border.labelText(), QStringLiteral("3. Talk"));
    border.setIndex(6);
    EXPECT_EQ(border.labelText(), QStringLiteral("7. Talk"));
    border.setScene(-1);
    EXPECT_EQ(border.labelText(), QStringLiteral("7"));
    EXPECT_FALSE(border.menuButton()->isVisible());
}

TEST_F(Outline, SameBoxOrIndexAgainRepaintsNothing)
{
    core::video::box::IBox* const scene = sceneAt(1);
    ui::video::BoxBorder border(1, &core()->scenes(), nullptr);
    border.resize(213, 120);
    border.setScene(scene->id());
    border.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&border));
    settle(50);
    // Counting begins after the first paints have settled, since those of showing the widget would
    // look like needless repaints.
    test_support::PaintCounter counter(&border);
    border.setScene(scene->id());
    border.setIndex(1);
    settle(50);
    EXPECT_EQ(counter.paints, 0);
    // A real change has to be counted; otherwise the zero above could come from a counter that
    // sees nothing.
    border.setIndex(3);
    settle(50);
    EXPECT_GT(counter.paints, 0);
}

TEST_F(Outline, ColoursOfLivePreviewAndOtherScenes)
{
    auto const theme = application->themeManager()->currentTheme();
    core::video::box::IBox* const live = collection()->boxAtIndex(0);
    core::video::box::IBox* const other = sceneAt(1);
    core::video::box::IBox* const edited = sceneAt(2);
    // Makes the third slot's scene the one being edited, while the first slot's scene stays live
    // and the second is neither.
    collection()->editBoxWithID(edited->id());
    settle();
    struct Case
    {
        core::video::box::IBox* box;
        QColor edge;
    } const cases[] = {
        {live, theme->accent().color(ui::common::State(0, ui::common::VisualState::normal))},
        {edited, theme->warningColor()},
        {other, QColor(Qt::transparent)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.box->id());
        // The index is the same for all cases, so the colour can depend on nothing but the scene.
        ui::video::BoxBorder border(0, &core()->scenes(), nullptr);
        // Keeps the widget's background from being filled, so that alpha 0 can be read where the
        // border draws nothing.
        border.setAttribute(Qt::WA_TranslucentBackground);
        border.resize(213, 120);
        border.setScene(c.box->id());
        QImage const picture = test_support::paintedAlone(border);
        // Half way down the left side of the 120 pixels, on the line and away from the corners.
        QRgb const edge = picture.pixel(0, 60);
        // A transparent edge has no meaningful colour to compare, so its alpha is checked instead.
        if (c.edge.alpha() == 0) {
            EXPECT_EQ(qAlpha(edge), 0);
        } else {
            EXPECT_EQ(QColor(edge).rgb(), c.edge.rgb());
        }
        EXPECT_EQ(qAlpha(picture.pixel(106, 60)), 0) << "the picture shows through";
    }
}

TEST_F(Outline, RightPressOnTheMenuButtonOpensTheMenuElsewhereNot)
{
    core::video::box::IBox* const scene = sceneAt(1);
    QWidget host;
    host.resize(213, 120);
    // The host owns the border as its child and deletes it, so there is no delete here.
    auto* const border = new ui::video::BoxBorder(1, &core()->scenes(), &host);
    border->resize(213, 120);
    border->setScene(scene->id());
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    settle(50);
    QSignalSpy clicked(border, &ui::video::BoxBorder::menuButtonClicked);
    QWidget* const button = border->menuButton();
    // Presses of the real pointer: under-the-mouse is what the window system says it is.
    auto const press = [&](QWidget* on, QPoint at, char const* button) {
        QPoint const global = on->mapToGlobal(at);
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                           QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"),
                           QLatin1String(button)});
        settle(150);
    };
    // The count adds up over the three presses, so the press that must do nothing comes first and
    // the expected totals are 0, 1 and 2.
    press(border, QPoint(40, 90), "3");
    EXPECT_EQ(clicked.count(), 0) << "away from the button";
    press(button, button->rect().center(), "3");
    EXPECT_EQ(clicked.count(), 1);
    // A left click on the button reports through the same signal as the right press did.
    press(button, button->rect().center(), "1");
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return clicked.count() == 2; }, 2000));
}

} // namespace
