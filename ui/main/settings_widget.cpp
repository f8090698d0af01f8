/*
 * Fills the page with one ui::settings::Page and passes requests for a view on to it, remembering
 * the last request apart from what the page ends up showing.
 */
#include "ui/main/settings_widget.h"

#include "ui/settings/page.h"
#include "ui/settings/view_id.h"

#include <QVBoxLayout>

namespace ui::main {

class SettingsWidget::Impl
{
public:
    Impl(SettingsWidget* owner, core::facade::Facades* core, ui::Services const& services)
        : page(new ui::settings::Page(core, services, owner))
    {
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        // The selector is what the user sees first.
        page->showView(ui::settings::ViewId::none);
    }

    ui::settings::Page* const page;
    // The constructor's own showView() goes straight to the page and does not count as a request.
    ui::settings::ViewId requested = ui::settings::ViewId::none;
};

SettingsWidget::SettingsWidget(core::facade::Facades* core, ui::Services const& services, QWidget* parent)
    : QWidget(parent), d(new Impl(this, core, services))
{
}

SettingsWidget::~SettingsWidget()
{
    delete d;
}

void SettingsWidget::showView(ui::settings::ViewId view)
{
    // Stored before the page switches, so requestedView() is already right for whatever the switch
    // sets off.
    d->requested = view;
    d->page->showView(view);
}

ui::settings::ViewId SettingsWidget::currentView() const
{
    return d->page->currentView();
}

ui::settings::ViewId SettingsWidget::requestedView() const
{
    return d->requested;
}

ui::settings::Page* SettingsWidget::page() const
{
    return d->page;
}

} // namespace ui::main

#include "moc_settings_widget.cpp"
