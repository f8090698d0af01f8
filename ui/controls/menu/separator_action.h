#pragma once

#include "ui/controls/menu/action.h"

namespace ui::controls::menu {

// A thin line between groups of entries; never hovered or triggered.
class SeparatorAction : public Action
{
    Q_OBJECT

public:
    explicit SeparatorAction(QObject* parent);

private:
    class Frame;
};

} // namespace ui::controls::menu
