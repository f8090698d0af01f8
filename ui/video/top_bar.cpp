#include "ui/video/top_bar.h"

#include "core/core/core.h"
#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer/i_tool_selection.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "libcore/video/paint/shape.h"
#include "libcore/video/text/text.h"
#include "libcore/video/time/i_clock.h"
#include "libcore/video/time/i_stopwatch.h"
#include "libcore/video/time/i_timer.h"
#include "libcore/video/time/time.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/tabs/combo_tab_button.h"
#include "ui/controls/tabs/tab_bar.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/main/main_menu_controller.h"
#include "ui/video/fullscreen_button.h"
#include "ui/video/quality_item.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMargins>
#include <QMetaType>
#include <QPaintEvent>
#include <QPainter>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

namespace ui::video {

// The draw tab's tool, carried as the data of the draw menu's entries.
enum DrawToolsId : int
{
    DrawToolPencil = 0,
    DrawToolArrow = 1,
    DrawToolRectangle = 2,
    DrawToolEllipse = 3,
    DrawToolBlur = 4,
};

} // namespace ui::video

Q_DECLARE_METATYPE(ui::video::DrawToolsId)

namespace ui::video {

namespace {

using common::types::DPIX;
using common::types::DPIY;
using controls::tabs::ComboTabButtonIcon;
using controls::tabs::TabAlign;
using controls::tabs::TabBar;
using controls::tabs::TabButton;
using core::video::IObjectItem;
using core::video::layer::IToolSelection;

struct DrawTool
{
    DrawToolsId id;
    char const* text;
    char const* icon;
};

constexpr DrawTool drawTools[] = {
    {DrawToolPencil, QT_TRANSLATE_NOOP("DrawTools", "Pencil"), "main_tools/draw_pencil"},
    {DrawToolArrow, QT_TRANSLATE_NOOP("DrawTools", "Arrow"), "main_tools/draw_arrow"},
    {DrawToolRectangle, QT_TRANSLATE_NOOP("DrawTools", "Rectangle"), "main_tools/draw_rectangle"},
    {DrawToolEllipse, QT_TRANSLATE_NOOP("DrawTools", "Ellipse"), "main_tools/draw_ellipse"},
    {DrawToolBlur, QT_TRANSLATE_NOOP("DrawTools", "Blur"), "main_tools/draw_blur"},
};

DrawTool const* drawToolOf(int id)
{
    for (DrawTool const& tool : drawTools) {
        if (tool.id == id)
            return &tool;
    }
    return nullptr;
}

// A tool tab. Its selected look is an accent fill, and the icons' own selected look is drawn in the accent colour,
// which would vanish on it; so the tab keeps the icon of its resting look, as the draw tab's icon does.
class ToolTab : public TabButton
{
public:
    using TabButton::TabButton;

    void selectStatusChanged(bool selected) override
    {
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
        if (common::SvgIcon* const icon = getIcon())
            icon->transToState(common::State(0, state.visualState()));
    }
};

int registerDrawToolsId()
{
    static int const type = qRegisterMetaType<DrawToolsId>("DrawToolsId");
    return type;
}

} // namespace

class TopBar::Impl : public WidgetImplBase
{
public:
    Impl(TopBar* owner, core::facade::Facades* core);
    ~Impl() override;

    void retranslateUI() override;
    void updateTheme() override;

    void activateToolButton(ToolBarButtonId id);
    ToolBarButtonId activatedToolButton() const;

    TopBar* const owner;
    core::facade::Facades* const core;
    int previewBoxId = -1;
    QMetaObject::Connection objectsConnection;
    // The layers facade's ID of the selected layer whose virtual background the mark shows; 0 for none.
    int backgroundLayer = 0;
    QSharedPointer<core::video::text::IText> text;
    QSharedPointer<core::video::paint::IPaint> paint;
    QSharedPointer<core::video::time::Time> time;
    std::shared_ptr<core::video::lower_third::ILowerThirdModel> titleModel;

