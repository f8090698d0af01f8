// The painter and OpenGL call renderers on the item table: each picture checked at its probes and, for the OpenGL
// renderer, against the painter renderer's picture of the same items; the noise of one OpenGL frame; the clear
// colour. Every picture is kept in VZ_TEST_PICTURES for a person to look at.

#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/renderer/renderer_checks.h"
#include "ui/im/renderer/image_sample_renderer.h"
#include "ui/im/renderer/noise_values.h"
#include "ui/im/renderer/opengl/sample_renderer.h"

#include <QLayout>
#include <QOpenGLContext>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(call_renderer_application);

namespace call_renderers_test {

using namespace call_renderer_cases;

class CallRendererItems : public testing::TestWithParam<Case>
{
};

TEST_P(CallRendererItems, Painter)
{
    checkPainterCase(GetParam());
}

TEST_P(CallRendererItems, OpenGL)
{
    checkOpenGLCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, CallRendererItems, testing::ValuesIn(itemCases()),
                         [](testing::TestParamInfo<Case> const& info) { return info.param.name; });

// The painter renderer repaints only the area asked for: an item reaching into it is drawn, what lies outside that
// area is left as it was.
TEST(CallRendererRepaint, PainterDrawsWhatReachesTheRepaintedArea)
{
    ImageSampleRenderer renderer;
    renderer.resize(kWidgetSize);
    renderer.setClearColor(kDarkClear);
    renderer.preparer = [](QSize const&) {
        return QList<SampleRendererItem>{
            sampleItem(cpuFrame(orientedPicture(QSize(60, 40))), QRectF(70, 10, 60, 40)),
            sampleItem(cpuFrame(solidPicture(QSize(40, 30), kYellow)), QRectF(100, 55, 40, 30))};
    };
    QImage picture(kWidgetSize, QImage::Format_RGB32);
    QColor const untouched(255, 0, 255);
    picture.fill(untouched);
    renderer.render(&picture, QPoint(), QRegion(0, 0, 80, 90));
    keep(picture, QStringLiteral("painter_partial_repaint"));
    for (Probe const& probe :
         std::vector<Probe>{{{75, 15}, kMarker}, {{20, 80}, kDarkClear}, {{90, 15}, untouched}, {{120, 70}, untouched}})
        EXPECT_TRUE(colourNear(picture, probe));
}

// The band of the painter's noise is a fifth of the item's height and lies inside the item; the grain stays dark.
TEST(CallRendererNoise, PainterBandIsAFifthOfTheItem)
{
    ImageSampleRenderer renderer;
    renderer.resize(kWidgetSize);
    renderer.setClearColor(kDarkClear);
    QRect const item(20, 10, 100, 70);
    renderer.preparer = [item](QSize const&) { return QList<SampleRendererItem>{noiseItem(QRectF(item))}; };
    QImage picture;
    std::vector<int> rows;
    // The band leaves the picture for a moment of each sweep; wait for it to be whole inside.
    ASSERT_TRUE(test_support::eventually(
        [&] {
            picture = renderer.grab().toImage().convertToFormat(QImage::Format_RGB32);
            rows = bandRows(picture, item);
            return rows.size() >= 13 && rows.front() > item.top() && rows.back() < item.bottom();
        },
        6000, 50));
    keep(picture, QStringLiteral("painter_noise"));
    EXPECT_NEAR(double(rows.size()), 0.2 * item.height(), 1.0);
    EXPECT_EQ(rows.back() - rows.front() + 1, int(rows.size())) << "one band";
    for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = item.left(); x <= item.right(); ++x)
            ASSERT_LE(qGreen(picture.pixel(x, y)), 46) << x << ", " << y;
    EXPECT_TRUE(colourNear(picture, {{10, 5}, kDarkClear}));
}

