#pragma once

#include "ui/controls/tabs/combo_tab_button.h"

#include <memory>

namespace core::facade {
class Settings;
}

namespace ui::video {

// The output resolution and frame rate ("720p • 30") with the drop-down that changes them.
class QualityButton : public controls::tabs::ComboTabButtonText
{
public:
    // Without a settings facade the button stays empty and offers no menu.
    QualityButton(core::facade::Settings* settings, QWidget* parent = nullptr);
    ~QualityButton() override;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