    TabBar* tabBar = nullptr;
    std::map<int, int> tabIndex;
    TabButton* mainMenuTab = nullptr;
    TabButton* cursorTab = nullptr;
    TabButton* textTab = nullptr;
    TabButton* effectsTab = nullptr;
    TabButton* timeTab = nullptr;
    TabButton* titlesTab = nullptr;
    TabButton* virtualBackgroundTab = nullptr;
    ComboTabButtonIcon* drawButton = nullptr;
    DrawToolsId currentDrawTool = DrawToolPencil;
    controls::tabs::ComboTabButtonText* qualityItem = nullptr;
    // The readout and menu of the quality item; deleted before the item, which the bar owns.
    std::unique_ptr<QualityItem> quality;
    FullscreenButton* fullscreenButton = nullptr;
    QColor background;

    // What the build and the layout allow, read once: the feature manager does not change while the program runs.
    bool mainMenuOnBar = false;
    bool checkMarksOnBar = false;
    bool virtualBackgroundOnBar = false;
    bool normalBehavior = false;
    bool floatingTools = false;

private:
    void onToolBarButtonActivated(int previous, int current);
    void onSelectedTabClicked();
    void onBoxSelectionChanged();
    void onPreviewBoxChanged();
    void onActiveLayerChanged();
    void updateOnObjectListChange();
    void onVirtualBackgroundEnabledChanged();
    void onTextVisibilityChanged();
    void onDrawVisibleChanged();
    void onTimeChanged();
    void lowerThirdActivated();
    void lowerThirdDeactivated();
    void showDrawToolButtonMenu();
    void onChangeDrawButton();

    void createToolButtons(core::feature::IHiddenFeatures const* hidden);
    TabButton* addToolTab(int id, QString const& name);
    void layOut();
    void activateTool(int id);
    void applyDrawTool();
    void updateVirtualBackgroundCheck();
    void selectToolTab(int id);
    int toolOfTab(int index) const;
    void setCheck(int id, bool checked);
    void watchTime(QSharedPointer<core::video::time::Time> const& next);
    void watchTitles(std::shared_ptr<core::video::lower_third::ILowerThirdModel> const& next);

