#include "ui/main/content_widget.h"

#include "core/facade/facades.h"
#include "core/facade/preview.h"
#include "core/facade/settings.h"
#include "libcore/feature/hidden_features.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/main/content_parts.h"
#include "ui/main/left_panel.h"
#include "ui/main/properties_widget_lite.h"
#include "ui/main/scenes_widget.h"
#include "ui/main/tab_selector.h"
#include "ui/main/top_tool_bar.h"
#include "ui/services.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/video/edit_box.h"
#include "ui/video/edit_box_renderer.h"
#include "ui/video/i_live_renderer.h"
#include "ui/video/lite_bottom_bar.h"
#include "ui/video/scenes_panel.h"
#include "ui/video/splitting_manager.h"
#include "ui/video/tool_bar/expandable_tool_bar.h"
#include "ui/video/top_bar.h"
#include "ui/video/video_panel.h"

#include <QEvent>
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

// The video panel carries only the record, snapshot and streaming buttons: with all three hidden it has nothing.
bool videoPanelWanted(core::feature::IHiddenFeatures const* hidden)
{
    if (!hidden)
        return true;
    return !(hidden->hideRecordButton() && hidden->hideScreenshotButton() && hidden->hideRtmpButton());
}

} // namespace

// What both layouts share: the engine's scenes and settings they follow, and the live cell with its preview and
// editor. A layout builds its parts around the cell and says how the editor and the theme show in it.
class ContentWidget::Impl : public QObject
{
public:
    Impl(ContentWidget* owner, core::facade::Facades* core, Services const& services, ContentLayout layout,
         MainWindow* window)
        : QObject(owner), core(core), services(services), owner(owner), layout(layout), window(window)
    {
        preview = core ? &core->preview() : nullptr;
        panelSettings = services.settings ? services.settings->mainWidgetSettings() : nullptr;
        settings = core ? &core->settings() : nullptr;
    }

    // The layout's calls cannot be made from the constructor; the owner starts its Impl once it is made.
    void start()
    {
        readRendererMode();
        prepare();
        buildLayout();

        if (preview) {
            connect(preview, &core::facade::Preview::liveSceneChanged, this, &Impl::onLiveBoxIndexChanged,
                    Qt::QueuedConnection);
            connect(preview, &core::facade::Preview::editedSceneChanged, this, &Impl::onPreviewBoxIndexChanged,
                    Qt::QueuedConnection);
        }
        if (settings) {
            connect(settings, &core::facade::Settings::liveRendererModeChanged, this, &Impl::onLiveRendererModeChanged,
                    Qt::QueuedConnection);
            connect(settings, &core::facade::Settings::resolutionChanged, this, &Impl::rebuildLiveView,
                    Qt::QueuedConnection);
        }
        connectParts();
        onThemeChanged();
        started();
    }

