#pragma once

#include "core/facade/keying.h"
#include "ui/tools/virtual_background/chromakey/hsl/settings.h"
#include "ui/tools/virtual_background/chromakey/types.h"
#include "ui/tools/virtual_background/chromakey/yuv_ellipsoid/settings.h"
#include "ui/tools/virtual_background/portrait_matting/model_type.h"

#include <QObject>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::virtual_background {

class IErrorRouter;
class IReplaceBackgroundView;

// Mirrors the followed layer's virtual background, chroma key and portrait-matting effect, and the matting engine
// all layers share, into the background-replacement panel, and turns the panel's requests into changes of them. It
// never changes the view in answer to a request: the view changes when the engine's change comes back, on a later
// turn of the event loop. While the panel is shown the followed layer's colour picker is on. With no layer followed,
// requests that need one are ignored and the view keeps what it showed. Interface thread only; nothing is owned,
// the view and the facades outlive the presenter, the router may be null.
class ReplaceBackgroundPresenter : public QObject
{
public:
    ReplaceBackgroundPresenter(IReplaceBackgroundView* view, IErrorRouter* router, core::facade::Facades* facades);
    ~ReplaceBackgroundPresenter() override;

    // The Layers facade's layer ID; 0 follows none. The layer already followed changes nothing.
    void setLayer(int layerId);
    int layer() const;
    void setViewIsVisible(bool visible);

    // The matting engine being made, else the one in use or last chosen.
    core::facade::MattingEngineParams engineParams() const;

    void setBlurSelectedImageEnabled(bool enabled);
    // Turning the green screen on also switches to the replace mode and on; a refusal for missing components goes
    // to the router.
    void setIHaveGreenScreen(bool enabled);
    // The automatic set-up also keys the picture anew; either mode switches the replacement on while it keys by
    // colour in the replace mode.
    void setChromakeySetup(chromakey::SetupMode mode);
    void resetChromakey();
    void setChromakeyBlurContour(int radius);
    void setChromakeyAlgorithm(chromakey::AlgorithmType algorithm);
    void setChromakeyHSLSettings(chromakey::hsl::Settings const& settings);
    void setChromakeyYUVSettings(chromakey::yuv::Settings const& settings);
    // Switches the shared engine, also with no layer followed; None does nothing.
    void setPortraitMattingQuality(portrait_matting::ModelType quality);
    void setPortraitMattingBlurPower(int power);
    void setPortraitMattingForegroundArea(int area);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background
