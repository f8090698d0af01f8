#pragma once

#include "ui/controls/iconed_button.h"

#include <memory>

namespace ui::video {

// Opens the full-screen output dialog.
class FullscreenButton : public controls::IconedButton
{
public:
    explicit FullscreenButton(QWidget* parent = nullptr);
    ~FullscreenButton() override;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
