#pragma once

// A video engine that answers every question neutrally: no scenes, no back-end objects, no renderers, software
// rendering at 1280 x 720 and 25 frames per second. The small engines of the tests derive from it and answer only
// what their code under test asks. Header only: it is built on the engine interface, which the support library does
// not link; the tests that use it link the video library themselves.

#include "libcore/settings/types/resolution.h"
#include "libcore/video/interfaces/i_core.h"

#include <QImage>
#include <QSize>

namespace test_support {

class NeutralCore : public core::video::ICore
{
public:
    bool setResolutionType(core::video::resolution::Type) override { return false; }
    core::video::resolution::Type resolutionType() const override { return core::video::resolution::Type::P720; }
    std::uint32_t fps() const override { return 25; }
    QSize frameSize() const override { return QSize(1280, 720); }
    core::video::box::ICollection* boxCollection() override { return nullptr; }
    core::media::desktop::CaptureManager* desktopCaptureManager() override { return nullptr; }
    core::video::pdf::Factory* pdfFactory() override { return nullptr; }
    core::video::presentation::PresentationExplorer* presentationExplorer() override { return nullptr; }
    core::video::layer::IToolSelection* layerToolSelection() override { return nullptr; }
    void drawLiveFrame(QPainter*, QRect const&) override {}
    std::shared_ptr<core::media::ImageSample> currentLiveFrame() const override { return nullptr; }
    bool hasCustomRenders() const override { return false; }
    QImage takeSnapshot() override { return {}; }
    bool isAtLeastOneCustomRenderActive() const override { return false; }
    core::video::RenderType renderType() const override { return core::video::RenderType::Software; }
    core::video::render::IEngine* renderEngine() const override { return nullptr; }
    core::video::render::IContext* uiContext() const override { return nullptr; }
    core::video::render::ITaskManager* taskManager() override { return nullptr; }
    core::video::portrait_matting::Settings* portraitMattingSettings() const override { return nullptr; }
    core::video::portrait_matting::IEngineProvider* portraitMattingEngineProvider() const override { return nullptr; }
    core::video::portrait_matting::SharedEngineProviderInitializer* portraitMattingProviderInitializer() const override
    {
        return nullptr;
    }
    std::shared_ptr<core::video::virtual_background::InstanceRegister>
    virtualBackgroundInstanceRegister() const override
    {
        return nullptr;
    }
    bool isForceDriverOutputResolution() const override { return false; }
    bool isRotateVerticalInDriver() const override { return false; }
    std::shared_ptr<core::video::lower_third::ITitleFilesManager> getTitleFilesManager() const override
    {
        return nullptr;
    }
    void registerRenderer(core::video::ICustomVideoRender*) override {}
    void deleteRenderer(core::video::ICustomVideoRender*) override {}
    void setIsFullScreenBroadcast(bool) override {}
    void setRenderWhileHidden(bool) override {}
    bool isRenderWhileHidden() const override { return false; }
    bool isVideoOverlayVisible() const override { return false; }
    void setVideoOverlayVisible(bool) override {}
    std::shared_ptr<core::video::IOverlayClock> overlayClock() const override
    {
        return overlay ? overlay : core::video::systemOverlayClock();
    }

    // The clock the boxes made on this engine go by; the system's while null.
    std::shared_ptr<core::video::IOverlayClock> overlay;
};

// The engine as an OpenGL build has it for code that uploads on its own: the test's context and task manager.
class GlNeutralCore : public NeutralCore
{
public:
    GlNeutralCore(core::video::render::IContext* context, core::video::render::ITaskManager* manager)
        : m_context(context), m_manager(manager)
    {}
    core::video::RenderType renderType() const override { return core::video::RenderType::OpenGL; }
    core::video::render::IContext* uiContext() const override { return m_context; }
    core::video::render::ITaskManager* taskManager() override { return m_manager; }

private:
    core::video::render::IContext* m_context;
    core::video::render::ITaskManager* m_manager;
};

} // namespace test_support
