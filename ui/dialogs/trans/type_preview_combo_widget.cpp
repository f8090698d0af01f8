/*
 * Lays the selector over the animated preview and sends a type to both, but a duration to the
 * preview alone. No layout is used: the children stand at fixed places within a fixed size.
 */
#include "ui/dialogs/trans/type_preview_combo_widget.h"

#include "ui/common/types/dpi.h"
#include "ui/dialogs/trans/type_preview.h"
#include "ui/dialogs/trans/type_preview_selector.h"

namespace ui::dialogs::trans {

class TypePreviewComboWidget::Impl
{
public:
    TypePreview* preview = nullptr;
    TypePreviewSelector* selector = nullptr;
};

TypePreviewComboWidget::TypePreviewComboWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    // Four points shorter than the preview: its bottom edge is cut off.
    setFixedSize(268_dpx, 154_dpy);
    d->preview = new TypePreview(this);
    // Created after the preview, so it lies above that sibling and gets the clicks there.
    d->selector = new TypePreviewSelector(this);
    d->selector->setFixedSize(260_dpx, 30_dpy);
    // Leaves 4 points at the left, right and bottom: 4 + 260 + 4 = 268 and 120 + 30 + 4 = 154.
    d->selector->move(4_dpx, 120_dpy);
}

TypePreviewComboWidget::~TypePreviewComboWidget() = default;

void TypePreviewComboWidget::setType(core::video::transition::Type type)
{
    d->preview->setType(type);
    d->selector->setCurrentType(type);
}

void TypePreviewComboWidget::setDuration(std::chrono::milliseconds const& duration)
{
    d->preview->setDuration(duration);
}

TypePreviewSelector* TypePreviewComboWidget::selector() const
{
    return d->selector;
}

} // namespace ui::dialogs::trans

#include "moc_type_preview_combo_widget.cpp"
