#include "ui/main/lite_content_widget.h"

#include "core/core/core.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/i_core.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/main/content_parts.h"
#include "ui/main/properties_widget_lite.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/video/edit_box.h"
#include "ui/video/i_live_renderer.h"
#include "ui/video/lite_bottom_bar.h"
#include "ui/video/scenes_panel.h"
#include "ui/video/splitting_manager.h"
#include "ui/video/top_bar.h"
#include "ui/video/video_panel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::main {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// The video panel carries only the record, snapshot and streaming buttons: with all three hidden it has nothing.
bool videoPanelWanted()
{
    Application const* const application = ui::app();
    core::feature::IHiddenFeatures const* const hidden = application ? application->hiddenFeatures() : nullptr;
    if (!hidden)
        return true;
    return !(hidden->hideRecordButton() && hidden->hideScreenshotButton() && hidden->hideRtmpButton());
}

} // namespace

class LiteContentWidget::Impl : public QObject
{
public:
    Impl(LiteContentWidget* owner, core::Core* core) : QObject(owner), core(core), owner(owner)
    {
        collection = core && core->videoCore() ? core->videoCore()->boxCollection() : nullptr;
        panelSettings = ui::settings::uiSettings()->mainWidgetSettings();
        videoSettings = core && core->settings() ? core->settings()->video() : nullptr;
        propertiesWidget = new PropertiesWidgetLite(core, owner);
        if (videoSettings)
            liveRendererMode = int(videoSettings->liveRendererMode());

        themeManager = common::themeManager();
        if (themeManager)
            connect(themeManager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);

        buildLayout();

        if (collection) {
            connect(collection, &core::video::box::ICollection::liveBoxChanged, this, &Impl::onLiveBoxIndexChanged,
                    Qt::QueuedConnection);
            connect(collection, &core::video::box::ICollection::previewBoxChanged, this,
                    &Impl::onPreviewBoxIndexChanged, Qt::QueuedConnection);
        }
        if (videoSettings)
            connect(videoSettings, &core::settings::Video::liveRendererModeChanged, this,
                    &Impl::onLiveRendererModeChanged, Qt::QueuedConnection);
        if (core && core->videoCore())
            connect(core->videoCore(), &core::video::ICore::resolutionTypeChanged, this, &Impl::rebuildLiveView,
                    Qt::QueuedConnection);
        onThemeChanged();
    }

    ~Impl() override
    {
        PropertiesWidgetLite* const properties = propertiesWidget;
        propertiesWidget = nullptr;
        delete properties;
    }

    void buildLayout()
    {
        auto* const layout = new QVBoxLayout();
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        topBar = new ui::video::TopBar(core);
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
        bottomBar = new ui::video::LiteBottomBar(core);
        bottomBar->setFixedHeight(int(DPIY(46)));
        row->addWidget(bottomBar, 0, Qt::AlignRight | Qt::AlignTop);
        row->addStretch(1);
        if (videoPanelWanted()) {
            videoPanel = new ui::video::VideoPanel(core, ui::video::VideoPanelConfig{true, false});
            row->addWidget(videoPanel, 0, Qt::AlignRight | Qt::AlignTop);
            connect(videoPanel, &ui::video::VideoPanel::snapshotButtonClicked, this, &Impl::onSnapshotClicked);
        }
        bottomLayout->addLayout(row);
        scenesPanel = new ui::video::ScenesPanel(core, nullptr);
        bottomLayout->addWidget(scenesPanel, 0);
        connect(bottomBar, &ui::video::LiteBottomBar::changeScenePanelVisibility, this,
                &Impl::requestChangingScenePanelVisibility, Qt::QueuedConnection);

        minimumSizeUpdate();
        splittingManager = new ui::video::SplittingManager(top, bottom);
        layout->addWidget(splittingManager, 1);
        owner->setLayout(layout);
        bottomPart = bottom;
        bottom->installEventFilter(this);
        keepBottomRowAcross();

        connect(panelSettings, &ui::settings::MainWidgetSettings::scenePanelShownChanged, this,
                [this] { onChangeScenePanelVisibility(true); });
        // The window opens at the size it is placed at: only a later showing or hiding of the scenes panel changes
        // its height, so that the picture keeps its own.
        onChangeScenePanelVisibility(false);
    }

