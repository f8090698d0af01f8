#pragma once

#include "ui/tools/virtual_background/portrait_matting/model_type.h"

#include <QWidget>

#include <memory>

namespace ui::controls {
class ComboBox;
}

namespace ui::tools {
class SlideredNumberField;
}

namespace ui::tools::virtual_background::portrait_matting {

// The portrait-matting settings: the "Quality" chooser (the matting engine's model), "Blur amount" and "Foreground
// area" (how far the cut-out person is grown, or below zero shrunk). It shows what it is given and announces user
// changes without values; setters announce nothing. The sliders have no range of their own: the owner gives them
// the effect's limits.
class Settings : public QWidget
{
    Q_OBJECT

public:
    explicit Settings(QWidget* parent = nullptr);
    ~Settings() override;

    // A model no entry carries leaves the chooser as it is.
    void setPortraitMattingQuality(ModelType quality);
    // The chosen entry's model type as a number, 0 while none is chosen.
    int portraitMattingQuality() const;

    void setBlurPower(int blurPower);
    int blurPower() const;
    void setBlurPowerRange(int minimum, int maximum);
    // Hiding the slider also takes away the gap below it.
    void setBlurPowerVisible(bool visible);

    void setForegroundArea(int foregroundArea);
    int foregroundArea() const;
    void setForegroundAreaRange(int minimum, int maximum);

    ui::controls::ComboBox* qualityChooser() const;
    ui::tools::SlideredNumberField* blurSlider() const;
    ui::tools::SlideredNumberField* foregroundSlider() const;

signals:
    void qualityPicked();
    void blurPowerChanged();
    void foregroundAreaChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background::portrait_matting