    void followTheme()
    {
        themeManager = common::themeManager();
        if (themeManager)
            connect(themeManager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
    }

    void readRendererMode()
    {
        if (settings)
            liveRendererMode = int(settings->liveRendererMode());
    }

    // Builds the live preview and the box editor afresh in the one cell they share.
    void rebuildLiveView()
    {
        bool const editorShown = keepsEditorOnRebuild() && editor && !editor->isHidden();
        if (!liveGrid)
            liveGrid = new QGridLayout();
        while (QLayoutItem* const item = liveGrid->takeAt(0)) {
            if (QWidget* const widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        liveRenderer = content_parts::createLiveRenderer(core, liveRendererMode, services);
        liveWidget = liveRenderer->widget();
        editor = createEditor();
        editor->hide();
        liveGrid->setContentsMargins(0, 0, 0, 0);
        liveGrid->setSpacing(0);
        liveGrid->addWidget(liveWidget, 0, 0);
        liveGrid->addWidget(editor, 0, 0);
        addToLiveCell();
        if (editorShown) {
            editor->show();
            liveWidget->hide();
        }
        // The first build comes before the scenes panel; the layout sizes and colours everything once it is made.
        if (scenesPanel) {
            minimumSizeUpdate();
            onThemeChanged();
        }
    }

    void onLiveBoxIndexChanged(int id)
    {
        if (!preview)
            return;
        showEditor(preview->editedScene() != id);
    }

    void onPreviewBoxIndexChanged(int id)
    {
        if (!preview)
            return;
        showEditor(preview->liveScene() != id);
        previewChanged();
    }

    void onLiveRendererModeChanged()
    {
        readRendererMode();
        rebuildLiveView();
    }

    void onSnapshotClicked() { liveRenderer->takeSnapshot(); }

    // What a layout adds, in the order the content starts: before its parts are built, the parts, the editor of
    // the live cell and what lies over it, its signals once the engine's are connected, and its first state.
    virtual void prepare() {}
    virtual void buildLayout() = 0;
    virtual QWidget* createEditor() = 0;
    virtual void addToLiveCell() {}
    virtual bool keepsEditorOnRebuild() const = 0;
    virtual void connectParts() {}
    virtual void started() {}

    virtual void showEditor(bool editing) = 0;
    virtual void previewChanged() {}
    virtual void minimumSizeUpdate() = 0;
    virtual void onThemeChanged() = 0;
    virtual QSize startSize() const = 0;
    virtual QColor background(common::theme::Theme const& theme) const = 0;

    virtual void shown() {}
    virtual void hidden() {}
    virtual void languageChanged() {}

    // Shown unless the settings say otherwise.
    bool scenePanelShown() const { return !panelSettings || panelSettings->scenePanelShown(); }
    bool smallerMinimumSize() const { return services.settings && services.settings->enableSmallerMinimumWindowSize(); }

    core::facade::Facades* const core;
    // What the layout hands its panels.
    Services const services;
    ContentWidget* const owner;
    ContentLayout const layout;
    MainWindow* const window;
    core::facade::Preview* preview = nullptr;
    common::theme::ThemeManager* themeManager = nullptr;
    int liveRendererMode = 1;
    // The preview is reached through its interface while its widget lives; the widget goes by deleteLater.
    ui::video::ILiveRenderer* liveRenderer = nullptr;
    QPointer<QWidget> liveWidget;
    QPointer<QWidget> editor;
    QGridLayout* liveGrid = nullptr;
    ui::video::ScenesPanel* scenesPanel = nullptr;
    ui::video::SplittingManager* splittingManager = nullptr;
    ui::settings::MainWidgetSettings* panelSettings = nullptr;
    core::facade::Settings* settings = nullptr;
    // The regular layout's parts, null in the lite one.
    LeftPanel* leftPanel = nullptr;
    TabSelector* tabSelector = nullptr;
    TopToolBar* topToolBar = nullptr;
    // The lite layout's parts, null in the regular one; the video panel is also null when left out.
    ui::video::TopBar* topBar = nullptr;
    ui::video::LiteBottomBar* bottomBar = nullptr;
    ui::video::VideoPanel* videoPanel = nullptr;
};

class ContentWidget::RegularImpl : public ContentWidget::Impl
{
public:
    RegularImpl(ContentWidget* owner, core::facade::Facades* core, Services const& services, MainWindow* window)
        : Impl(owner, core, services, ContentLayout::regular, window)
    {}

    void buildLayout() override
    {
        auto* const layout = new QHBoxLayout();
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(int(DPIX(1)));

        auto* const left = new QVBoxLayout();
        left->setContentsMargins(0, 0, 0, 0);
        left->setSpacing(int(DPIY(1)));
        tabSelector = new TabSelector(owner);
        tabSelector->setFixedSize(int(DPIX(300)), int(DPIY(46)));
        leftPanel = new LeftPanel(core, services, owner);
        leftPanel->setFixedWidth(int(DPIX(300)));
        left->addWidget(tabSelector);
        left->addWidget(leftPanel);

        auto* const right = new QVBoxLayout();
        right->setContentsMargins(0, 0, 0, 0);
        right->setSpacing(int(DPIY(1)));
        topToolBar = new TopToolBar(core, services, owner);
        topToolBar->setFixedHeight(int(DPIY(46)));
        right->addWidget(topToolBar);

        auto* const top = new QWidget(owner);
        top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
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
        scenesPanel = new ui::video::ScenesPanel(core, services, nullptr);
        scenesPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        bottomLayout->addWidget(scenesPanel, 1);

        splittingManager = new ui::video::SplittingManager(top, bottom, services.settings, window);
        right->addWidget(splittingManager, 1);

        layout->addLayout(left, 0);
        layout->addLayout(right, 1);

        minimumSizeUpdate();
        owner->setLayout(layout);
        onChangeScenePanelVisibility();
    }

    QWidget* createEditor() override
    {
        editBoxRenderer = new ui::video::EditBoxRenderer(core, preview ? preview->editedScene() : -1, services, owner);
        return editBoxRenderer;
    }

    void addToLiveCell() override
    {
        liveGrid->addWidget(content_parts::createExpandableToolBar(core, services, owner), 0, 0,
                            Qt::AlignRight | Qt::AlignVCenter);
    }

    // A new renderer mode or resolution keeps whether the editor was the one shown.
    bool keepsEditorOnRebuild() const override { return true; }

    void connectParts() override
    {
        if (services.settings)
            connect(services.settings, &ui::settings::Settings::enableSmallerMinimumWindowSizeChanged, this,
                    &RegularImpl::minimumSizeUpdate, Qt::QueuedConnection);
        if (panelSettings)
            connect(panelSettings, &ui::settings::MainWidgetSettings::scenePanelShownChanged, this,
                    &RegularImpl::onChangeScenePanelVisibility);
        connect(leftPanel, &LeftPanel::selectedTabChanged, this, &RegularImpl::onTabChangedByLeftPanel);
        connect(tabSelector, &TabSelector::selectedTabChanged, this, &RegularImpl::onTabChangedBySelector);
        connect(tabSelector, &TabSelector::tabClicked, this, &RegularImpl::onTabClicked);
        connect(topToolBar, &TopToolBar::snapshotButtonClicked, this, &RegularImpl::onSnapshotClicked);
        followTheme();
    }

    void started() override { leftPanel->selectTab(tabSelector->selectedTabId()); }

    void showEditor(bool editing) override
    {
        editBoxRenderer->setVisible(editing);
        liveWidget->setVisible(!editing);
    }

    void previewChanged() override { leftPanel->selectTab(TabId::Scenes); }

    // The layout's minimum is what must stay in sight: the tab selector and the tool bar's buttons across, the tool
    // bar, a picture of some use and one row of scenes down; the left panel scrolls below its own minimum. A fixed
    // minimum of the whole content made the window larger than a laptop's screen, and at twice the scale larger than
    // any screen.
    void minimumSizeUpdate() override
    {
        liveWidget->setMinimumHeight(int(DPIY(150)));
        editBoxRenderer->setMinimumHeight(int(DPIY(150)));
        scenesPanel->setMinimumHeight(int(DPIY(106)));
    }

    void onThemeChanged() override
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        fillerStrip->setColor(theme->backgroundMiddle());
        liveRenderer->setBackgroundColor(theme->backgroundDark());
        editBoxRenderer->setBackgroundColor(theme->backgroundDark());
        owner->update();
    }

    QSize startSize() const override { return QSize(int(DPIX(1067)), int(DPIY(600))); }

    QColor background(common::theme::Theme const& theme) const override { return theme.backgroundDark(); }

    void onTabChangedBySelector() { leftPanel->selectTab(tabSelector->selectedTabId()); }

    // The Scenes tab clicked while it is already up, showing a layer's panels: back to the scene. (Clicked from
    // another tab, the page switch alone brings the scenes: hiding the page ends editing.)
    void onTabClicked(TabId id)
    {
        if (id == TabId::Scenes && leftPanel->selectedTabId() == TabId::Scenes)
            leftPanel->scenesWidget()->leaveProperties();
    }

    void onTabChangedByLeftPanel() { tabSelector->selectTab(leftPanel->selectedTabId()); }

    void onChangeScenePanelVisibility()
    {
        bool const shown = scenePanelShown();
        scenesPanel->setVisible(shown);
        splittingManager->lockBottomPart(!shown, false);
    }

    QPointer<ui::video::EditBoxRenderer> editBoxRenderer;
    // A colour for the gaps and the filler below the scenes panel, following the theme.
    ui::controls::SimpleColoredWidget* fillerStrip = nullptr;
};

class ContentWidget::LiteImpl : public ContentWidget::Impl
{
public:
    LiteImpl(ContentWidget* owner, core::facade::Facades* core, Services const& services, MainWindow* window)
        : Impl(owner, core, services, ContentLayout::lite, window)
    {}

    ~LiteImpl() override
    {
        PropertiesWidgetLite* const properties = propertiesWidget;
        propertiesWidget = nullptr;
        delete properties;
    }

    void prepare() override
    {
        propertiesWidget = new PropertiesWidgetLite(core, services, owner);
        followTheme();
    }

    void buildLayout() override
    {
        auto* const layout = new QVBoxLayout();
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        topBar = new ui::video::TopBar(core, services);
        topBar->setFixedHeight(int(DPIY(46)));
        layout->addWidget(topBar);

        auto* const top = new QWidget(owner);
        rebuildLiveView();
        top->setLayout(liveGrid);

        auto* const bottom = new QWidget(owner);
        auto* const bottomLayout = new QVBoxLayout(bottom);
        bottomLayout->setContentsMargins(0, 0, 0, 0);
        bottomLayout->setSpacing(0);
        auto* const row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        bottomBar = new ui::video::LiteBottomBar(core, services.hiddenFeatures);
        bottomBar->setFixedHeight(int(DPIY(46)));
        row->addWidget(bottomBar, 0, Qt::AlignRight | Qt::AlignTop);
        row->addStretch(1);
        if (videoPanelWanted(services.hiddenFeatures)) {
            videoPanel = new ui::video::VideoPanel(core, ui::video::VideoPanelConfig{true, false}, services);
            row->addWidget(videoPanel, 0, Qt::AlignRight | Qt::AlignTop);
            connect(videoPanel, &ui::video::VideoPanel::snapshotButtonClicked, this, &LiteImpl::onSnapshotClicked);
        }
        bottomLayout->addLayout(row);
        scenesPanel = new ui::video::ScenesPanel(core, services, nullptr);
        bottomLayout->addWidget(scenesPanel, 0);
        connect(bottomBar, &ui::video::LiteBottomBar::changeScenePanelVisibility, this,
                &LiteImpl::requestChangingScenePanelVisibility, Qt::QueuedConnection);

        minimumSizeUpdate();
        splittingManager = new ui::video::SplittingManager(top, bottom, services.settings, window);
        layout->addWidget(splittingManager, 1);
        owner->setLayout(layout);
        bottomPart = bottom;
        bottom->installEventFilter(this);
        keepBottomRowAcross();

        if (panelSettings)
            connect(panelSettings, &ui::settings::MainWidgetSettings::scenePanelShownChanged, this,
                    [this] { onChangeScenePanelVisibility(true); });
        // The window opens at the size it is placed at: only a later showing or hiding of the scenes panel changes
        // its height, so that the picture keeps its own.
        onChangeScenePanelVisibility(false);
    }

    QWidget* createEditor() override { return new ui::video::EditBox(core, services); }

    // Nothing of the old preview is carried over: the edit box comes back hidden.
    bool keepsEditorOnRebuild() const override { return false; }

    // The live preview stays visible under the edit box, disabled while a scene is edited.
    void showEditor(bool editing) override
    {
        if (editor->isHidden() == !editing)
            return;
        editor->setVisible(editing);
        liveWidget->setEnabled(!editing);
    }

    // The layout's minimum is what must stay in sight: the top bar's tools and the bottom row's buttons across
    // (the record control with the room of its recording state), and down the top bar, a picture of some use, the
    // bottom row and one row of scenes, which the bottom row's button collapses. The size it was designed at (the
    // smaller one with its setting) is where a first start opens, as far as the screen holds it: as a minimum it
    // made the window higher than a laptop's screen, and at twice the scale wider and higher than any screen.
    void minimumSizeUpdate() override
    {
        liveWidget->setMinimumHeight(int(DPIY(minimumLiveHeight)));
        scenesPanel->setMinimumHeight(int(DPIY(95)));
    }

    QSize startSize() const override
    {
        bool const smaller = smallerMinimumSize();
        int const extra = int(DPIY(smaller ? 290 : 413)) - int(DPIY(minimumLiveHeight));
        return QSize(int(DPIX(smaller ? 555 : 710)), owner->minimumSizeHint().height() + extra)
            .expandedTo(owner->minimumSizeHint());
    }

    static constexpr int minimumLiveHeight = 120;

    void onThemeChanged() override
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        if (videoPanel)
            videoPanel->setColor(theme->backgroundMiddle());
        liveRenderer->setBackgroundColor(theme->second().color(common::State(0, common::VisualState::normal)));
        owner->update();
    }

    QColor background(common::theme::Theme const& theme) const override { return theme.backgroundMiddle(); }

    void shown() override
    {
        if (propertiesWidget)
            propertiesWidget->restoreFloatingWidget();
    }

    void hidden() override
    {
        if (propertiesWidget)
            propertiesWidget->closeFloatingWidget();
    }

    void languageChanged() override
    {
        if (propertiesWidget)
            propertiesWidget->retranslateUI();
    }

    // The split sets no width of its own: the bottom row's buttons (the record control at the width of its
    // recording state) set it, so that a window at its minimum neither cuts nor overlaps them.
    void keepBottomRowAcross()
    {
        if (bottomPart && splittingManager)
            splittingManager->setMinimumWidth(bottomPart->minimumSizeHint().width());
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == bottomPart && event->type() == QEvent::LayoutRequest)
            keepBottomRowAcross();
        return QObject::eventFilter(watched, event);
    }

