#pragma once

#include "ui/controls/tabs/combo_tab_button.h"

#include <memory>

namespace core::facade {
class Settings;
}
namespace ui {
class Application;
}

namespace ui::video {

// The output resolution and frame rate ("720p • 30") with the drop-down that changes them.
class QualityButton : public controls::tabs::ComboTabButtonText
{
public:
    // Without a settings facade the button stays empty and offers no menu. The application's main window shows the
    // video settings for "Customize"; without it (null) that entry does nothing.
    QualityButton(core::facade::Settings* settings, ui::Application* application, QWidget* parent = nullptr);
    ~QualityButton() override;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