    core::video::ICore* videoCore() const { return core ? core->videoCore() : nullptr; }
    core::video::box::ICollection* collection() const
    {
        core::video::ICore* const video = videoCore();
        return video ? video->boxCollection() : nullptr;
    }
    core::video::ObjectController* objectController() const
    {
        core::video::box::ICollection* const boxes = collection();
        return boxes ? boxes->objectController() : nullptr;
    }
    IToolSelection* toolSelection() const
    {
        core::video::ICore* const video = videoCore();
        return video ? video->layerToolSelection() : nullptr;
    }
};

TopBar::Impl::Impl(TopBar* owner, core::facade::Facades* core) : owner(owner), core(core)
{
    registerDrawToolsId();
    auto const ui = core::feature::manager()->uiFeatureManager();
    mainMenuOnBar = ui->useMainMenuOnTopBar();
    checkMarksOnBar = ui->useCheckMarksOnTopBarButtons();
    virtualBackgroundOnBar = ui->useVirtualBackgroundOnTopBar();
    normalBehavior = ui->normalTopBarBehavior();
    floatingTools = ui->isFloatingTools();
    Application const* const application = app();
    core::feature::IHiddenFeatures const* const hidden =
        application && application->hiddenFeatures() ? application->hiddenFeatures() : ui->hiddenFeatures();

    owner->setAttribute(Qt::WA_OpaquePaintEvent);
    tabBar = new TabBar(Qt::Horizontal);
    createToolButtons(hidden);
    // Before the signals are connected: the bar starts on the cursor without activating any tool.
    tabBar->selectTab(tabIndex.at(ToolBarButtonCursor), false);
    connect(tabBar, &TabBar::changedTab, this, &Impl::onToolBarButtonActivated);
    connect(tabBar, &TabBar::selectedTabClicked, this, &Impl::onSelectedTabClicked);
    // A virtual background changed: the mark is read again for the layer selected now.
    if (core)
        connect(&core->effects(), &core::facade::Effects::virtualBackgroundChanged, this,
                &Impl::updateVirtualBackgroundCheck);

    // The transform, zoom and colour-adjustment buttons and their shared balloon are laid here once their editors
    // exist.

    fullscreenButton = new FullscreenButton(nullptr);
    qualityItem = new controls::tabs::ComboTabButtonText(Qt::LeftEdge);
    quality = std::make_unique<QualityItem>(qualityItem, videoCore());
    layOut();
    updateTheme();
    retranslateUI();

    if (core::video::ObjectController* const controller = objectController())
        connect(controller, &core::video::ObjectController::selectionChanged, this, &Impl::onBoxSelectionChanged,
                Qt::QueuedConnection);
    if (core::video::box::ICollection* const boxes = collection())
        connect(boxes, &core::video::box::ICollection::previewBoxChanged, this, &Impl::onPreviewBoxChanged,
                Qt::QueuedConnection);
    onPreviewBoxChanged();
}

TopBar::Impl::~Impl()
{
    disconnect(objectsConnection);
    quality.reset();
}

TabButton* TopBar::Impl::addToolTab(int id, QString const& name)
{
    auto* const button = new ToolTab(QStringLiteral("main_tools/") + name, Qt::BottomEdge);
    button->setFixedSize(DPIX(46), DPIY(46));
    tabIndex[id] = tabBar->addTab(button, TabAlign::TopLeft);
    return button;
}

void TopBar::Impl::createToolButtons(core::feature::IHiddenFeatures const* hidden)
{
    if (mainMenuOnBar)
        mainMenuTab = addToolTab(ToolBarButtonMainMenu, QStringLiteral("menu"));
    cursorTab = addToolTab(ToolBarButtonCursor, QStringLiteral("cursor"));

    drawButton = new ComboTabButtonIcon(QStringLiteral("main_tools/draw_pencil"), true, Qt::BottomEdge);
    drawButton->setFixedSize(DPIX(56), DPIY(46));
    connect(drawButton, &ComboTabButtonIcon::showContextContent, this, &Impl::showDrawToolButtonMenu);
    tabIndex[ToolBarButtonDraw] = tabBar->addTab(drawButton, TabAlign::TopLeft);
    currentDrawTool = DrawToolPencil;

    if (!hidden || !hidden->hideEffectPanel())
        effectsTab = addToolTab(ToolBarButtonEffects, QStringLiteral("effects"));
    textTab = addToolTab(ToolBarButtonText, QStringLiteral("text"));
    if (!hidden || !hidden->hideClockPanel())
        timeTab = addToolTab(ToolBarButtonTime, QStringLiteral("timer"));
    if (!hidden || !hidden->hideLowerThirdPanel())
        titlesTab = addToolTab(ToolBarButtonTitles, QStringLiteral("thirds"));
    if (virtualBackgroundOnBar)
        virtualBackgroundTab = addToolTab(ToolBarButtonVirtualBackground, QStringLiteral("virtual_background"));
}

void TopBar::Impl::layOut()
{
    auto* const outer = new QHBoxLayout(owner);
    auto* const left = new QHBoxLayout();
    auto* const right = new QHBoxLayout();
    for (QBoxLayout* const box :
         {static_cast<QBoxLayout*>(outer), static_cast<QBoxLayout*>(left), static_cast<QBoxLayout*>(right)}) {
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    left->addWidget(tabBar);
    left->addSpacing(DPIX(8));
    qualityItem->setMinimumSize(DPIX(66), DPIY(46));
    right->addWidget(qualityItem, 0, Qt::AlignVCenter);
    right->addWidget(fullscreenButton);
    outer->addLayout(left);
    outer->addStretch(1);
    outer->addLayout(right);
}

int TopBar::Impl::toolOfTab(int index) const
{
    for (auto const& [tool, tab] : tabIndex) {
        if (tab == index)
            return tool;
    }
    return ToolBarButtonNone;
}

void TopBar::Impl::selectToolTab(int id)
{
    auto const found = tabIndex.find(id);
    if (found != tabIndex.end())
        tabBar->selectTab(found->second, false);
}

void TopBar::Impl::setCheck(int id, bool checked)
{
    auto const found = tabIndex.find(id);
    if (found != tabIndex.end())
        tabBar->setTabCheck(found->second, checked);
}

void TopBar::Impl::onToolBarButtonActivated(int previous, int current)
{
    if (current < 0) {
        activateTool(ToolBarButtonNone);
        return;
    }
    int const id = toolOfTab(current);
    if (id == ToolBarButtonNone)
        return;
    if (id == ToolBarButtonMainMenu) {
        if (main::MainMenuController* const menu = app() ? app()->mainMenu() : nullptr) {
            int const shadowTop = DPIY(controls::menu::Menu::shadowMargins().top());
            QPoint const origin = mainMenuTab->mapToGlobal(QPoint(0, mainMenuTab->height() - shadowTop));
            menu->execWithOrigin(origin, mainMenuTab->width() / 2);
        }
        // The main-menu tab only stands for the open menu; the tool chosen before stays, and is not run again.
        tabBar->selectTab(previous, true);
        return;
    }
    activateTool(id);
}

void TopBar::Impl::activateTool(int id)
{
    core::video::box::ICollection* const boxes = collection();
    if (!boxes)
        return;
    if (core::video::paint::PaintToolSettings* const tools = boxes->paintTools())
        tools->disable();
    core::video::ObjectController* const controller = boxes->objectController();
    switch (id) {
    case ToolBarButtonNone:
    case ToolBarButtonCursor:
        if (normalBehavior && toolSelection())
            toolSelection()->selectTool(IToolSelection::LayerSettings);
        break;
    case ToolBarButtonDraw:
        if (controller)
            controller->createObject(IObjectItem::Type::Draw);
        break;
    case ToolBarButtonText:
        if (controller)
            controller->createObject(IObjectItem::Type::Text);
        break;
    case ToolBarButtonEffects:
        if (controller)
            controller->createObject(IObjectItem::Type::EffectStack);
        break;
    case ToolBarButtonTime:
        if (controller)
            controller->createObject(IObjectItem::Type::Time);
        break;
    case ToolBarButtonTitles:
        if (controller)
            controller->createObject(IObjectItem::Type::Title);
        break;
    case ToolBarButtonVirtualBackground:
        if (toolSelection())
            toolSelection()->selectTool(IToolSelection::BackgroundTool);
        break;
    default:
        break;
    }
}

void TopBar::Impl::applyDrawTool()
{
    core::video::box::ICollection* const boxes = collection();
    core::video::paint::PaintToolSettings* const tools = boxes ? boxes->paintTools() : nullptr;
    if (!tools)
        return;
    using core::video::ShapeType;
    using core::video::paint::PaintToolType;
    switch (currentDrawTool) {
    case DrawToolPencil:
        tools->setTool(PaintToolType::PenTool);
        break;
    case DrawToolArrow:
        tools->setShape(ShapeType::Arrow);
        tools->setTool(PaintToolType::ShapeTool);
        break;
    case DrawToolRectangle:
        tools->setShape(ShapeType::Rectangle);
        tools->setTool(PaintToolType::ShapeTool);
        break;
    case DrawToolEllipse:
        tools->setShape(ShapeType::Ellipse);
        tools->setTool(PaintToolType::ShapeTool);
        break;
    case DrawToolBlur:
        // The blur of the scene being edited: refused while none is, as the drawing tools still go off.
        if (core)
            core->effects().setBlurEditing(previewBoxId, true);
        tools->disable();
        if (core)
            core->effects().setBlurVisible(previewBoxId, true);
        break;
    }
}

void TopBar::Impl::activateToolButton(ToolBarButtonId id)
{
    if (id == ToolBarButtonNone) {
        tabBar->selectTab(-1, false);
        return;
    }
    if (tabIndex.find(id) == tabIndex.end())
        return;
    selectToolTab(id);
    if (id == ToolBarButtonDraw)
        applyDrawTool();
}

ToolBarButtonId TopBar::Impl::activatedToolButton() const
{
    int const selected = tabBar->selectedTab();
    if (selected < 0)
        return ToolBarButtonNone;
    return static_cast<ToolBarButtonId>(toolOfTab(selected));
}

void TopBar::Impl::onBoxSelectionChanged()
{
    core::video::ObjectController* const controller = objectController();
    if (!controller)
        return;
    if (QSharedPointer<IObjectItem> const object = controller->selectedObject()) {
        if (object->type() == IObjectItem::Type::Draw)
            activateToolButton(ToolBarButtonDraw);
        else if (!normalBehavior)
            selectToolTab(ToolBarButtonCursor);
        return;
    }
    IToolSelection const* const selection = toolSelection();
    if (selection && selection->selectedTool() == IToolSelection::BackgroundTool) {
        selectToolTab(ToolBarButtonVirtualBackground);
        return;
    }
    if (mainMenuTab && tabBar->selectedTab() != tabIndex.at(ToolBarButtonMainMenu))
        selectToolTab(ToolBarButtonCursor);
}

void TopBar::Impl::onSelectedTabClicked()
{
    if (floatingTools)
        selectToolTab(ToolBarButtonCursor);
}

void TopBar::Impl::onPreviewBoxChanged()
{
    core::video::box::ICollection* const boxes = collection();
    if (!boxes)
        return;
    if (core::video::box::IBox* const old = boxes->boxByID(previewBoxId))
        disconnect(old, nullptr, this, nullptr);
    previewBoxId = -1;
    if (core::video::ObjectController* const controller = objectController())
        connect(controller, &core::video::ObjectController::selectionChanged, this, &Impl::onActiveLayerChanged,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));

    core::video::box::IBox* const box = boxes->boxByID(boxes->previewBoxID());
    if (!box) {
        // No scene is open for editing: nothing is bound, and no mark stands for a scene the bar no longer shows.
        disconnect(objectsConnection);
        updateOnObjectListChange();
        onActiveLayerChanged();
        return;
    }
    previewBoxId = box->id();
    onActiveLayerChanged();
    if (checkMarksOnBar) {
        disconnect(objectsConnection);
        objectsConnection = connect(box, &core::video::box::IBox::objectsChanged, this, &Impl::updateOnObjectListChange,
                                    Qt::QueuedConnection);
        updateOnObjectListChange();
    }
}

void TopBar::Impl::onActiveLayerChanged()
{
    if (!normalBehavior && virtualBackgroundTab) {
        core::video::ObjectController const* const controller = objectController();
        if (controller && (controller->selectedAudioSource() || controller->selectedObject())) {
            virtualBackgroundTab->hide();
        } else {
            virtualBackgroundTab->show();
            tabBar->selectTab(-1, false);
        }
    }
    updateVirtualBackgroundCheck();
}

void TopBar::Impl::updateVirtualBackgroundCheck()
{
    core::video::ObjectController const* const controller = objectController();
    if (!controller)
        return;
    core::video::box::IBox* const selectedBox = controller->selectedBox();
    if (selectedBox && selectedBox->isGlobalBox())
        return;
    backgroundLayer = 0;
    // The selected layer counts only while it is in the selected scene.
    int const layerId = core && selectedBox ? core->layers().selectedLayer() : 0;
    if (layerId != 0) {
        std::optional<core::facade::LayerInfo> const layer = core->layers().layer(layerId);
        if (layer && layer->sceneId == selectedBox->id())
            backgroundLayer = layerId;
    }
    onVirtualBackgroundEnabledChanged();
}

void TopBar::Impl::onVirtualBackgroundEnabledChanged()
{
    setCheck(ToolBarButtonVirtualBackground, core && core->effects().virtualBackground(backgroundLayer).enabled);
}

void TopBar::Impl::updateOnObjectListChange()
{
    QSharedPointer<core::video::text::IText> foundText;
    QSharedPointer<core::video::paint::IPaint> foundPaint;
    QSharedPointer<core::video::time::Time> foundTime;
    std::shared_ptr<core::video::lower_third::ILowerThirdModel> foundTitles;
    core::video::box::ICollection* const boxes = collection();
    if (core::video::box::IBox* const box = boxes ? boxes->boxByID(previewBoxId) : nullptr) {
        // The last object of a kind wins, as it is the one drawn on top.
        for (QSharedPointer<IObjectItem> const& item : box->objects()) {
            if (!item)
                continue;
            switch (item->type()) {
            case IObjectItem::Type::Text:
                if (auto const* textItem = qobject_cast<core::video::TextObjectItem const*>(item.data()))
                    foundText = textItem->textInterface();
                break;
            case IObjectItem::Type::Draw:
                if (auto const* drawItem = qobject_cast<core::video::DrawObjectItem const*>(item.data()))
                    foundPaint = drawItem->paintInterface();
                break;
            case IObjectItem::Type::Time:
                if (auto const* timeItem = qobject_cast<core::video::TimeObjectItem const*>(item.data()))
                    foundTime = timeItem->timeInterface();
                break;
            case IObjectItem::Type::Title:
                if (auto* titleItem = qobject_cast<core::video::LowerThirdObjectItem*>(item.data()))
                    foundTitles = titleItem->lowerThirdModel();
                break;
            default:
                break;
            }
        }
    }

    if (foundText != text) {
        if (text)
            disconnect(text.data(), nullptr, this, nullptr);
        text = foundText;
        if (text)
            connect(text.data(), &core::video::text::IText::visibleChanged, this, &Impl::onTextVisibilityChanged,
                    Qt::QueuedConnection);
    }
    if (foundPaint != paint) {
        if (paint)
            disconnect(paint.data(), nullptr, this, nullptr);
        paint = foundPaint;
        if (paint)
            connect(paint.data(), &core::video::paint::IPaint::visibleChanged, this, &Impl::onDrawVisibleChanged,
                    Qt::QueuedConnection);
    }
    if (foundTime != time)
        watchTime(foundTime);
    if (foundTitles != titleModel)
        watchTitles(foundTitles);

    onTimeChanged();
    onTextVisibilityChanged();
    onDrawVisibleChanged();
}

void TopBar::Impl::watchTime(QSharedPointer<core::video::time::Time> const& next)
{
    if (time) {
        for (QObject* const part : {static_cast<QObject*>(time->timer()), static_cast<QObject*>(time->clock()),
                                    static_cast<QObject*>(time->stopwatch())}) {
            if (part)
                disconnect(part, nullptr, this, nullptr);
        }
    }
    time = next;
    if (!time)
        return;
    if (auto* const timer = time->timer()) {
        connect(timer, &core::video::time::ITimer::shown, this, &Impl::onTimeChanged);
        connect(timer, &core::video::time::ITimer::hidden, this, &Impl::onTimeChanged);
    }
    if (auto* const clock = time->clock()) {
        connect(clock, &core::video::time::IClock::shown, this, &Impl::onTimeChanged);
        connect(clock, &core::video::time::IClock::hidden, this, &Impl::onTimeChanged);
    }
    if (auto* const stopwatch = time->stopwatch()) {
        connect(stopwatch, &core::video::time::IStopwatch::shown, this, &Impl::onTimeChanged);
        connect(stopwatch, &core::video::time::IStopwatch::hidden, this, &Impl::onTimeChanged);
    }
}

void TopBar::Impl::watchTitles(std::shared_ptr<core::video::lower_third::ILowerThirdModel> const& next)
{
    if (titleModel)
        disconnect(titleModel.get(), nullptr, this, nullptr);
    titleModel = next;
    bool activated = false;
    if (titleModel) {
        connect(titleModel.get(), &core::video::lower_third::ILowerThirdModel::userLowerThirdActivated, this,
                &Impl::lowerThirdActivated);
        connect(titleModel.get(), &core::video::lower_third::ILowerThirdModel::userLowerThirdDeactivated, this,
                &Impl::lowerThirdDeactivated);
        for (auto const& title : titleModel->getUserCreatedLowerThirds())
            activated = activated || title.enabled;
    }
    setCheck(ToolBarButtonTitles, activated);
}

void TopBar::Impl::onTextVisibilityChanged()
{
    auto const* const shown = dynamic_cast<core::video::text::Text const*>(text.data());
    setCheck(ToolBarButtonText, shown && shown->isVisible());
}

void TopBar::Impl::onDrawVisibleChanged()
{
    setCheck(ToolBarButtonDraw, paint && paint->isVisible());
}

void TopBar::Impl::onTimeChanged()
{
    setCheck(ToolBarButtonTime, time && !time->isDisabled());
}

void TopBar::Impl::lowerThirdActivated()
{
    if (titleModel)
        setCheck(ToolBarButtonTitles, true);
}

void TopBar::Impl::lowerThirdDeactivated()
{
    if (titleModel)
        setCheck(ToolBarButtonTitles, false);
}

void TopBar::Impl::showDrawToolButtonMenu()
{
    controls::menu::Menu menu;
    connect(&menu, &controls::menu::Menu::hidenByMouseClick, drawButton, &ComboTabButtonIcon::contextContentHidden);
    connect(&menu, &controls::menu::Menu::triggered, drawButton, &ComboTabButtonIcon::contextContentHidden);
    for (DrawTool const& tool : drawTools) {
        if (tool.id == DrawToolBlur)
            menu.addSeparator();
        QAction* const action =
            menu.addAction(QString::fromLatin1(tool.icon), QCoreApplication::translate("DrawTools", tool.text));
        action->setData(QVariant::fromValue(tool.id));
        connect(action, &QAction::triggered, this, &Impl::onChangeDrawButton);
    }
    QPoint const origin = owner->mapToGlobal(QPoint(drawButton->x() - DPIX(7), drawButton->y() + drawButton->height()));
    menu.execWithOrigin(origin, drawButton->width() - DPIX(9));
}

void TopBar::Impl::onChangeDrawButton()
{
    auto const* const action = qobject_cast<QAction const*>(sender());
    if (!action)
        return;
    DrawTool const* const tool = drawToolOf(action->data().toInt());
    if (!tool)
        return;
    drawButton->setIconPath(QString::fromLatin1(tool->icon));
    currentDrawTool = tool->id;
    activateToolButton(ToolBarButtonDraw);
}

void TopBar::Impl::updateTheme()
{
    std::shared_ptr<common::theme::Theme> const theme = currentTheme();
    if (!theme)
        return;
    common::ColorTable const controlsTable = theme->controls();
    common::ColorTable table(theme->backgroundMiddle(), controlsTable.hover(0), controlsTable.pressed(0),
                             theme->backgroundDark());
    table.setStateColors(1, theme->accent().normal(0));
    for (TabButton* const tab : tabBar->tabButtons()) {
        tab->setBackgroundColors(table);
        tab->setCheckColor(theme->successColor());
    }
    background = theme->backgroundMiddle();
    drawButton->setBackgroundColors(table);
    qualityItem->setBackgroundColors(table);
    fullscreenButton->setBackgroundColor(table);
    owner->update();
}

void TopBar::Impl::retranslateUI()
{
    struct Tip
    {
        TabButton* tab;
        char const* context;
        char const* text;
    };
    Tip const tips[] = {
        {cursorTab, "Mix", QT_TRANSLATE_NOOP("Mix", "Cursor")},
        {drawButton, "Mix", QT_TRANSLATE_NOOP("Mix", "Draw & Blur")},
        {effectsTab, "Mix", QT_TRANSLATE_NOOP("Mix", "Effects")},
        {textTab, "Mix", QT_TRANSLATE_NOOP("Mix", "Text")},
        {timeTab, "Mix", QT_TRANSLATE_NOOP("Mix", "Time")},
        {titlesTab, "LowerThirdTab", QT_TRANSLATE_NOOP("LowerThirdTab", "Titles")},
        {virtualBackgroundTab, "VirtualBackground", QT_TRANSLATE_NOOP("VirtualBackground", "Virtual Background")},
    };
    for (Tip const& tip : tips) {
        if (tip.tab)
            tip.tab->setOnToolTip(QCoreApplication::translate(tip.context, tip.text));
    }
    // The full-screen button keeps its own tooltip ("Fullscreen").
}

TopBar::TopBar(core::facade::Facades* core) : QWidget(nullptr), d(nullptr)
{
    d = new Impl(this, core);
}

TopBar::~TopBar()
{
    delete d;
}

void TopBar::activateToolButton(ToolBarButtonId id)
{
    d->activateToolButton(id);
}

ToolBarButtonId TopBar::activatedToolButton() const
{
    return d->activatedToolButton();
}

void TopBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), d->background);
}

} // namespace ui::video

#include "moc_top_bar.cpp"
