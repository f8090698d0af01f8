#pragma once

#include "ui/controls/iconed_button.h"

#include <memory>

namespace ui::controls {

// A small toggle-like icon button with a short text inside its icon's frame: in the theme's accent while its state
// id is 1, in the theme's text colour otherwise.
class TextIconedButton : public IconedButton
{
public:
    explicit TextIconedButton(QWidget* parent = nullptr);
    ~TextIconedButton() override;

    void setText(QString const& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
