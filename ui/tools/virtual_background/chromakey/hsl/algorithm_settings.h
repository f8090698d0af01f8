#pragma once

#include "ui/tools/virtual_background/chromakey/hsl/settings.h"

#include <QWidget>

#include <memory>

namespace ui::tools::virtual_background::chromakey::hsl {

class HsvChannels;

// The settings of HSL keying: the "Spill suppression" switch, the "Shrink contour" slider and the three channel
// strips. It shows what setSettings() gives it, and announces each user change with settingsChanged() from the
// event loop, so that settings() then reads the state at delivery; setters announce nothing.
class AlgorithmSettings : public QWidget
{
    Q_OBJECT

public:
    AlgorithmSettings();
    ~AlgorithmSettings() override;

    void setSettings(Settings const& settings);
    Settings settings() const;

    HsvChannels* channels() const;

signals:
    void settingsChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background::chromakey::hsl
