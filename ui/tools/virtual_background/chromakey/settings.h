#pragma once

#include "ui/tools/virtual_background/chromakey/hsl/settings.h"
#include "ui/tools/virtual_background/chromakey/types.h"
#include "ui/tools/virtual_background/chromakey/yuv_ellipsoid/settings.h"

#include <QWidget>

#include <memory>

namespace ui::controls {
class ComboBox;
}

namespace ui::tools {
class SlideredNumberField;
}

namespace ui::tools::virtual_background::chromakey {

namespace hsl {
class AlgorithmSettings;
}
namespace yuv_ellipsoid {
class AlgorithmSettings;
}

// The chroma-key settings under the set-up row: "Blur contour", the "Algorithm" chooser (YUV or HSL) and the
// settings block of the chosen algorithm. It shows what it is given and announces what the user changes, from the
// event loop and without values: the receiver reads them back through the getters. Setters announce nothing.
// Neither algorithm block shows until setAlgorithm() or the user picks one.
class Settings : public QWidget
{
    Q_OBJECT

public:
    explicit Settings(QWidget* parent = nullptr);
    ~Settings() override;

    // 0 to 5; dropped while the user holds the slider.
    void setBlurContour(int blurContour);
    int blurContour() const;

    // Selects the chooser's entry of that algorithm (an algorithm no entry carries leaves the chooser as it is)
    // and shows the block of the algorithm then chosen.
    void setAlgorithm(AlgorithmType algorithm);
    // The chosen algorithm; the default one while none is chosen.
    AlgorithmType algorithm() const;

    void setHSLSettings(hsl::Settings const& settings);
    hsl::Settings hslSettings() const;
    void setYUVSettings(yuv::Settings const& settings);
    yuv::Settings yuvSettings() const;

    ui::tools::SlideredNumberField* blurContourSlider() const;
    ui::controls::ComboBox* algorithmChooser() const;
    hsl::AlgorithmSettings* hslBlock() const;
    yuv_ellipsoid::AlgorithmSettings* yuvBlock() const;

signals:
    void blurContourChanged();
    void algorithmPicked();
    void hslSettingsChanged();
    void yuvSettingsChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background::chromakey
