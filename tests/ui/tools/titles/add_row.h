#pragma once

// Where a pointer clicks the titles panel's "Add a new Title" row: the list is scrolled to its end first, since
// unfolded editors push the row below the panel's bottom edge, as they do for a user, who scrolls down to it.

#include "tests/support/eventually.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/tools/titles/empty_element.h"
#include "ui/tools/titles/lower_third_widget.h"

#include <QPoint>
#include <QRegion>

#include <optional>

namespace test_support {

// The global point at the middle of the row's visible part once it is in view; nothing when it never comes in view.
inline std::optional<QPoint> addRowPoint(ui::tools::lower_third::LowerThirdWidget* panel)
{
    if (!panel || !panel->emptyElement())
        return std::nullopt;
    if (auto* const area = panel->findChild<ui::containers::scrolling::ScrollArea*>())
        area->moveViewedPos(area->insideWidgetLength());
    QWidget* const row = panel->emptyElement();
    bool const shown = eventuallyRunningEvents(
        [&] { return row->isVisible() && row->visibleRegion().boundingRect().height() >= row->height() / 2; });
    if (!shown)
        return std::nullopt;
    return row->mapToGlobal(row->visibleRegion().boundingRect().center());
}

} // namespace test_support
