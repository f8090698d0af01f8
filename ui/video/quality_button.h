#pragma once

#include "ui/controls/tabs/combo_tab_button.h"

#include <memory>

namespace core::video {
class ICore;
}

namespace ui::video {

// The output resolution and frame rate ("720p • 30") with the drop-down that changes them.
class QualityButton : public controls::tabs::ComboTabButtonText
{
public:
    QualityButton(core::video::ICore* videoCore, QWidget* parent = nullptr);
    ~QualityButton() override;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
