#pragma once

#include "ui/controls/tooltip/tooltip.h"

#include <QString>
#include <QWidget>

namespace test_support {

// The text of the themed tool tip a control gave itself; empty when it has none. The controls hide
// QWidget::setToolTip, so QWidget::toolTip() stays empty.
inline QString themedTooltip(QWidget const* widget)
{
    auto const* const tooltip = widget->findChild<ui::controls::Tooltip*>(QString(), Qt::FindDirectChildrenOnly);
    return tooltip ? tooltip->tooltip() : QString();
}

} // namespace test_support