// The noise items of one OpenGL frame are one picture: the same seed (the two items together show what one item
// over the whole widget shows with that seed) and one band, measured over the whole widget.
TEST(CallRendererNoise, OpenGLItemsOfOneFrameShareSeedAndBand)
{
    GLHost host;
    ASSERT_TRUE(host.renderer.isReady());
    QRect const left(0, 0, 80, 90);
    QRect const lowerRight(80, 45, 80, 45);
    QList<SampleRendererItem> split{noiseItem(QRectF(left)), noiseItem(QRectF(lowerRight))};
    QList<SampleRendererItem> whole{noiseItem(QRectF())};
    QList<SampleRendererItem> const* items = &split;
    host.renderer.preparer = [&items](QSize const&) { return *items; };
    QImage splitPicture;
    std::vector<int> leftRows;
    std::vector<int> rightRows;
    // Wait for the band to lie whole in the lower half, where both items are.
    ASSERT_TRUE(test_support::eventually(
        [&] {
            ui::controls7::seedNoiseRandom(98);
            splitPicture = host.picture();
            leftRows = bandRows(splitPicture, left);
            rightRows = bandRows(splitPicture, lowerRight);
            return leftRows.size() >= 16 && leftRows.front() > lowerRight.top() && leftRows.back() < 89;
        },
        6000, 50));
    keep(splitPicture, QStringLiteral("opengl_noise_two_items"));
    EXPECT_EQ(rightRows, leftRows) << "the band at one height in both items";
    EXPECT_NEAR(double(leftRows.size()), 0.2 * kWidgetSize.height(), 1.0) << "a fifth of the widget";

    items = &whole;
    ui::controls7::seedNoiseRandom(98);
    QImage const wholePicture = host.picture();
    keep(wholePicture, QStringLiteral("opengl_noise_one_item"));
    // The band may have moved a row meanwhile; the grain is the same wherever both items drew, but where a point's
    // place, interpolated over each item's own triangles, differs in its last bits, which the grain's hash blows up:
    // about 5 % of the grains on llvmpipe, against over half with another seed.
    for (QRect const& area : {left, lowerRight}) {
        int apart = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (std::abs(qGreen(splitPicture.pixel(x, y)) - qGreen(wholePicture.pixel(x, y))) > 8)
                    ++apart;
        int const compared = area.width() * area.height();
        EXPECT_LT(double(apart) / double(compared), 0.15)
            << apart << " of " << compared << " grains differ in the item at " << area.x() << ", " << area.y();
    }
}

// Moved into another window (as an owner may move it between its windows), the OpenGL renderer keeps drawing.
TEST(CallRendererWindowChange, OpenGLDrawsInItsNewWindow)
{
    GLHost host;
    Case const testCase = itemCases().front();
    QList<SampleRendererItem> const items = testCase.items([&host](QImage const& p) { return host.textureFrame(p); });
    host.renderer.setClearColor(testCase.clear);
    host.renderer.preparer = [&items](QSize const&) { return items; };
    expectCase(testCase, host.picture());

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&host.renderer);
    window.resize(kWidgetSize);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(host.renderer.size(), kWidgetSize);
    QImage const moved = host.picture();
    keep(moved, QStringLiteral("opengl_in_another_window"));
    EXPECT_TRUE(host.renderer.isReady());
    expectCase(testCase, moved);
    layout->removeWidget(&host.renderer);
    host.renderer.setParent(nullptr);
}

// The control panel lies over the whole renderer; a second one takes the first one's place.
TEST(CallRendererPanel, PanelCoversTheWholeRenderer)
{
    ImageSampleRenderer painter;
    GLRenderer gl;
    for (ui::controls7::ISampleRenderer* renderer :
         {static_cast<ui::controls7::ISampleRenderer*>(&painter), static_cast<ui::controls7::ISampleRenderer*>(&gl)}) {
        QWidget* const widget = renderer->widget();
        widget->resize(kWidgetSize);
        auto* first = new QWidget;
        renderer->setControlPanel(first);
        widget->layout()->activate();
        EXPECT_EQ(first->geometry(), QRect(QPoint(), kWidgetSize));
        auto* second = new QWidget;
        renderer->setControlPanel(second);
        widget->resize(120, 60);
        widget->layout()->activate();
        EXPECT_EQ(second->geometry(), QRect(0, 0, 120, 60));
        EXPECT_EQ(widget->layout()->count(), 1);
    }
}

// A new clear colour shows at the next paint.
TEST(CallRendererClearColour, OpenGLShowsAChangedColourAtTheNextPaint)
{
    GLHost host;
    for (QColor const& colour : {QColor(200, 30, 30), QColor(20, 40, 210), QColor(20, 40, 210), QColor(Qt::black)}) {
        host.renderer.setClearColor(colour);
        QImage const picture = host.picture();
        EXPECT_TRUE(colourNear(picture, {{5, 5}, colour}));
        EXPECT_TRUE(colourNear(picture, {{150, 80}, colour}));
    }
}

} // namespace call_renderers_test
