#pragma once

#include "ui/controls/iconed_button.h"

#include <memory>

namespace ui {
class Application;
}

namespace ui::video {

// Opens the full-screen output dialog.
class FullscreenButton : public controls::IconedButton
{
public:
    // The application opens the dialog; without it (null) a click opens nothing.
    explicit FullscreenButton(ui::Application* application, QWidget* parent = nullptr);
    ~FullscreenButton() override;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
