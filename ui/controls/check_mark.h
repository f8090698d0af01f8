#pragma once

#include "ui/controls/base_button.h"

#include <memory>

namespace ui::controls {

// The square indicator of a check box: a thin rounded frame that lights up under the pointer and a check icon
// shown while the state id is not 0. Its owner checks and unchecks it with activateState.
class CheckMark : public BaseButton
{
public:
    explicit CheckMark(QWidget* parent = nullptr);
    ~CheckMark() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
