#pragma once

// The Vulkan call renderer on an engine root that composes on the Vulkan back-end (lavapipe, validation layer on),
// through the root's calls facade as the call windows hold it. Frames are textures of the engine's own context for
// the interface, made from pictures as the engine makes a call's frames; the painter renderer's frames are CPU
// pictures of the same pictures.

#include "core/facade/calls.h"
#include "core/facade/facades.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/metal/render_engine.h"
#include "platform/metal/device.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/vulkan_env.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/im/renderer/renderer_cases.h"
#include "ui/im/renderer/image_sample_renderer.h"
#include "ui/im/renderer/metal/sample_renderer.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vulkan_renderer_test {

namespace cases = call_renderer_cases;
using ui::controls7::ImageSampleRenderer;
using VulkanRenderer = ui::controls7::metal::SampleRenderer;

class VulkanRendererOnEngine : public ::testing::Test
{
public:
    void SetUp() override
    {
        test_support::setUpVulkan();
        // As the settings page stores it, before the engine root starts.
        core::settings::globalSettings()->general()->setVideoRenderType(core::video::RenderType::Metal);
        root = std::make_unique<test_support::FacadedRoot>();
        ASSERT_EQ(calls().renderType(), core::facade::Calls::Vulkan);
    }

    void TearDown() override
    {
        settle();
        root.reset();
    }

    core::facade::Calls& calls() const { return root->facades.calls(); }

    // Every draw committed so far has completed and its handler has run; what they posted has been delivered.
    void settle() const
    {
        if (auto* const engine = dynamic_cast<core::video::metal::RenderEngine*>(root->video()->renderEngine()))
            engine->device()->waitIdle();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    cases::FrameMaker textureMaker() const
    {
        std::shared_ptr<core::video::render::IFactory> const factory = root->video()->uiContext()->factory();
        return [factory](QImage const& picture) {
            QImage const bytes = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            return cases::Frame(factory->createSample(unsigned(bytes.width()), unsigned(bytes.height()),
                                                      reinterpret_cast<char const*>(bytes.constBits())));
        };
    }

    // A renderer of the widget size with the case's clear colour and items.
    std::unique_ptr<VulkanRenderer> renderer(cases::Case const& c, cases::FrameMaker const& make) const
    {
        auto made = std::make_unique<VulkanRenderer>(nullptr, &calls(), true);
        made->name = QStringLiteral("vulkan renderer test");
        made->resize(cases::kWidgetSize);
        // Before the preparer, so that the colour's own update draws nothing yet.
        made->setClearColor(c.clear);
        made->preparer = [items = c.items, make](QSize const&) { return items(make); };
        made->show();
        return made;
    }

    // The picture after the renderer's next update has come back; null after 10 s.
    static QImage updated(VulkanRenderer& renderer)
    {
        QSignalSpy arrived(&renderer, &VulkanRenderer::pictureArrived);
        renderer.updateView();
        if (!arrived.wait(10000))
            return {};
        return shown(renderer);
    }

    // The widget as it paints itself, at its device pixel ratio.
    static QImage shown(QWidget& widget)
    {
        QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        return picture;
    }

    std::unique_ptr<test_support::FacadedRoot> root;
};

// The cases of every renderer, but the empty list (which leaves the last picture here), and a frame of a kind this
// renderer does not draw: a CPU picture here, a Vulkan texture for the painter renderer.
inline std::vector<cases::Case> vulkanCases(cases::FrameMaker const& otherKind)
{
    std::vector<cases::Case> table;
    for (cases::Case const& c : cases::itemCases())
        if (c.name != "empty_list_is_clear_colour")
            table.push_back(c);
    table.push_back({"other_kind_of_frame_not_drawn",
                     cases::kDarkClear,
                     [otherKind](cases::FrameMaker const& make) {
                         return QList<cases::SampleRendererItem>{
                             cases::sampleItem(make(cases::orientedPicture(cases::kWidgetSize)), QRectF()),
                             cases::sampleItem(otherKind(cases::solidPicture(QSize(80, 50), cases::kYellow)),
                                               QRectF(40, 20, 80, 50))};
                     },
                     cases::wholePictureProbes(),
                     {}});
    return table;
}

// Each case drawn by the Vulkan renderer, checked at its probes and against the painter renderer's picture of the
// same case (but the noise, whose grain is random); both pictures kept under the suffix.
inline void runItemTable(VulkanRendererOnEngine& test, cases::FrameMaker const& textures, QString const& suffix)
{
    std::vector<cases::Case> const onVulkan = vulkanCases(cases::FrameMaker(cases::cpuFrame));
    std::vector<cases::Case> const onPainter = vulkanCases(textures);
    for (std::size_t i = 0; i < onVulkan.size(); ++i) {
        cases::Case const& c = onVulkan[i];
        SCOPED_TRACE(c.name);
        std::unique_ptr<VulkanRenderer> const vulkan = test.renderer(c, textures);
        ASSERT_TRUE(vulkan->isReady());
        QImage const picture = VulkanRendererOnEngine::updated(*vulkan);
        ASSERT_FALSE(picture.isNull()) << "no picture came back";
        cases::expectCase(c, picture);

        ImageSampleRenderer painter;
        painter.resize(cases::kWidgetSize);
        painter.setClearColor(onPainter[i].clear);
        painter.preparer = [items = onPainter[i].items](QSize const&) {
            return items(cases::FrameMaker(cases::cpuFrame));
        };
        QImage const expected = VulkanRendererOnEngine::shown(painter);
        if (c.name.find("noise") == std::string::npos)
            EXPECT_TRUE(cases::picturesAlike(picture, expected)) << "against the painter renderer";
        QString const name = QString::fromStdString(c.name);
        test_support::keepPicture(picture, QStringLiteral("call_renderer_vulkan_%1_%2").arg(name, suffix));
        test_support::keepPicture(expected, QStringLiteral("call_renderer_vulkan_%1_%2_painter").arg(name, suffix));
    }
}

} // namespace vulkan_renderer_test
