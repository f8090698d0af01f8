#include "ui/tools/titles/preset_view.h"

#include <QEvent>

namespace ui::tools::lower_third {

// Holds the title's ID and its fold state; the editor's fields come with its own build.
class PresetView::Impl
{
public:
    int titleId = -1;
    bool expanded = false;
};

PresetView::PresetView(core::facade::Facades*, int, int titleId, bool expanded, ui::settings::PropertyWidgetSettings*,
                       QWidget* parent)
    : QWidget(parent), d(new Impl)
{
    d->titleId = titleId;
    d->expanded = expanded;
}

PresetView::~PresetView()
{
    delete d;
}

int PresetView::titleId() const
{
    return d->titleId;
}

bool PresetView::isExpanded() const
{
    return d->expanded;
}

void PresetView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

} // namespace ui::tools::lower_third

#include "moc_preset_view.cpp"
