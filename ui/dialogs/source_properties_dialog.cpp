#include "ui/dialogs/source_properties_dialog.h"

#include "ui/common/dialog_buttons.h"
#include "ui/common/types/dpi.h"

#include <QVBoxLayout>

namespace ui::dialogs {

struct SourcePropertiesDialog::Impl
{
    core::facade::Facades* core;
    int layerId;
    // The source kinds' settings pages join here as they are written; none is yet.
    int pages = 0;
};

SourcePropertiesDialog::SourcePropertiesDialog(core::facade::Facades* core, int layerId)
    : DialogWidget(nullptr, true), d(std::make_unique<Impl>())
{
    d->core = core;
    d->layerId = layerId;
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(20_dpx, 20_dpy, 20_dpx, 20_dpy);
    auto* const buttons = new ui::common::DialogButtons(this, ui::common::DialogButtons::Ok);
    connect(buttons, &ui::common::DialogButtons::okButtonClicked, this, [this] { accept(); });
    layout->addStretch();
    layout->addWidget(buttons);
}

SourcePropertiesDialog::~SourcePropertiesDialog() = default;

bool SourcePropertiesDialog::isEmpty() const
{
    return d->pages == 0;
}

int SourcePropertiesDialog::layerId() const
{
    return d->layerId;
}

} // namespace ui::dialogs

#include "moc_source_properties_dialog.cpp"
