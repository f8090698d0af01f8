/*
 * Builds a horizontal layout around the given widgets and returns it without a parent, for the
 * caller to add to a layout that takes it over.
 */
#include "ui/tools/gallery/panel_rows.h"

#include <QHBoxLayout>

namespace ui::tools::gallery {

QHBoxLayout* makePanelRow(Qt::Alignment alignment, QMargins const& margins, int spacing,
                          std::initializer_list<QWidget*> widgets)
{
    auto* const row = new QHBoxLayout();
    row->setAlignment(alignment);
    row->setContentsMargins(margins);
    row->setSpacing(spacing);
    for (QWidget* const widget : widgets)
        row->addWidget(widget);
    return row;
}

} // namespace ui::tools::gallery
