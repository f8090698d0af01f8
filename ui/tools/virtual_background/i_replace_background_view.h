#pragma once

#include "ui/tools/virtual_background/chromakey/hsl/settings.h"
#include "ui/tools/virtual_background/chromakey/types.h"
#include "ui/tools/virtual_background/chromakey/yuv_ellipsoid/settings.h"
#include "ui/tools/virtual_background/portrait_matting/model_type.h"

#include <QPixmap>
#include <QSize>
#include <QString>

namespace ui::tools::virtual_background {

// What the background-replacement panel shows of the followed layer: the background's name and thumbnail, the
// portrait-matting settings, the blur check box, the green-screen check box and the chroma-key settings. "Visible"
// in the names of the check boxes' setters means usable: a box that cannot be used stays shown, disabled.
class IReplaceBackgroundView
{
public:
    virtual ~IReplaceBackgroundView() = default;

    virtual void setBackgroundName(QString const& name) = 0;
    virtual void setThumbnail(QPixmap const& thumbnail) = 0;
    // The size at which thumbnails are made for the view.
    virtual QSize thumbnailSize() const = 0;

    virtual void setPortraitMattingQuality(portrait_matting::ModelType quality) = 0;
    virtual void setPortraitMattingBlurPower(int power) = 0;
    virtual void setPortraitMattingBlurPowerRange(int minimum, int maximum) = 0;
    virtual void setPortraitMattingBlurPowerVisible(bool visible) = 0;
    virtual void setPortraitMattingForegroundArea(int area) = 0;
    virtual void setPortraitMattingForegroundAreaRange(int minimum, int maximum) = 0;

    // The blur check box: checked, and usable.
    virtual void setBlurSelectedImageEnabled(bool enabled) = 0;
    virtual void setBlurSelectedImageVisible(bool visible) = 0;

    // The green-screen check box: checked, and usable.
    virtual void setIHaveGreenScreen(bool enabled) = 0;
    virtual void setIHaveGreenScreenVisible(bool visible) = 0;

    virtual void setChromakeySetup(chromakey::SetupMode mode) = 0;
    virtual void setChromakeyBlurContour(double radius) = 0;
    virtual void setChromakeyAlgorithm(chromakey::AlgorithmType algorithm) = 0;
    virtual void setChromakeyHSLSettings(chromakey::hsl::Settings const& settings) = 0;
    virtual void setChromakeyYUVSettings(chromakey::yuv::Settings const& settings) = 0;
};

} // namespace ui::tools::virtual_background
