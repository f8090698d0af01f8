/*
 * Supplies the base editor's defaults: the deferral flag is fixed at construction, applying
 * reports success without writing, and resetting leaves the form alone.
 */
#include "ui/dialogs/rtmp_connect/i_description_widget.h"

namespace ui::dialogs::rtmp_connect {

IDescriptionWidget::IDescriptionWidget(bool deferredApply, QWidget* parent)
    : QWidget(parent), m_deferredApply(deferredApply)
{}

IDescriptionWidget::~IDescriptionWidget() = default;

bool IDescriptionWidget::applyChanges()
{
    return true;
}

void IDescriptionWidget::reset() {}

} // namespace ui::dialogs::rtmp_connect

#include "moc_i_description_widget.cpp"
