#pragma once

// What the Vulkan drawing tests of a layer share: the engine as a Vulkan build has it (render type Metal, the UI
// context a Vulkan one on lavapipe with the validation layer), a fixture with a layer of a 160 x 90 frame, and the
// read-back of a drawn frame through the back-end's own downloader.

#include "libcore/media/i_video_sample.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_engine.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/metal/render_engine.h"
#include "tests/support/neutral_core.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vulkan_env.h"

#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

#include <memory>

namespace vulkan_layer_support {

// The engine as a Vulkan build has it: pictures are uploaded through the test's context.
class VulkanCore : public test_support::NeutralCore
{
public:
    VulkanCore(core::video::render::IContext* context, QSize frameSize) : m_context(context), m_frameSize(frameSize) {}
    core::video::RenderType renderType() const override { return core::video::RenderType::Metal; }
    core::video::render::IContext* uiContext() const override { return m_context; }
    QSize frameSize() const override { return m_frameSize; }

private:
    core::video::render::IContext* m_context;
    QSize m_frameSize;
};

// The Vulkan engine and context the video core would make on this machine.
struct VulkanEngine
{
    // Fails the calling test when there is none.
    void create()
    {
        test_support::setUpVulkan();
        engine = core::video::metal::createRenderEngine(QString());
        ASSERT_TRUE(engine) << "no Vulkan engine on lavapipe";
        context = engine->createContext(0);
        ASSERT_TRUE(context);
        ASSERT_TRUE(context->factory());
    }

    // A frame of the back-end, cleared to the colour.
    std::shared_ptr<core::media::IVideoSample> frame(QSize size, QColor const& clear) const
    {
        std::shared_ptr<core::media::IVideoSample> target(
            context->factory()->createSample(unsigned(size.width()), unsigned(size.height()), nullptr));
        if (target)
            target->clear(clear);
        return target;
    }

    // The premultiplied pixels of a frame, once everything drawn into it has completed.
    QImage read(std::shared_ptr<core::media::IVideoSample> sample) const
    {
        std::unique_ptr<core::video::render::IImageDownloader> downloader(context->factory()->createDownloader());
        if (!downloader || !sample) {
            ADD_FAILURE() << "nothing to read with";
            return {};
        }
        downloader->setBufferCount(1);
        downloader->startDownloading(sample);
        QImage image;
        if (!downloader->waitLatestReady(5'000'000'000ull) || !downloader->copyLatestReady(image)) {
            ADD_FAILURE() << "the frame was not read back";
            return {};
        }
        return image;
    }

    void release()
    {
        context.reset();
        engine.reset();
    }

    std::unique_ptr<core::video::render::IEngine> engine;
    std::shared_ptr<core::video::render::IContext> context;
};

// A layer of a Vulkan engine with a frame of 160 x 90, the source's native size off.
class VulkanLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(m_vulkan.create());
        m_context = m_vulkan.context;
        core::settings::globalSettings()->video()->enableSourceNativeSize(false);
        m_core = std::make_unique<VulkanCore>(m_context.get(), QSize(160, 90));
        m_layer = std::make_unique<core::video::layer::Layer>(m_core.get(), false);
    }

    void TearDown() override
    {
        m_layer.reset();
        m_core.reset();
        m_context.reset();
        m_vulkan.release();
    }

    QImage read(std::shared_ptr<core::media::IVideoSample> const& sample) const { return m_vulkan.read(sample); }

    VulkanEngine m_vulkan;
    std::shared_ptr<core::video::render::IContext> m_context;
    std::unique_ptr<VulkanCore> m_core;
    std::unique_ptr<core::video::layer::Layer> m_layer;
    test_support::TempFolder m_folder;
};

} // namespace vulkan_layer_support
