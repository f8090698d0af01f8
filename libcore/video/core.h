#pragma once

#include "libcore/audio/live_source.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/interfaces/i_core.h"

#include <QString>

#include <functional>
#include <memory>

namespace core {
class IOutputConsumers;
class IFullScreenBroadcast;
} // namespace core

namespace core::misc {
class ThreadContext;
}

namespace core::settings {
class Settings;
}

namespace core::video {

// What this machine offers the engine's choice of back-end. OpenGL is asked only when the choice may take it.
struct BackEndOffer
{
    // A Metal back-end (Vulkan here) can be had on the device it would render on, and that device's name and kind;
    // else why not, in words for the log.
    bool metal = false;
    QString metalDevice;
    bool metalOnHardware = false;
    QString metalFailure;
    // A desktop OpenGL 3.3 context can be made and used from the video thread.
    bool openGL = false;
    // Its GL_RENDERER, and whether that names a rasteriser drawing on the CPU.
    QString openGLRenderer;
    bool softwareRasterizer = false;
    // Why OpenGL cannot be used, in words for the log.
    QString openGLFailure;
};

// The back-end the engine runs on, and why, in words for the log.
struct RenderTypeChoice
{
    RenderType type = RenderType::Software;
    QString reason;
};

// The back-end for a stored render type. Automatic takes Metal on a graphics processor, else OpenGL on a hardware
// renderer, else software: a CPU rasteriser behind Vulkan or OpenGL composes more slowly than the software back-end
// does. Metal set by the user stays Metal on a CPU rasteriser; where it cannot be had it chooses as automatic does.
// OpenGL set by the user stays OpenGL whatever the renderer, and is software only when no usable context can be made.
// Software and any unknown code are software.
RenderTypeChoice chooseRenderType(RenderType stored, BackEndOffer const& offer);

// The video engine: it chooses and owns the render back-end (software, OpenGL or Metal), owns the scene services,
// and runs the video thread "Video Core", which on every tick of its frame clock has the box collection compose
// the live picture, stamps it, hands it to the output consumers and then to the active custom renderers, and
// measures the frame rate reached. Its own values live in the settings tree at application/core/video_core.
//
// Built, initialised, switched and destroyed on the UI thread; the destructor stops the video thread.
class Core : public ICore, public audio::LiveSource, private AppSettingsObject
{
    Q_OBJECT

public:
    // Where each tick's frame comes from: the box collection's composition unless replaced.
    using Composer =
        std::function<std::shared_ptr<media::ImageSample>(misc::ThreadContext*, QSize const&, render::IContext*)>;

    // None of them is owned; the virtual device (which the full-screen flag goes to) may be null. No back-end and no
    // thread yet.
    Core(IOutputConsumers* sender, IFullScreenBroadcast* virtualDevice, settings::Settings* settings);
    ~Core() override;

    Core(Core const&) = delete;
    Core& operator=(Core const&) = delete;

    // Chooses the back-end, builds the scene services, restores the stored state and starts the video thread.
    // Once, right after construction.
    void init();
    // Rendering starts switched on. While off, the thread sleeps a frame period at a time and runs its posted jobs;
    // switching on, a posted job and the destructor wake it at once.
    void startRendering();
    void stopRendering();
    // The frame rate measured over the last second of rendering; 0 until the first measurement. Any thread.
    double actualFPS() const;

    // Stands in for the box collection's composition, for the tests of the thread that need frames without a
    // scene. Before init() only.
    void setComposer(Composer composer);

    bool setResolutionType(resolution::Type type) override;
    resolution::Type resolutionType() const override;
    std::uint32_t fps() const override;
    QSize frameSize() const override;
    box::ICollection* boxCollection() override;
    media::desktop::CaptureManager* desktopCaptureManager() override;
    pdf::Factory* pdfFactory() override;
    presentation::PresentationExplorer* presentationExplorer() override;
    layer::IToolSelection* layerToolSelection() override;
    void drawLiveFrame(QPainter* painter, QRect const& rect) override;
    std::shared_ptr<media::ImageSample> currentLiveFrame() const override;
    bool hasCustomRenders() const override;
    QImage takeSnapshot() override;
    bool isAtLeastOneCustomRenderActive() const override;
    RenderType renderType() const override;
    render::IEngine* renderEngine() const override;
    render::IContext* uiContext() const override;
    render::ITaskManager* taskManager() override;
    portrait_matting::Settings* portraitMattingSettings() const override;
    portrait_matting::IEngineProvider* portraitMattingEngineProvider() const override;
    portrait_matting::SharedEngineProviderInitializer* portraitMattingProviderInitializer() const override;
    std::shared_ptr<virtual_background::InstanceRegister> virtualBackgroundInstanceRegister() const override;
    bool isForceDriverOutputResolution() const override;
    bool isRotateVerticalInDriver() const override;
    std::shared_ptr<lower_third::ITitleFilesManager> getTitleFilesManager() const override;
    void registerRenderer(ICustomVideoRender* renderer) override;
    void deleteRenderer(ICustomVideoRender* renderer) override;
    void setIsFullScreenBroadcast(bool enabled) override;
    void setRenderWhileHidden(bool enabled) override;
    bool isRenderWhileHidden() const override;
    bool isVideoOverlayVisible() const override;
    void setVideoOverlayVisible(bool visible) override;
    bool isRendering() const override;

    // Audio thread: the live box's sound, as the box collection mixes it.
    void readAudio(float* live, float* preview, unsigned int frames) override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video
