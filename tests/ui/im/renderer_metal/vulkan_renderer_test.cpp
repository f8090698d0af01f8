// The Vulkan call renderer on an engine composing on Vulkan: the item table against the painter renderer, the last
// picture kept over an empty list, a renderer without a painter, and a renderer destroyed with draws in flight.

#include "core/facade/call_painter.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/renderer_metal/vulkan_renderer_fixture.h"

#include <QLabel>

// The Vulkan tests give a renderer a preparer that supplies items, and updateView then asks for a
// draw whose picture comes back later through pictureArrived. A test that expects a picture waits
// for that signal in updated, while one that expects none calls settle before it counts arrivals.
// The software test stands apart from the shared fixture, whose SetUp would store the Vulkan
// back-end and insist on it.
VZ_USE_TEST_MAIN(interface_application);

namespace vulkan_renderer_test {

class VulkanCallRenderer : public VulkanRendererOnEngine
{
};

TEST_F(VulkanCallRenderer, DrawsTheItemTableAsThePainterRendererDoes)
{
    // The suffix ends the names of the kept pictures, such as
    // call_renderer_vulkan_other_kind_of_frame_not_drawn_100, so a run at another scale does not
    // overwrite them.
    runItemTable(*this, textureMaker(), QStringLiteral("100"));
}

TEST_F(VulkanCallRenderer, AnEmptyListLeavesTheLastPicture)
{
    cases::Case const whole{"whole",
                            cases::kDarkClear,
                            [](cases::FrameMaker const& make) {
                                return QList<cases::SampleRendererItem>{
                                    cases::sampleItem(make(cases::orientedPicture(cases::kWidgetSize)), QRectF())};
                            },
                            cases::wholePictureProbes(),
                            {}};
    std::unique_ptr<VulkanRenderer> const renderer = this->renderer(whole, textureMaker());
    QImage const before = updated(*renderer);
    ASSERT_FALSE(before.isNull());
    cases::expectCase(whole, before);

    QSignalSpy arrived(renderer.get(), &VulkanRenderer::pictureArrived);
    renderer->preparer = [](QSize const&) { return QList<cases::SampleRendererItem>{}; };
    renderer->updateView();
    // A new clear colour draws again, with no items either.
    renderer->setClearColor(Qt::red);
    // Without this wait a count of 0 would prove little, since a picture still on its way is
    // delivered only once events run.
    settle();
    EXPECT_EQ(arrived.count(), 0);
    // Equality with the earlier grab also shows that the red clear colour did not reach the
    // widget.
    EXPECT_EQ(shown(*renderer), before);
}

TEST_F(VulkanCallRenderer, AHiddenRendererDrawsNothingAndGoesOnOnceShownAgain)
{
    cases::Case const corner = cases::itemCases().front();
    // The case is taken by its position, so a reordered table stops the test here instead of
    // quietly changing what it draws.
    ASSERT_EQ(corner.name, "bottom_left_upright");
    std::unique_ptr<VulkanRenderer> const renderer = this->renderer(corner, textureMaker());
    renderer->hide();
    QSignalSpy arrived(renderer.get(), &VulkanRenderer::pictureArrived);
    renderer->updateView();
    settle();
    EXPECT_EQ(arrived.count(), 0);
    renderer->show();
    // updated makes a request of its own after the show and waits up to 10 s for a picture.
    QImage const picture = updated(*renderer);
    ASSERT_FALSE(picture.isNull());
    cases::expectCase(corner, picture);
}

TEST_F(VulkanCallRenderer, WithoutAPainterNothingIsDrawnAndTheBarStillLiesOverIt)
{
    // With a null calls facade the renderer is not ready, although the fixture's engine root does
    // run on Vulkan.
    VulkanRenderer renderer(nullptr, nullptr, true);
    renderer.resize(cases::kWidgetSize);
    renderer.preparer = [this](QSize const&) {
        return QList<cases::SampleRendererItem>{
            cases::sampleItem(textureMaker()(cases::orientedPicture(cases::kWidgetSize)), QRectF()),
            cases::noiseItem(QRectF(0, 0, 40, 40))};
    };
    EXPECT_FALSE(renderer.isReady());
    renderer.updateView();
    renderer.setClearColor(Qt::red);
    renderer.setBackgroundMode(true);
    EXPECT_TRUE(renderer.backgroundMode());
    settle();
    QImage const alone = test_support::paintedAlone(renderer);
    // Alpha 0 at each pixel shows that neither the red clear colour nor an item was painted.
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            ASSERT_EQ(qAlpha(alone.pixel(x, y)), 0) << x << ", " << y;

    // The control bar is a child laid over the whole renderer.
    auto* bar = new QLabel(QStringLiteral("bar"));
    // The label is made without a parent; the renderer becomes its parent, so Qt deletes the label
    // along with it.
    renderer.setControlPanel(bar);
    renderer.show();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return bar->geometry() == renderer.rect(); }));
    EXPECT_EQ(bar->parentWidget(), &renderer);
}

TEST_F(VulkanCallRenderer, TheRendererGoesWithDrawsInFlightAndNothingComesBack)
{
    int arrivals = 0;
    QObject listener;
    cases::FrameMaker const make = textureMaker();
    auto const frame = make(cases::orientedPicture(cases::kWidgetSize));
    // Ten rounds of three updates make 30 requests, and no event runs between a round's requests
    // and the end of its renderer.
    for (int round = 0; round < 10; ++round) {
        auto renderer = std::make_unique<VulkanRenderer>(nullptr, &calls(), true);
        renderer->resize(cases::kWidgetSize);
        renderer->preparer = [frame](QSize const&) {
            return QList<cases::SampleRendererItem>{cases::sampleItem(frame, QRectF()),
                                                    cases::noiseItem(QRectF(20, 20, 40, 30))};
        };
        // The listener outlives each renderer, so a count of 0 cannot come from the receiver
        // having gone first.
        QObject::connect(renderer.get(), &VulkanRenderer::pictureArrived, &listener, [&] { ++arrivals; });
        renderer->show();
        ASSERT_TRUE(renderer->isReady());
        for (int i = 0; i < 3; ++i)
            renderer->updateView();
        renderer.reset();
    }
    // Handlers of draws that outlived their renderers run at the latest here, while the engine
    // root still exists.
    settle();
    EXPECT_EQ(arrivals, 0);
}

// On another back-end the facade makes no painter, and the renderer draws nothing.
class SoftwareCallRenderer : public ::testing::Test
{
};

TEST_F(SoftwareCallRenderer, GetsNoPainterAndDrawsNothing)
{
    // Stored before the root is made, because the root takes its back-end from the settings when
    // it starts.
    core::settings::globalSettings()->general()->setVideoRenderType(core::video::RenderType::Software);
    test_support::FacadedRoot root;
    core::facade::Calls& calls = root.facades.calls();
    ASSERT_EQ(calls.renderType(), core::facade::Calls::Software);
    EXPECT_EQ(calls.createPainter(QStringLiteral("software")), nullptr);
    // Here the facade is given, so the renderer is not ready because createPainter returns null,
    // not for want of a facade.
    VulkanRenderer renderer(nullptr, &calls, true);
    renderer.resize(cases::kWidgetSize);
    renderer.preparer = [](QSize const&) { return QList<cases::SampleRendererItem>{cases::noiseItem(QRectF())}; };
    EXPECT_FALSE(renderer.isReady());
    renderer.updateView();
    QImage const alone = test_support::paintedAlone(renderer);
    EXPECT_EQ(alone.pixel(80, 45), qRgba(0, 0, 0, 0));
}

} // namespace vulkan_renderer_test