    // Nothing of the old preview is carried over: the edit box comes back hidden.
    void rebuildLiveView()
    {
        if (!liveGrid)
            liveGrid = new QGridLayout();
        while (QLayoutItem* const item = liveGrid->takeAt(0)) {
            if (QWidget* const widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        liveRenderer = content_parts::createLiveRenderer(core, liveRendererMode);
        liveWidget = liveRenderer->widget();
        editBox = new ui::video::EditBox(core);
        editBox->hide();
        liveGrid->setContentsMargins(0, 0, 0, 0);
        liveGrid->setSpacing(0);
        liveGrid->addWidget(liveWidget, 0, 0);
        liveGrid->addWidget(editBox, 0, 0);
        if (scenesPanel) {
            minimumSizeUpdate();
            onThemeChanged();
        }
    }

    void onLiveBoxIndexChanged(int id)
    {
        if (collection)
            showEditor(collection->previewBoxID() != id);
    }

    void onPreviewBoxIndexChanged(int id)
    {
        if (collection)
            showEditor(collection->liveBoxID() != id);
    }

    // The live preview stays visible under the edit box, disabled while a scene is edited.
    void showEditor(bool editing)
    {
        if (editBox->isHidden() == !editing)
            return;
        editBox->setVisible(editing);
        liveWidget->setEnabled(!editing);
    }

    // The layout's minimum is what must stay in sight: the top bar's tools and the bottom row's buttons across
    // (the record control with the room of its recording state), and down the top bar, a picture of some use, the
    // bottom row and one row of scenes, which the bottom row's button collapses. The size it was designed at (the
    // smaller one with its setting) is where a first start opens, as far as the screen holds it: as a minimum it
    // made the window higher than a laptop's screen, and at twice the scale wider and higher than any screen.
    void minimumSizeUpdate()
    {
        liveWidget->setMinimumHeight(int(DPIY(minimumLiveHeight)));
        scenesPanel->setMinimumHeight(int(DPIY(95)));
    }

    QSize startSize() const
    {
        bool const smaller = ui::settings::uiSettings()->enableSmallerMinimumWindowSize();
        int const extra = int(DPIY(smaller ? 290 : 413)) - int(DPIY(minimumLiveHeight));
        return QSize(int(DPIX(smaller ? 555 : 710)), owner->minimumSizeHint().height() + extra)
            .expandedTo(owner->minimumSizeHint());
    }

    static constexpr int minimumLiveHeight = 120;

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

    void onLiveRendererModeChanged()
    {
        if (videoSettings)
            liveRendererMode = int(videoSettings->liveRendererMode());
        rebuildLiveView();
    }

    void requestChangingScenePanelVisibility() { panelSettings->setScenePanelShown(!panelSettings->scenePanelShown()); }

    void onChangeScenePanelVisibility(bool adjustWindow)
    {
        bool const shown = panelSettings->scenePanelShown();
        scenesPanel->setVisible(shown);
        splittingManager->lockBottomPart(!shown, adjustWindow);
        bottomBar->setVisibilityScenePanel(shown);
    }

    void onSnapshotClicked() { liveRenderer->takeSnapshot(); }

    void onThemeChanged()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        if (videoPanel)
            videoPanel->setColor(theme->backgroundMiddle());
        liveRenderer->setBackgroundColor(theme->second().color(common::State(0, common::VisualState::normal)));
        owner->update();
    }

    core::Core* const core;
    core::video::box::ICollection* collection = nullptr;
    LiteContentWidget* const owner;
    common::theme::ThemeManager* themeManager = nullptr;
    int liveRendererMode = 1;
    // The preview is reached through its interface while its widget lives; the widget goes by deleteLater.
    ui::video::ILiveRenderer* liveRenderer = nullptr;
    QPointer<QWidget> liveWidget;
    QGridLayout* liveGrid = nullptr;
    QPointer<ui::video::EditBox> editBox;
    ui::video::TopBar* topBar = nullptr;
    ui::video::LiteBottomBar* bottomBar = nullptr;
    ui::video::VideoPanel* videoPanel = nullptr;
    ui::video::ScenesPanel* scenesPanel = nullptr;
    ui::video::SplittingManager* splittingManager = nullptr;
    QPointer<QWidget> bottomPart;
    ui::settings::MainWidgetSettings* panelSettings = nullptr;
    core::settings::Video* videoSettings = nullptr;
    PropertiesWidgetLite* propertiesWidget = nullptr;
};

LiteContentWidget::LiteContentWidget(core::Core* core, QWidget* parent) : IMainContent(parent), d(new Impl(this, core))
{}

LiteContentWidget::~LiteContentWidget()
{
    delete d;
    d = nullptr;
}

void LiteContentWidget::loadFromSettings() {}

bool LiteContentWidget::saveToSettings(bool)
{
    return true;
}

QSize LiteContentWidget::startSize() const
{
    return d->startSize();
}

QWidget* LiteContentWidget::topBar() const
{
    return d->topBar;
}

QWidget* LiteContentWidget::liveRendererWidget() const
{
    return d->liveWidget;
}

QWidget* LiteContentWidget::editBox() const
{
    return d->editBox;
}

QWidget* LiteContentWidget::bottomBar() const
{
    return d->bottomBar;
}

QWidget* LiteContentWidget::videoPanel() const
{
    return d->videoPanel;
}

QWidget* LiteContentWidget::scenesPanel() const
{
    return d->scenesPanel;
}

void LiteContentWidget::paintEvent(QPaintEvent* event)
{
    auto const theme = common::currentTheme();
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), theme ? theme->backgroundMiddle() : palette().color(QPalette::Window));
    QWidget::paintEvent(event);
}

void LiteContentWidget::showEvent(QShowEvent* event)
{
    if (d && d->propertiesWidget)
        d->propertiesWidget->restoreFloatingWidget();
    IMainContent::showEvent(event);
}

void LiteContentWidget::hideEvent(QHideEvent* event)
{
    if (d && d->propertiesWidget)
        d->propertiesWidget->closeFloatingWidget();
    IMainContent::hideEvent(event);
}

void LiteContentWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && d && d->propertiesWidget)
        d->propertiesWidget->retranslateUI();
    IMainContent::changeEvent(event);
}

} // namespace ui::main

#include "moc_lite_content_widget.cpp"
