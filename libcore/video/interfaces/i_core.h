#pragma once

#include "libcore/misc/power_management.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/interfaces/overlay_clock.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <cstdint>
#include <memory>

class QPainter;
class QRect;

namespace core::media {
class ImageSample;
}

namespace core::media::desktop {
class CaptureManager;
}

namespace core::video {

class ICustomVideoRender;

namespace resolution {
enum class Type : std::int32_t;
}

namespace render {
class IContext;
class IEngine;
class ITaskManager;
} // namespace render

namespace portrait_matting {
class IEngineProvider;
class Settings;
class SharedEngineProviderInitializer;
} // namespace portrait_matting

namespace virtual_background {
class InstanceRegister;
}

namespace lower_third {
class ITitleFilesManager;
}

namespace pdf {
class Factory;
}

namespace presentation {
class PresentationExplorer;
}

namespace box {
class ICollection;
}

namespace layer {
class IToolSelection;
}

// The video engine as the rest of the program sees it: one instance for the engine's lifetime, handed to each
// source, layer and output at construction and never owned by them. The objects it hands out by plain pointer are
// its own and live as long as it does.
//
// UI thread, except registerRenderer and deleteRenderer (any thread). The signals the video thread emits
// (actualFpsUpdated) reach receivers on the UI thread queued.
class ICore : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ICore() override = default;

    // False, with nothing changed, while a consumer or the video settings refuse the size.
    virtual bool setResolutionType(resolution::Type type) = 0;
    virtual resolution::Type resolutionType() const = 0;
    virtual std::uint32_t fps() const = 0;
    // The output frame size in pixels; layers divide source pixel sizes by it to get box units.
    virtual QSize frameSize() const = 0;
    // The scenes; null until the engine has built its scene services.
    virtual box::ICollection* boxCollection() = 0;
    virtual media::desktop::CaptureManager* desktopCaptureManager() = 0;
    virtual pdf::Factory* pdfFactory() = 0;
    virtual presentation::PresentationExplorer* presentationExplorer() = 0;
    // The tool the properties panel shows for the selected layer; null until the engine has built it.
    virtual layer::IToolSelection* layerToolSelection() = 0;
    // The current live frame scaled into the rectangle; nothing before the first composed frame.
    virtual void drawLiveFrame(QPainter* painter, QRect const& rect) = 0;
    // Empty before the first composed frame.
    virtual std::shared_ptr<media::ImageSample> currentLiveFrame() const = 0;
    virtual bool hasCustomRenders() const = 0;
    // The current live frame drawn into a picture of frameSize() in premultiplied ARGB32.
    virtual QImage takeSnapshot() = 0;
    virtual bool isAtLeastOneCustomRenderActive() const = 0;
    // The pipeline in use; never Automatic once the engine runs.
    virtual RenderType renderType() const = 0;
    virtual render::IEngine* renderEngine() const = 0;
    // The render context shared with the user interface.
    virtual render::IContext* uiContext() const = 0;
    // Null on the software back-end.
    virtual render::ITaskManager* taskManager() = 0;
    virtual portrait_matting::Settings* portraitMattingSettings() const = 0;
    // Handed to every new layer's matting effect; null where the engine has no matting.
    virtual portrait_matting::IEngineProvider* portraitMattingEngineProvider() const = 0;
    virtual portrait_matting::SharedEngineProviderInitializer* portraitMattingProviderInitializer() const = 0;
    virtual std::shared_ptr<virtual_background::InstanceRegister> virtualBackgroundInstanceRegister() const = 0;
    virtual bool isForceDriverOutputResolution() const = 0;
    virtual bool isRotateVerticalInDriver() const = 0;
    virtual std::shared_ptr<lower_third::ITitleFilesManager> getTitleFilesManager() const = 0;
    // The time the boxes' texts, clocks, timers and stopwatches go by: the system's unless an engine hands in
    // another (tests step one).
    virtual std::shared_ptr<IOverlayClock> overlayClock() const { return systemOverlayClock(); }
    // Not owned. Registering a renderer twice keeps one entry; deleteRenderer returns only after a call of the
    // video thread into the renderers has finished, so the renderer may be destroyed right after.
    virtual void registerRenderer(ICustomVideoRender* renderer) = 0;
    virtual void deleteRenderer(ICustomVideoRender* renderer) = 0;
    virtual void setIsFullScreenBroadcast(bool enabled) = 0;
    virtual void setRenderWhileHidden(bool enabled) = 0;
    virtual bool isRenderWhileHidden() const = 0;
    virtual bool isVideoOverlayVisible() const = 0;
    virtual void setVideoOverlayVisible(bool visible) = 0;
    // Whether the engine composes frames: off while nothing shows or takes them. Sources that capture on threads of
    // their own (the desktop) capture only while it is on; renderingChanged tells them. On unless an engine says
    // otherwise.
    virtual bool isRendering() const { return true; }

signals:
    void resolutionTypeChanged();
    void frameSizeChanged(QSize const& size);
    void customRendersChanged();
    void fpsUpdated(unsigned int fps);
    void videoOverlayVisibilityChanged();
    void actualFpsUpdated(unsigned int fps);
    // On the UI thread, when rendering is switched on or off.
    void renderingChanged(bool rendering);
    // Passed on from the engine root; the engine never emits it itself.
    void changedPowerManagement(core::misc::PowerManagement state);
};

} // namespace core::video
