/*
 * Builds a vertical strip of tool tabs, with a separator and a hide button below, and passes
 * clicks on to a presenter that works on the engine. Impl is both the widget's private part and
 * the presenter's view: a tab change goes through onTabChanged and activate to the presenter,
 * which answers through setCurrentTool, setToolChecked and setToolEnabled. The map from tool to
 * tab, filled once in the constructor, serves both directions. The presenter is made after the
 * tabs and goes before them, because it may call the view from its own constructor on.
 */
#include "ui/video/tool_bar/tool_bar.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/common/widget_effects/border.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/separator.h"
#include "ui/controls/tabs/tab_bar.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/painting/shadow_box.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/video/tool_bar/i_tool_bar_view.h"
#include "ui/video/tool_bar/tool_bar_presenter.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace ui::video::tool_bar {

namespace {

using ui::controls::tabs::TabBar;
using ui::controls::tabs::TabButton;

struct ToolTabInfo
{
    ToolId tool;
    // The last part of the icon path: "timer" becomes "main_tools/timer" in the constructor.
    char const* icon;
    // Must be the context the tip was marked with, or the translation lookup in retranslateUI
    // misses it.
    char const* context;
    char const* tip;
};

// The tabs top to bottom.
constexpr ToolTabInfo toolTabs[] = {
    {ToolId::Text, "text", "Mix", QT_TRANSLATE_NOOP("Mix", "Text")},
    {ToolId::Draw, "draw_pencil", "Mix", QT_TRANSLATE_NOOP("Mix", "Draw")},
    {ToolId::Effects, "effects", "Mix", QT_TRANSLATE_NOOP("Mix", "Effects")},
    {ToolId::Time, "timer", "Mix", QT_TRANSLATE_NOOP("Mix", "Time")},
    {ToolId::Titles, "thirds", "LowerThirdTab", QT_TRANSLATE_NOOP("LowerThirdTab", "Titles")},
    {ToolId::VirtualBackground, "virtual_background", "VirtualBackground",
     QT_TRANSLATE_NOOP("VirtualBackground", "Virtual Background")},
};

// A tool tab. Selected, it is filled with the accent colour, on which the icons' own selected look (drawn in that
// colour) would vanish: the icon keeps its resting look.
class StripTab : public TabButton
{
public:
    using TabButton::TabButton;

    void selectStatusChanged(bool selected) override
    {
        // The base goes first, so that keepRestingIcon has the last word on the icon.
        TabButton::selectStatusChanged(selected);
        keepRestingIcon(currentState());
    }

protected:
    void onStateChanged(common::State const& state) override
    {
        TabButton::onStateChanged(state);
        keepRestingIcon(state);
    }

private:
    void keepRestingIcon(common::State const& state)
    {
        // Group 0 with the current visual state: the icon still follows the pointer, but as an
        // unselected one would.
        if (common::SvgIcon* const icon = getIcon())
            icon->transToState(common::State(0, state.visualState()));
    }
};

} // namespace

class ToolBar::Impl : public ui::WidgetImplBase, public IToolBarView
{
public:
    // A default entry, with a null button and index -1, stands for "this tool has no tab"; callers
    // test the button before they use the index.
    struct Entry
    {
        ToolId tool = ToolId::None;
        TabButton* button = nullptr;
        int index = -1;
    };

    Impl(ToolBar* owner, core::facade::Facades* core) : owner(owner)
    {
        shadow.setBlurStrength(ui::helpers::considerDpiX(3));
        shadow.setColor(QColor(0, 0, 0, 50));
        // The layout stays inside these margins, which leaves a free rim for the shadow that
        // paintEvent draws.
        owner->setContentsMargins(shadow.shadowMargins());

        auto* const outer = new QVBoxLayout(owner);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        container = new QWidget(owner);
        border = new ui::common::widget_effects::Border();
        border->setType(ui::common::widget_effects::Border::Inner);
        border->setThickness(1_dpx);
        border->setCornerRadius(6_dpx);
        border->setClipContent(true);
        // The container takes ownership of the effect; the border pointer is kept just for
        // recolouring in updateTheme.
        container->setGraphicsEffect(border);
        outer->addWidget(container);

        auto* const layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        tabBar = new TabBar(Qt::Vertical);
        for (ToolTabInfo const& info : toolTabs) {
            auto* const button =
                new StripTab(QStringLiteral("main_tools/") + QString::fromLatin1(info.icon), Qt::BottomEdge);
            button->setFixedSize(int(56_dpx), int(46_dpy));
            Entry& entry = tabs[info.tool];
            entry.tool = info.tool;
            entry.button = button;
            // The index comes from the tab bar and is what its signals report, so it is stored
            // instead of being worked out from the row in toolTabs.
            entry.index = tabBar->addTab(button);
        }
        layout->addWidget(tabBar);
        separator = new ui::controls::Separator(container);
        separator->setContentsMargins(int(1_dpx), 0, int(1_dpx), 0);
        separator->setFixedHeight(int(1_dpy));
        layout->addWidget(separator);
        closeButton = new ui::controls::IconedButton(QStringLiteral("main_tools/close_tools"), container);
        closeButton->setIconSize(QSize(int(40_dpx), int(40_dpy)));
        closeButton->setFixedSize(int(56_dpx), int(46_dpy));
        layout->addWidget(closeButton, 0, Qt::AlignHCenter);

        connect(tabBar, &TabBar::changedTab, this, &Impl::onTabChanged);
        // A click on the tab already in use turns its tool off: the presenter gets None and goes
        // back to the layer settings.
        connect(tabBar, &TabBar::selectedTabClicked, this, [this] { activate(ToolId::None); });
        connect(closeButton, &ui::controls::IconedButton::clicked, owner, &ToolBar::hideRequested);

        // Both calls dereference the tabs and the close button, so they come after the widgets are
        // made.
        updateTheme();
        retranslateUI();
        // Last, once the tabs it drives exist.
        presenter = std::make_unique<ToolBarPresenter>(this, core);
    }

