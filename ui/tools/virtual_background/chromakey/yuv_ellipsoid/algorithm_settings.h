#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools {
class SlideredNumberField;
}

namespace ui::tools::virtual_background::chromakey::yuv_ellipsoid {

// The settings of YUV-ellipsoid keying: the "Spill suppression" and "Smoothness" sliders, 0 to 200 each, showing
// whole numbers. A value pushed while the user holds that slider is dropped; user changes are announced from the
// event loop.
class AlgorithmSettings : public QWidget
{
    Q_OBJECT

public:
    explicit AlgorithmSettings(QWidget* parent = nullptr);
    ~AlgorithmSettings() override;

    // Shown cut toward zero: 57.9 shows, and then reads, as 57.
    void setSoftness(double softness);
    double softness() const;
    void setSpillReduction(double spillReduction);
    double spillReduction() const;

    ui::tools::SlideredNumberField* smoothnessSlider() const;
    ui::tools::SlideredNumberField* spillSlider() const;

signals:
    void softnessChanged();
    void spillReductionChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background::chromakey::yuv_ellipsoid
