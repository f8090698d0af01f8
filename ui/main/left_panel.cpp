#include "ui/main/left_panel.h"

#include "core/facade/facades.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/stacked_widget.h"
#include "ui/main/scenes_widget.h"
#include "ui/main/settings_widget.h"
#include "ui/main/templates_widget.h"
#include "ui/settings/view_id.h"

#include <QHBoxLayout>

namespace ui::main {

namespace {

int const panelSwitchDurationMs = 300;

// The pages' holder inside the panel's scroll area. It asks only for its minimum, so that the area lays it out at the
// viewport's height whenever that is enough for the page and a page's own lists (the layer list) take the room; the
// area scrolls only a window too low for the page's minimum.
class LeftPanelPages : public QWidget
{
public:
    using QWidget::QWidget;

    QSize sizeHint() const override { return minimumSizeHint(); }
};

} // namespace

class LeftPanel::Impl : public QObject
{
public:
    Impl(LeftPanel* owner, core::facade::Facades* core, Services const& services)
        : owner(owner), core(core), scroll(ui::containers::scrolling::ScrollArea::createDefault(owner)),
          pages(new LeftPanelPages), stack(new ui::controls::StackedWidget(Qt::Horizontal, pages))
    {
        stack->setContentsMargins(0, 0, 0, 0);
        auto* const pagesLayout = new QHBoxLayout(pages);
        pagesLayout->setContentsMargins(0, 0, 0, 0);
        pagesLayout->setSpacing(0);
        pagesLayout->addWidget(stack, 1);
        scenes = new ScenesWidget(core, services, stack);
        settings = new SettingsWidget(core, services, stack);
        templates = new TemplatesWidget(core, services.application, stack);
        stack->addWidget(int(TabId::Scenes), scenes);
        stack->addWidget(int(TabId::Templates), templates);
        stack->addWidget(int(TabId::Settings), settings);
        stack->setCurrentId(int(TabId::Scenes));

        // A window lower than a page's minimum scrolls the page instead of growing past the screen: the column
        // itself asks for no more height than the tab selector's row of room below it.
        scroll->setScrollBackColor(Qt::transparent);
        scroll->setStretchingWidget(true);
        scroll->setWidget(pages);
        scroll->setMinimumHeight(int(ui::common::types::DPIY(46)));
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(scroll, 1);

        connect(stack, &ui::controls::StackedWidget::currentTabChanged, owner, &LeftPanel::selectedTabChanged);
        connect(scenes, &ScenesWidget::templateRequested, this, [this] { show(TabId::Templates); });
        connect(scenes, &ScenesWidget::audioSettingsRequested, this,
                [this] { this->owner->openSettingsView(ui::settings::ViewId::audio); });
        connect(scenes, &ScenesWidget::openRequested, this, [this] { show(TabId::Scenes); });
        if (auto* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        onThemeChanged();
    }

    void show(TabId id)
    {
        if (stack->currentId() == int(id))
            return;
        bool const animated = stack->isVisible();
        stack->setCurrentId(int(id), panelSwitchDurationMs);
        // A hidden stack switches at once and tells nobody; the tab selector must follow all the same.
        if (!animated)
            emit owner->selectedTabChanged();
    }

    void onThemeChanged()
    {
        if (auto const theme = common::currentTheme())
            owner->color = theme->backgroundMiddle();
        owner->update();
    }

    LeftPanel* const owner;
    core::facade::Facades* const core;
    ui::containers::scrolling::ScrollArea* const scroll;
    QWidget* const pages;
    ui::controls::StackedWidget* const stack;
    ScenesWidget* scenes = nullptr;
    SettingsWidget* settings = nullptr;
    TemplatesWidget* templates = nullptr;
};

LeftPanel::LeftPanel(core::facade::Facades* core, Services const& services, QWidget* parent)
    : SimpleColoredWidget(parent), d(new Impl(this, core, services))
{}

LeftPanel::~LeftPanel()
{
    delete d;
}

void LeftPanel::selectTab(TabId id)
{
    d->show(id);
}

TabId LeftPanel::selectedTabId() const
{
    return TabId(d->stack->currentId());
}

void LeftPanel::openSettingsView(ui::settings::ViewId view)
{
    d->settings->showView(view);
    d->show(TabId::Settings);
}

ScenesWidget* LeftPanel::scenesWidget() const
{
    return d->scenes;
}

TemplatesWidget* LeftPanel::templatesWidget() const
{
    return d->templates;
}

SettingsWidget* LeftPanel::settingsWidget() const
{
    return d->settings;
}

} // namespace ui::main

#include "moc_left_panel.cpp"