    // The presenter holds a bare pointer to this view, so it goes while the tabs and the map are
    // still there.
    ~Impl() override { presenter.reset(); }

    Entry entry(ToolId tool) const
    {
        auto const found = tabs.find(tool);
        return found == tabs.end() ? Entry() : found->second;
    }

    // The reverse of the map. The test for index >= 0 keeps "no tab selected" (-1) from matching
    // an entry that has no index; the answer is then None.
    ToolId toolOfIndex(int index) const
    {
        for (auto const& [tool, entry] : tabs) {
            if (entry.index == index && index >= 0)
                return tool;
        }
        return ToolId::None;
    }

    void onTabChanged(int, int current) { activate(toolOfIndex(current)); }

    void activate(ToolId tool)
    {
        // Still null while the presenter's constructor sets the first marks; a tab change at that
        // moment starts nothing.
        if (presenter)
            presenter->activateTool(tool);
    }

    // None has no entry, so the default index -1 goes to the tab bar and clears the selection.
    void setCurrentTool(ToolId tool) override { tabBar->selectTab(entry(tool).index, true); }

    void setToolChecked(ToolId tool, bool checked) override
    {
        if (Entry const found = entry(tool); found.button)
            tabBar->setTabCheck(found.index, checked);
    }

    void setToolEnabled(ToolId tool, bool enabled) override
    {
        if (Entry const found = entry(tool); found.button)
            found.button->setEnabled(enabled);
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        common::ColorTable const controls = theme->controls();
        common::ColorTable table(theme->backgroundMiddle(), controls.hover(0), controls.pressed(0),
                                 theme->backgroundMiddle());
        QColor const accent = theme->accent().normal(0);
        // Row 1 is the selected look: one accent colour for its four states, so hovering or
        // pressing a selected tab does not change its fill.
        table.setStateColors(1, accent, accent, accent, accent);
        for (auto const& [tool, entry] : tabs) {
            entry.button->setBackgroundColors(table);
            entry.button->setCheckColor(theme->successColor());
        }
        closeButton->setBackgroundColor(table);
        QColor stroke = theme->windowStrokeColor();
        // Scales the theme's own alpha instead of replacing it: 1.0 becomes 0.3, and 0.5 becomes
        // 0.15.
        stroke.setAlphaF(stroke.alphaF() * 0.3);
        border->setColor(stroke);
        separator->setFillColor(stroke);
        separator->setBackgroundColor(theme->backgroundMiddle());
        owner->update();
    }

    void retranslateUI() override
    {
        // The button needs no null test, as the constructor made a tab for each row of this same
        // table.
        for (ToolTabInfo const& info : toolTabs)
            entry(info.tool).button->setOnToolTip(QCoreApplication::translate(info.context, info.tip));
        closeButton->setToolTip(QCoreApplication::translate("Mix", "Hide tools"), Qt::LeftEdge);
    }

    ToolBar* const owner;
    ui::helpers::ShadowBox shadow;
    QWidget* container = nullptr;
    ui::common::widget_effects::Border* border = nullptr;
    TabBar* tabBar = nullptr;
    ui::controls::Separator* separator = nullptr;
    ui::controls::IconedButton* closeButton = nullptr;
    std::map<ToolId, Entry> tabs;
    std::unique_ptr<ToolBarPresenter> presenter;
};

ToolBar::ToolBar(core::facade::Facades* core, QWidget* parent) : QWidget(parent), d(nullptr)
{
    d = new Impl(this, core);
}

ToolBar::~ToolBar()
{
    // Runs before QWidget's destructor deletes the child widgets, so Impl's pointers to them still
    // hold while it shuts down.
    delete d;
}

ui::controls::tabs::TabButton* ToolBar::tab(ToolId tool) const
{
    return d->entry(tool).button;
}

QWidget* ToolBar::hideButton() const
{
    return d->closeButton;
}

ToolId ToolBar::currentTool() const
{
    return d->toolOfIndex(d->tabBar->selectedTab());
}

bool ToolBar::isToolChecked(ToolId tool) const
{
    Impl::Entry const found = d->entry(tool);
    return found.button && d->tabBar->isTabChecked(found.index);
}

void ToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole rectangle is passed, margins included; the panel is a child widget and is painted
    // over the middle.
    d->shadow.drawShadow(&painter, rect());
}

} // namespace ui::video::tool_bar

#include "moc_tool_bar.cpp"