    // Without settings the panel stays as it is: there is nowhere to keep the choice.
    void requestChangingScenePanelVisibility()
    {
        if (panelSettings)
            panelSettings->setScenePanelShown(!panelSettings->scenePanelShown());
    }

    void onChangeScenePanelVisibility(bool adjustWindow)
    {
        bool const shown = scenePanelShown();
        scenesPanel->setVisible(shown);
        splittingManager->lockBottomPart(!shown, adjustWindow);
        bottomBar->setVisibilityScenePanel(shown);
    }

    QPointer<QWidget> bottomPart;
    PropertiesWidgetLite* propertiesWidget = nullptr;
};

ContentWidget::ContentWidget(ContentLayout layout, core::facade::Facades* core, Services const& services,
                             MainWindow* window, QWidget* parent)
    : IMainContent(parent)
{
    if (layout == ContentLayout::lite)
        d = new LiteImpl(this, core, services, window);
    else
        d = new RegularImpl(this, core, services, window);
    d->start();
}

ContentWidget::~ContentWidget()
{
    delete d;
    d = nullptr;
}

ContentLayout ContentWidget::contentLayout() const
{
    return d->layout;
}

void ContentWidget::openSettingsPage(ui::settings::ViewId view)
{
    if (LeftPanel* const panel = leftPanel())
        panel->openSettingsView(view);
}

