#include "ui/settings/view/general_view.h"

#include "ui/controls/stacked_widget.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/view/general/bottom_panel.h"
#include "ui/settings/view/general/settings_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace ui::settings::view {

namespace {

int const settingsPageId = 0;

} // namespace

class General::Impl : public QObject
{
public:
    Impl(General* owner, ui::settings::tab_bar::Header* header, general::BottomPanel* panel,
         core::facade::Facades* core, ui::Services const& services)
        : owner(owner), header(header), panel(panel), page(new general::SettingsPage(core, services)),
          stack(new ui::controls::StackedWidget(Qt::Horizontal, owner))
    {
        header->addBackButton();
        connect(page, &general::SettingsPage::needShowWidgetToUser, owner, &General::needShowWidgetToUser,
                Qt::QueuedConnection);
        stack->setAutoSizeForCurrentWidget(true);
        stack->addWidget(settingsPageId, page);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(stack);
        connect(header, &ui::settings::tab_bar::Header::backClicked, this, &Impl::backClicked);
        if (panel) {
            connect(panel, &general::BottomPanel::cancelButtonClicked, this, &Impl::backClicked);
            panel->hide();
        }
        stack->setCurrentId(settingsPageId);
        applyTexts();
    }

    void applyTexts()
    {
        if (stack->currentId() == settingsPageId)
            header->setText(QCoreApplication::translate("SettingsDialog", "General Settings"));
    }

    void backClicked()
    {
        if (stack->currentId() == settingsPageId)
            emit owner->backRequested();
    }

    General* const owner;
    ui::settings::tab_bar::Header* const header;
    general::BottomPanel* const panel;
    general::SettingsPage* const page;
    ui::controls::StackedWidget* const stack;
};

General::General(ui::settings::tab_bar::Header* header, general::BottomPanel* panel, core::facade::Facades* core,
                 ui::Services const& services, QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, header, panel, core, services))
{}

General::~General() = default;

general::SettingsPage* General::settingsPage() const
{
    return d->page;
}

void General::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->applyTexts();
    ui::settings::ViewWidget::changeEvent(event);
}

} // namespace ui::settings::view

#include "moc_general_view.cpp"
