#pragma once

#include "ui/controls/iconed_button.h"

namespace ui::tools::common {

// The back arrow of a tool panel's sub-page, 32 points square on a clear ground; its owner handles clicked.
class BackButton : public ui::controls::IconedButton
{
public:
    explicit BackButton(QWidget* parent = nullptr);
};

} // namespace ui::tools::common