void ContentWidget::loadFromSettings() {}

bool ContentWidget::saveToSettings(bool)
{
    return true;
}

QSize ContentWidget::startSize() const
{
    return d->startSize();
}

QWidget* ContentWidget::liveRendererWidget() const
{
    return d->liveWidget;
}

QWidget* ContentWidget::editor() const
{
    return d->editor;
}

QWidget* ContentWidget::scenesPanel() const
{
    return d->scenesPanel;
}

LeftPanel* ContentWidget::leftPanel() const
{
    return d->leftPanel;
}

TabSelector* ContentWidget::tabSelector() const
{
    return d->tabSelector;
}

TopToolBar* ContentWidget::topToolBar() const
{
    return d->topToolBar;
}

QWidget* ContentWidget::topBar() const
{
    return d->topBar;
}

QWidget* ContentWidget::bottomBar() const
{
    return d->bottomBar;
}

QWidget* ContentWidget::videoPanel() const
{
    return d->videoPanel;
}

void ContentWidget::paintEvent(QPaintEvent* event)
{
    auto const theme = common::currentTheme();
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), theme ? d->background(*theme) : palette().color(QPalette::Window));
    QWidget::paintEvent(event);
}

void ContentWidget::showEvent(QShowEvent* event)
{
    if (d)
        d->shown();
    IMainContent::showEvent(event);
}

void ContentWidget::hideEvent(QHideEvent* event)
{
    if (d)
        d->hidden();
    IMainContent::hideEvent(event);
}

void ContentWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && d)
        d->languageChanged();
    IMainContent::changeEvent(event);
}

} // namespace ui::main

#include "moc_content_widget.cpp"
