#pragma once

#include "ui/controls/iconed_button.h"

#include <memory>

namespace ui::controls {

// A small toggle-like icon button with a short text over its icon: green while its state id is 1, dark grey
// otherwise.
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
