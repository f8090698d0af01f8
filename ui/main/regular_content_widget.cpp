/*
 * Assembles the regular layout and keeps its parts in step with the core and the settings. The
 * constructor reads the renderer mode, builds the widgets and only then connects signals, as the
 * senders among the widgets must exist by then. Changes of the live or preview scene end in
 * showEditor, which swaps two widgets lying in one grid cell; a change of renderer mode or
 * resolution replaces both through rebuildLiveView. The widget's public methods reach the parts
 * through Impl, whose pointers to the live view and the editor change with each rebuild.
 */
#include "ui/main/regular_content_widget.h"

#include "core/core/core.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/i_core.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/main/content_parts.h"
#include "ui/main/left_panel.h"
#include "ui/main/scenes_widget.h"
#include "ui/main/tab_selector.h"
#include "ui/main/top_tool_bar.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/video/edit_box_renderer.h"
#include "ui/video/i_live_renderer.h"
#include "ui/video/scenes_panel.h"
#include "ui/video/splitting_manager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::main {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

} // namespace

class RegularContentWidget::Impl : public QObject
{
public:
    // Runs before the owner's d is assigned, so nothing called from here may use the owner's
    // accessors. The core may be null, and then collection and videoSettings stay null and their
    // signals are left unconnected; the interface's settings are needed in any case.
    Impl(RegularContentWidget* owner, core::Core* core) : QObject(owner), core(core), owner(owner)
    {
        collection = core && core->videoCore() ? core->videoCore()->boxCollection() : nullptr;
        panelSettings = ui::settings::uiSettings()->mainWidgetSettings();
        videoSettings = core && core->settings() ? core->settings()->video() : nullptr;
        readRendererMode();

        buildLayout();

        // Queued, so the slots run from the event loop and not inside the collection's own change.
        // The ID they get dates from the signal, while the other one is read from the collection
        // when the slot runs.
        if (collection) {
            connect(collection, &core::video::box::ICollection::liveBoxChanged, this, &Impl::onLiveBoxIndexChanged,
                    Qt::QueuedConnection);
            connect(collection, &core::video::box::ICollection::previewBoxChanged, this,
                    &Impl::onPreviewBoxIndexChanged, Qt::QueuedConnection);
        }
        if (videoSettings)
            connect(videoSettings, &core::settings::Video::liveRendererModeChanged, this,
                    &Impl::onLiveRendererModeChanged, Qt::QueuedConnection);
        connect(ui::settings::uiSettings(), &ui::settings::Settings::enableSmallerMinimumWindowSizeChanged, this,
                &Impl::onMinimumSizeUpdate, Qt::QueuedConnection);
        if (core && core->videoCore())
            connect(core->videoCore(), &core::video::ICore::resolutionTypeChanged, this, &Impl::rebuildLiveView,
                    Qt::QueuedConnection);
        connect(panelSettings, &ui::settings::MainWidgetSettings::scenePanelShownChanged, this,
                &Impl::onChangeScenePanelVisibility);
        // The selector and the panel each pass their tab on to the other, so this pair depends on
        // selectTab emitting nothing for a tab that is already selected.
        connect(leftPanel, &LeftPanel::selectedTabChanged, this, &Impl::onTabChangedByLeftPanel);
        connect(tabSelector, &TabSelector::selectedTabChanged, this, &Impl::onTabChangedBySelector);
        connect(tabSelector, &TabSelector::tabClicked, this, &Impl::onTabClicked);
        connect(topToolBar, &TopToolBar::snapshotButtonClicked, this, &Impl::onSnapshotClicked);

        themeManager = common::themeManager();
        if (themeManager)
            connect(themeManager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        // The first colouring: rebuildLiveView skipped it during buildLayout, when the filler
        // strip did not exist yet.
        onThemeChanged();

        // At the start the selector decides, and the left panel follows it.
        leftPanel->selectTab(tabSelector->selectedTabId());
    }

    void readRendererMode()
    {
        // Without video settings the mode keeps its initial value of 1.
        if (videoSettings)
            liveRendererMode = int(videoSettings->liveRendererMode());
    }

    void buildLayout()
    {
        // The one-point spacings here and in the two columns leave gaps in which the background
        // filled by paintEvent shows as dividing lines.
        auto* const layout = new QHBoxLayout();
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(int(DPIX(1)));

        auto* const left = new QVBoxLayout();
        left->setContentsMargins(0, 0, 0, 0);
        left->setSpacing(int(DPIY(1)));
        tabSelector = new TabSelector(owner);
        tabSelector->setFixedSize(int(DPIX(300)), int(DPIY(46)));
        leftPanel = new LeftPanel(core, owner);
        leftPanel->setFixedWidth(int(DPIX(300)));
        left->addWidget(tabSelector);
        left->addWidget(leftPanel);

        auto* const right = new QVBoxLayout();
        right->setContentsMargins(0, 0, 0, 0);
        right->setSpacing(int(DPIY(1)));
        topToolBar = new TopToolBar(core, owner);
        topToolBar->setFixedHeight(int(DPIY(46)));
        right->addWidget(topToolBar);

        auto* const top = new QWidget(owner);
        top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        // Creates liveGrid, so it has to come before the grid is given to top. The widgets put
        // into the grid get top as their parent in setLayout.
        rebuildLiveView();
        top->setLayout(liveGrid);

        auto* const bottom = new QWidget(owner);
        auto* const bottomLayout = new QVBoxLayout(bottom);
        bottomLayout->setContentsMargins(0, 0, 0, 0);
        bottomLayout->setSpacing(0);
        auto* const fillerRow = new QHBoxLayout();
        fillerRow->setContentsMargins(0, 0, 0, 0);
        fillerRow->setSpacing(0);
        fillerStrip = new ui::controls::SimpleColoredWidget(bottom);
        fillerRow->addWidget(fillerStrip, 1);
        bottomLayout->addLayout(fillerRow);
        bottomLayout->addSpacing(int(DPIY(1)));
        // Made without a parent; adding it to the layout of bottom makes it a child of bottom.
        scenesPanel = new ui::video::ScenesPanel(core, nullptr);
        scenesPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        bottomLayout->addWidget(scenesPanel, 1);

        splittingManager = new ui::video::SplittingManager(top, bottom);
        right->addWidget(splittingManager, 1);

        // The left column keeps its fixed width and the right one takes the rest: at the start
        // size of 1067 points that is 1067 - 300 - 1 = 766.
        layout->addLayout(left, 0);
        layout->addLayout(right, 1);

        onMinimumSizeUpdate();
        owner->setLayout(layout);
        // Applies the stored visibility, which needs both the scenes panel and the splitting
        // manager to be there.
        onChangeScenePanelVisibility();
    }

    // Builds the live preview and the box editor afresh in the one cell they share, keeping whether the editor was
    // the one shown.
    void rebuildLiveView()
    {
        // isHidden tells whether the editor itself was hidden, whereas isVisible would also be
        // false while the window is not shown. It must be read here, before editBoxRenderer is
        // pointed at the new editor.
        bool const editorShown = editBoxRenderer && !editBoxRenderer->isHidden();
        if (!liveGrid)
            liveGrid = new QGridLayout();
        // takeAt passes ownership of the item, and deleting a layout item leaves its widget alone,
        // so the widget is disposed of separately. On the first build the grid is empty and the
        // loop does nothing.
        while (QLayoutItem* const item = liveGrid->takeAt(0)) {
            if (QWidget* const widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        // The interface pointer and the widget are replaced together, so liveRenderer does not go
        // on pointing to a renderer whose widget is about to be deleted.
        liveRenderer = content_parts::createLiveRenderer(core, liveRendererMode);
        liveWidget = liveRenderer->widget();
        core::video::box::IBox* const previewBox =
            collection ? collection->boxByID(collection->previewBoxID()) : nullptr;
        editBoxRenderer = new ui::video::EditBoxRenderer(core, collection, previewBox, owner);
        editBoxRenderer->hide();
        liveGrid->setContentsMargins(0, 0, 0, 0);
        liveGrid->setSpacing(0);
        liveGrid->addWidget(liveWidget, 0, 0);
        liveGrid->addWidget(editBoxRenderer, 0, 0);
        // Added last to the same cell, so it lies above both the preview and the editor, at the
        // right edge and halfway down.
        liveGrid->addWidget(content_parts::createExpandableToolBar(core, owner), 0, 0,
                            Qt::AlignRight | Qt::AlignVCenter);
        if (editorShown) {
            editBoxRenderer->show();
            liveWidget->hide();
        }
        // The strip doubles as the sign that buildLayout has got past this call. On the first
        // build scenesPanel is still null and onMinimumSizeUpdate would dereference it; on later
        // ones the new widgets need their minimum heights and colours again.
        if (fillerStrip) {
            onMinimumSizeUpdate();
            onThemeChanged();
        }
    }

    void onLiveBoxIndexChanged(int id)
    {
        if (!collection)
            return;
        // With scene 1 live and scene 2 in preview the editor is up; once 2 goes live the IDs
        // match and the live preview returns. The left panel's tab is left as it is.
        showEditor(collection->previewBoxID() != id);
    }

    void onPreviewBoxIndexChanged(int id)
    {
        if (!collection)
            return;
        showEditor(collection->liveBoxID() != id);
        // Done for any preview change, also one back to the live scene, which closes the editor.
        leftPanel->selectTab(TabId::Scenes);
    }

    void showEditor(bool editing)
    {
        editBoxRenderer->setVisible(editing);
        liveWidget->setVisible(!editing);
    }

    void onLiveRendererModeChanged()
    {
        // Read afresh before the rebuild, because createLiveRenderer is given the stored mode and
        // not the signal's value.
        readRendererMode();
        rebuildLiveView();
    }

    // The layout's minimum is what must stay in sight: the tab selector and the tool bar's buttons across, the tool
    // bar, a picture of some use and one row of scenes down; the left panel scrolls below its own minimum. A fixed
    // minimum of the whole content made the window larger than a laptop's screen, and at twice the scale larger than
    // any screen.
    void onMinimumSizeUpdate()
    {
        // The preview and the editor get the same minimum, so swapping them does not change how
        // far the upper part can shrink.
        liveWidget->setMinimumHeight(int(DPIY(150)));
        editBoxRenderer->setMinimumHeight(int(DPIY(150)));
        scenesPanel->setMinimumHeight(int(DPIY(106)));
    }

    void onThemeChanged()
    {
        // Without a theme the parts keep the colours they have. The owner is only asked to
        // repaint, as paintEvent looks the theme up itself.
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        fillerStrip->setColor(theme->backgroundMiddle());
        liveRenderer->setBackgroundColor(theme->backgroundDark());
        editBoxRenderer->setBackgroundColor(theme->backgroundDark());
        owner->update();
    }

    void onTabChangedBySelector() { leftPanel->selectTab(tabSelector->selectedTabId()); }

    // The Scenes tab clicked while it is already up, showing a layer's panels: back to the scene. (Clicked from
    // another tab, the page switch alone brings the scenes: hiding the page ends editing.)
    void onTabClicked(TabId id)
    {
        if (id == TabId::Scenes && leftPanel->selectedTabId() == TabId::Scenes)
            leftPanel->scenesWidget()->leaveProperties();
    }

    void onTabChangedByLeftPanel() { tabSelector->selectTab(leftPanel->selectedTabId()); }

    // Goes to the live renderer even while the editor covers for it, so the snapshot is not
    // requested from the scene editor.
    void onSnapshotClicked() { liveRenderer->takeSnapshot(); }

    // Hiding the panel also locks the splitter's bottom part, and showing it unlocks that again;
    // the two calls belong together.
    void onChangeScenePanelVisibility()
    {
        bool const shown = panelSettings->scenePanelShown();
        scenesPanel->setVisible(shown);
        splittingManager->lockBottomPart(!shown, false);
    }

    core::Core* const core;
    core::video::box::ICollection* collection = nullptr;
    RegularContentWidget* const owner;
    common::theme::ThemeManager* themeManager = nullptr;
    LeftPanel* leftPanel = nullptr;
    int liveRendererMode = 1;
    // The preview is reached through its interface while its widget lives; the widget goes by deleteLater.
    ui::video::ILiveRenderer* liveRenderer = nullptr;
    // Both are null until the first rebuildLiveView, which buildLayout runs before any slot is
    // connected; slots may therefore use them unchecked.
    QPointer<QWidget> liveWidget;
    QPointer<ui::video::EditBoxRenderer> editBoxRenderer;
    TabSelector* tabSelector = nullptr;
    TopToolBar* topToolBar = nullptr;
    // Created once and refilled by each rebuild; it belongs to the upper part's widget, which has
    // it as its layout.
    QGridLayout* liveGrid = nullptr;
    // A colour for the gaps and the filler below the scenes panel, following the theme.
    ui::controls::SimpleColoredWidget* fillerStrip = nullptr;
    ui::video::SplittingManager* splittingManager = nullptr;
    ui::video::ScenesPanel* scenesPanel = nullptr;
    ui::settings::MainWidgetSettings* panelSettings = nullptr;
    core::settings::Video* videoSettings = nullptr;
};

RegularContentWidget::RegularContentWidget(core::Core* core, QWidget* parent)
    : IMainContent(parent), d(new Impl(this, core))
{}

RegularContentWidget::~RegularContentWidget()
{
    // Impl is also a child of this widget, but is deleted here, ahead of the base destructor that
    // deletes the children. Its connections are gone by then, so signals from widgets being
    // destroyed no longer reach it; deleting a QObject also takes it off its parent's list, so it
    // is not deleted twice.
    delete d;
    d = nullptr;
}

void RegularContentWidget::openSettingsPage(ui::settings::ViewId view)
{
    d->leftPanel->openSettingsView(view);
}

void RegularContentWidget::loadFromSettings() {}

bool RegularContentWidget::saveToSettings(bool)
{
    // Reports success whatever the argument, as there is nothing to write.
    return true;
}

QSize RegularContentWidget::startSize() const
{
    return QSize(int(DPIX(1067)), int(DPIY(600)));
}

LeftPanel* RegularContentWidget::leftPanel() const
{
    return d->leftPanel;
}

TabSelector* RegularContentWidget::tabSelector() const
{
    return d->tabSelector;
}

TopToolBar* RegularContentWidget::topToolBar() const
{
    return d->topToolBar;
}

QWidget* RegularContentWidget::liveRendererWidget() const
{
    // Valid until the next change of resolution or renderer mode, which puts another widget in its
    // place, so callers should ask again and not keep the pointer. The same goes for
    // editBoxRenderer().
    return d->liveWidget;
}

QWidget* RegularContentWidget::editBoxRenderer() const
{
    return d->editBoxRenderer;
}

QWidget* RegularContentWidget::scenesPanel() const
{
    return d->scenesPanel;
}

void RegularContentWidget::paintEvent(QPaintEvent* event)
{
    auto const theme = common::currentTheme();
    QPainter painter(this);
    // Fills the whole area, with the palette's window colour when there is no theme.
    painter.fillRect(rect(), theme ? theme->backgroundDark() : palette().color(QPalette::Window));
    QWidget::paintEvent(event);
}

} // namespace ui::main
