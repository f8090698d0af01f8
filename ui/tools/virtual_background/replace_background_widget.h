#pragma once

#include "ui/tools/virtual_background/chromakey/hsl/settings.h"
#include "ui/tools/virtual_background/chromakey/types.h"
#include "ui/tools/virtual_background/chromakey/yuv_ellipsoid/settings.h"
#include "ui/tools/virtual_background/portrait_matting/model_type.h"

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace ui::controls {
class CheckBox;
class PlainText;
} // namespace ui::controls

namespace ui::tools::common {
class SectionHeader;
}

namespace ui::tools::virtual_background {

namespace chromakey {
class SetupControl;
class Settings;
} // namespace chromakey
namespace portrait_matting {
class Settings;
}
class BackgroundPreview;

// The body of the background-replacement panel: "Blur selected image", "I have a green screen (Chroma Key)" with
// the key's set-up row and its hint, and under "Advanced Settings" the portrait-matting settings or, with the green
// screen, the chroma-key settings. It never changes the engine: a user's action becomes a request signal, and a
// check box goes back to its state until its setter confirms the change. The chroma-key controls are not built when
// the build's hidden features disable chroma key; their setters then do nothing. Interface thread only.
class ReplaceBackgroundWidget : public QWidget
{
    Q_OBJECT

public:
    struct Config
    {
        // Whether the card of the chosen background shows at the top.
        bool showBackgroundPreview = false;
    };

    ReplaceBackgroundWidget(Config const& config, QWidget* parent = nullptr);
    ~ReplaceBackgroundWidget() override;

    // The card, also while it is hidden.
    void setBackgroundName(QString const& name);
    void setThumbnail(QPixmap const& thumbnail);
    QSize thumbnailSize() const;

    void setPortraitMattingQuality(portrait_matting::ModelType quality);
    portrait_matting::ModelType portraitMattingQuality() const;
    void setPortraitMattingBlurPower(int power);
    int portraitMattingBlurPower() const;
    void setPortraitMattingBlurPowerRange(int minimum, int maximum);
    void setPortraitMattingBlurPowerVisible(bool visible);
    void setPortraitMattingForegroundArea(int area);
    int portraitMattingForegroundArea() const;
    void setPortraitMattingForegroundAreaRange(int minimum, int maximum);

    // Checks the blur box; "visible" makes it usable (it stays shown).
    void setBlurSelectedImageEnabled(bool enabled);
    bool isBlurSelectedImageEnabled() const;
    void setBlurSelectedImageVisible(bool visible);

    // Checks the green-screen box, and shows the set-up row and the chroma-key settings with it, the matting
    // settings without it.
    void setIHaveGreenScreen(bool enabled);
    bool isIHaveGreenScreen() const;
    void setIHaveGreenScreenVisible(bool visible);
    void setChromakeySetup(chromakey::SetupMode mode);
    void setChromakeyBlurContour(int radius);
    int chromakeyBlurContour() const;
    void setChromakeyAlgorithm(chromakey::AlgorithmType algorithm);
    chromakey::AlgorithmType chromakeyAlgorithm() const;
    void setChromakeyHSLSettings(chromakey::hsl::Settings const& settings);
    chromakey::hsl::Settings chromakeyHSLSettings() const;
    void setChromakeyYUVSettings(chromakey::yuv::Settings const& settings);
    chromakey::yuv::Settings chromakeyYUVSettings() const;

    // The parts, for tests; the chroma-key ones are null when chroma key is disabled.
    BackgroundPreview* preview() const;
    ui::controls::CheckBox* blurCheckBox() const;
    ui::controls::CheckBox* greenScreenCheckBox() const;
    ui::controls::PlainText* hint() const;
    chromakey::SetupControl* setupControl() const;
    ui::tools::common::SectionHeader* advancedHeader() const;
    QWidget* advancedContainer() const;
    portrait_matting::Settings* mattingSettings() const;
    chromakey::Settings* chromakeySettings() const;

signals:
    // The card was clicked.
    void selectBackgroundClicked();
    void portraitMattingQualityPicked();
    void portraitMattingBlurPowerChanged();
    void portraitMattingForegroundAreaChanged();
    void blurSelectedImageChangeRequest(bool enabled);
    void iHaveGreenScreenChangeRequest(bool enabled);
    // Spelled with the facade's name, under which the type is registered for queued connections.
    void chromakeySetupPicked(core::facade::KeySetupMode mode);
    void resetChromakeyClicked();
    void chromakeyAlgorithmPicked();
    void chromakeyHSLSettingsChanged();
    void chromakeyYUVSettingsChanged();
    void chromakeyBlurContourChanged();
    // A part that has just opened and that an enclosing scroll area should bring into view.
    void revealWidgetRequested(QWidget* widget);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background
