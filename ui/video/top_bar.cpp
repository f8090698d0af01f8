/*
 * Builds the bar with tool tabs on the left and the popup editors, quality item and full-screen
 * button on the right, and ties it to the scene being edited. The feature manager is asked once
 * which parts exist, so optional tabs and buttons may be null, and tabIndex has entries just for
 * tabs that were made. A tab change runs through onToolBarButtonActivated to activateTool, which
 * makes an overlay object or sets the layer tool; the selection change that follows comes back
 * queued and may move the selected tab. Check marks take another path: IDs of the bound scene's
 * last objects are cached and compared with the facade's reports.
 */
#include "ui/video/top_bar.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "core/facade/scenes.h"
#include "core/facade/settings.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/balloon.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/tabs/combo_tab_button.h"
#include "ui/controls/tabs/tab_bar.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/helpers/crop.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/main/main_menu_controller.h"
#include "ui/video/ballooned/palette.h"
#include "ui/video/ballooned/transform.h"
#include "ui/video/ballooned/zoom.h"
#include "ui/video/fullscreen_button.h"
#include "ui/video/quality_item.h"

#include <QAction>
#include <QBrush>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMargins>
#include <QMetaType>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRect>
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

// Has to stand at global scope, which is why the namespace is closed before it and opened again
// after it. It lets QVariant::fromValue carry the enum in a menu entry.
Q_DECLARE_METATYPE(ui::video::DrawToolsId)

namespace ui::video {

namespace {

using common::types::DPIX;
using common::types::DPIY;
using controls::tabs::ComboTabButtonIcon;
using controls::tabs::TabAlign;
using controls::tabs::TabBar;
using controls::tabs::TabButton;
using core::facade::DrawingTool;
using core::facade::LayerTool;
using core::facade::SelectedKind;

// The text is the untranslated source string. It is translated each time the menu is built, so a
// change of language shows at the next opening.
struct DrawTool
{
    DrawToolsId id;
    char const* text;
    char const* icon;
};

// The order of the rows is the order of the menu, where a separator is put before the blur row.
// The icon is a full path here, since onChangeDrawButton hands it to the button unchanged.
constexpr DrawTool drawTools[] = {
    {DrawToolPencil, QT_TRANSLATE_NOOP("DrawTools", "Pencil"), "main_tools/draw_pencil"},
    {DrawToolArrow, QT_TRANSLATE_NOOP("DrawTools", "Arrow"), "main_tools/draw_arrow"},
    {DrawToolRectangle, QT_TRANSLATE_NOOP("DrawTools", "Rectangle"), "main_tools/draw_rectangle"},
    {DrawToolEllipse, QT_TRANSLATE_NOOP("DrawTools", "Ellipse"), "main_tools/draw_ellipse"},
    {DrawToolBlur, QT_TRANSLATE_NOOP("DrawTools", "Blur"), "main_tools/draw_blur"},
};

// The result points into the constant table, so nobody frees it. An ID of 2 gives the Rectangle
// row; an ID without a row gives null, which callers must test.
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
        // The base class runs first in both overrides; the other way round, its own choice of icon
        // look would replace the resting one.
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
    // Keeps the visual state and forces the group to 0, so a selected tab's icon reacts to the
    // pointer just as an unselected one does.
    void keepRestingIcon(common::State const& state)
    {
        if (common::SvgIcon* const icon = getIcon())
            icon->transToState(common::State(0, state.visualState()));
    }
};

int registerDrawToolsId()
{
    // The static local makes the registration run once, however many bars are created.
    static int const type = qRegisterMetaType<DrawToolsId>("DrawToolsId");
    return type;
}

} // namespace

class TopBar::Impl : public WidgetImplBase
{
public:
    Impl(TopBar* owner, core::facade::Facades* core, Services const& services);
    ~Impl() override;

    void retranslateUI() override;
    void updateTheme() override;

    void activateToolButton(ToolBarButtonId id);
    ToolBarButtonId activatedToolButton() const;

    TopBar* const owner;
    core::facade::Facades* const core;
    // A copy, so the caller's struct may go after construction. The application it points to is
    // still used later, when the main menu opens.
    Services const services;
    // The scene being edited, which the tools act on and the marks are bound to; -1 for none.
    int previewBoxId = -1;
    // The layers facade's ID of the selected layer whose virtual background the mark shows; 0 for none.
    int backgroundLayer = 0;
    // The objects facade's IDs of the bound scene's last text, drawing, time and lower third, whose marks the tabs
    // show; 0 for none.
    int text = 0;
    int paint = 0;
    int time = 0;
    int titles = 0;

    TabBar* tabBar = nullptr;
    // From ToolBarButtonId to the tab bar's own index. A tool that is hidden or not allowed has no
    // entry, so look up with find, or test the tab pointer before using at().
    std::map<int, int> tabIndex;
    TabButton* mainMenuTab = nullptr;
    TabButton* cursorTab = nullptr;
    TabButton* textTab = nullptr;
    TabButton* effectsTab = nullptr;
    TabButton* timeTab = nullptr;
    TabButton* titlesTab = nullptr;
    TabButton* virtualBackgroundTab = nullptr;
    ComboTabButtonIcon* drawButton = nullptr;
    // Kept while other tabs are in use, so coming back to the draw tab through activateToolButton
    // applies the tool picked last.
    DrawToolsId currentDrawTool = DrawToolPencil;
    controls::tabs::ComboTabButtonText* qualityItem = nullptr;
    // The readout and menu of the quality item; deleted before the item, which the bar owns.
    std::unique_ptr<QualityItem> quality;
    FullscreenButton* fullscreenButton = nullptr;
    // Set by updateTheme and read by paintEvent, which fills the bar with it.
    QColor background;

    // The balloon the transform, zoom and colour-adjustment editors show in, one at a time; with their buttons, null
    // when the layout has no popup tools. Each editor is made when its button is first clicked and let go when the
    // balloon hides, so that the next click makes a fresh one.
    std::unique_ptr<controls::Balloon> balloon;
    ComboTabButtonIcon* transformButton = nullptr;
    ComboTabButtonIcon* zoomButton = nullptr;
    ComboTabButtonIcon* paletteButton = nullptr;
    // These guarded pointers turn null by themselves when an editor is deleted elsewhere; the show
    // methods take null as "make a new one".
    QPointer<QWidget> transformContent;
    QPointer<QWidget> zoomContent;
    QPointer<QWidget> paletteContent;
    // The palette button stays on the bar even when this is set; only its popup is held back.
    bool colorAdjustmentHidden = false;

    // What the build and the layout allow, read once: the feature manager does not change while the program runs.
    bool mainMenuOnBar = false;
    // False leaves the object marks unconnected; the virtual-background mark is kept up to date
    // either way.
    bool checkMarksOnBar = false;
    bool virtualBackgroundOnBar = false;
    // When true, the cursor tab and an empty selection put the layer tool back to Settings. When
    // false, selecting an overlay other than a drawing moves the bar to the cursor, and the
    // virtual-background tab hides while an object or sound is selected.
    bool normalBehavior = false;
    // When true, a second click on the selected tab goes back to the cursor.
    bool floatingTools = false;

private:
    void onToolBarButtonActivated(int previous, int current);
    void onSelectedTabClicked();
    void onBoxSelectionChanged();
    void onPreviewBoxChanged();
    void onActiveLayerChanged();
    void updateOnObjectListChange();
    void onVirtualBackgroundEnabledChanged();
    void onSceneObjectsChanged(int sceneId);
    void onObjectOnChanged(int objectId, bool on);
    void showDrawToolButtonMenu();
    void onChangeDrawButton();
    void showTransformPopup();
    void showZoomPopup();
    void showPalettePopup();
    void onPopupBalloonHidden();
    void onCropDialogInvoked();

    void createPopupTools();
    ComboTabButtonIcon* addPopupButton(QString const& icon, void (Impl::*show)());
    void showPopup(QWidget* content, ComboTabButtonIcon* button);
    void createToolButtons(core::feature::IHiddenFeatures const* hidden);
    TabButton* addToolTab(int id, QString const& name);
    void layOut();
    void activateTool(int id);
    void applyDrawTool();
    void updateVirtualBackgroundCheck();
    void selectToolTab(int id);
    int toolOfTab(int index) const;
    void setCheck(int id, bool checked);
    void setObjectCheck(int id, int objectId);
};

TopBar::Impl::Impl(TopBar* owner, core::facade::Facades* core, Services const& services)
    : owner(owner), core(core), services(services)
{
    registerDrawToolsId();
    auto const ui = core::feature::manager()->uiFeatureManager();
    mainMenuOnBar = ui->useMainMenuOnTopBar();
    checkMarksOnBar = ui->useCheckMarksOnTopBarButtons();
    virtualBackgroundOnBar = ui->useVirtualBackgroundOnTopBar();
    normalBehavior = ui->normalTopBarBehavior();
    floatingTools = ui->isFloatingTools();
    // A set supplied by the caller wins over the feature manager's. Both may be null, which hides
    // nothing.
    core::feature::IHiddenFeatures const* const hidden =
        services.hiddenFeatures ? services.hiddenFeatures : ui->hiddenFeatures();

    // Tells Qt not to clear the background first, so paintEvent must fill every pixel it is asked
    // for.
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

    colorAdjustmentHidden = hidden && hidden->hideColorAdjustment();
    if (ui->usePopupToolsOnTopBar())
        createPopupTools();

    // Made without a parent, like the tab bar and the quality item; adding them to the layouts in
    // layOut gives them to the bar.
    fullscreenButton = new FullscreenButton(services.application, nullptr);
    qualityItem = new controls::tabs::ComboTabButtonText(Qt::LeftEdge);
    quality = std::make_unique<QualityItem>(qualityItem, core ? &core->settings() : nullptr, services.application);
    // The order matters: updateTheme uses the tab bar, the draw button, the quality item and the
    // full-screen button without null tests, so they must exist by now.
    layOut();
    updateTheme();
    retranslateUI();

    // Queued, as the tab click that makes an object is still being handled when the selection follows it; the
    // slots read the selection as it is when they run.
    if (core) {
        core::facade::Objects* const objects = &core->objects();
        // Both slots for this signal are queued to the same object and run in the order connected:
        // the tab is chosen first, then the virtual-background tab is shown or hidden.
        connect(objects, &core::facade::Objects::selectionChanged, this, &Impl::onBoxSelectionChanged,
                Qt::QueuedConnection);
        connect(objects, &core::facade::Objects::selectionChanged, this, &Impl::onActiveLayerChanged,
                Qt::QueuedConnection);
        connect(&core->scenes(), &core::facade::Scenes::previewChanged, this, &Impl::onPreviewBoxChanged,
                Qt::QueuedConnection);
        if (checkMarksOnBar) {
            connect(objects, &core::facade::Objects::sceneObjectsChanged, this, &Impl::onSceneObjectsChanged,
                    Qt::QueuedConnection);
            // The new state comes with the signal, so the slot uses it directly and does not ask
            // the facade again.
            connect(objects, &core::facade::Objects::objectOnChanged, this, &Impl::onObjectOnChanged);
        }
    }
    // Called by hand for the first binding, since a scene opened before the connections were made
    // sends no signal for this bar.
    onPreviewBoxChanged();
}

TopBar::Impl::~Impl()
{
    quality.reset();
    // The balloon hands its content back without a parent when it goes; the editors are this bar's.
    if (balloon) {
        // Cut before the reset: a hide reported while the balloon goes would otherwise run
        // onPopupBalloonHidden in the middle of this teardown.
        disconnect(balloon.get(), nullptr, this, nullptr);
        balloon.reset();
    }
    // An editor that was not opened, or was already let go, is null here, and deleting null does
    // nothing.
    delete transformContent.data();
    delete zoomContent.data();
    delete paletteContent.data();
}

// The member pointer picks the popup, so the three buttons share this set-up and differ by icon
// and slot.
ComboTabButtonIcon* TopBar::Impl::addPopupButton(QString const& icon, void (Impl::*show)())
{
    // Any click on the button asks for its balloon.
    auto* const button = new ComboTabButtonIcon(icon, false, Qt::BottomEdge);
    button->setFixedSize(DPIX(56), DPIY(46));
    connect(button, &ComboTabButtonIcon::showContextContent, this, show);
    return button;
}

void TopBar::Impl::createPopupTools()
{
    transformButton = addPopupButton(QStringLiteral("main_tools/transform"), &Impl::showTransformPopup);
    zoomButton = addPopupButton(QStringLiteral("main_tools/zoom"), &Impl::showZoomPopup);
    paletteButton = addPopupButton(QStringLiteral("main_tools/palette"), &Impl::showPalettePopup);
    // The balloon gets no parent here, so the unique_ptr is its owner and the destructor has to
    // end it.
    balloon = std::make_unique<controls::Balloon>(false);
    connect(balloon.get(), &controls::Balloon::hided, this, &Impl::onPopupBalloonHidden);
}

void TopBar::Impl::showTransformPopup()
{
    if (!transformContent) {
        auto* const transform = new ballooned::Transform(core);
        // Connected once for each editor. A new editor is made after each hide, and the old
        // connection goes with the old editor.
        connect(transform, &ballooned::Transform::cropDialogInvoked, this, &Impl::onCropDialogInvoked);
        transformContent = transform;
    }
    showPopup(transformContent, transformButton);
}

void TopBar::Impl::showZoomPopup()
{
    if (!zoomContent)
        zoomContent = new ballooned::Zoom(core);
    showPopup(zoomContent, zoomButton);
}

void TopBar::Impl::showPalettePopup()
{
    if (colorAdjustmentHidden) {
        // Nothing opens: the button returns to rest at once instead of keeping its open look.
        emit paletteButton->contextContentHidden();
        return;
    }
    if (!paletteContent)
        paletteContent = new ballooned::Palette(core);
    showPopup(paletteContent, paletteButton);
}

// One balloon serves the three editors: the content is swapped in first, then the balloon is shown
// at the button that asked. The caller must pass an editor that exists.
void TopBar::Impl::showPopup(QWidget* content, ComboTabButtonIcon* button)
{
    balloon->setContentWidget(content);
    // The right-hand 30 points of the button, less 2 at the bottom: the balloon points at the drop-down arrow.
    QRect const anchor(QPoint(button->width() - DPIX(2 * 15), 0),
                       QPoint(button->width() - 1, button->height() - 1 - DPIY(2)));
    // At a scale of 1, a 56 by 46 button gives an anchor from (26, 0) to (55, 43). QRect counts
    // both corner points as inside, hence the 1 taken off the width and the height.
    balloon->show(button, Qt::BottomEdge, anchor, false);
}

// Finds out which editor was showing by comparing the balloon's content with the three pointers,
// then returns that button to rest and lets the editor go. With no content in the balloon, nothing
// matches and nothing changes.
void TopBar::Impl::onPopupBalloonHidden()
{
    QWidget* const shown = balloon->contentWidget();
    struct Popup
    {
        // A reference, so that setting it to null below clears the member itself and not a copy.
        QPointer<QWidget>& content;
        ComboTabButtonIcon* button;
    };
    for (Popup popup : {Popup{transformContent, transformButton}, Popup{zoomContent, zoomButton},
                        Popup{paletteContent, paletteButton}}) {
        if (!shown || popup.content.data() != shown)
            continue;
        emit popup.button->contextContentHidden();
        // Taken out of the balloon before it is let go, so the balloon does not keep a widget that
        // is about to be deleted.
        balloon->setContentWidget(nullptr);
        // Later: the balloon may hide while the editor is still delivering one of its own signals.
        popup.content->deleteLater();
        // Cleared by hand, because the editor lives on until the event loop deletes it; a click
        // before then must already make a new one.
        popup.content = nullptr;
        return;
    }
}

void TopBar::Impl::onCropDialogInvoked()
{
    // Hiding runs onPopupBalloonHidden while the transform editor is still sending this very
    // signal, which is the case deleteLater there provides for.
    balloon->hide();
    if (core)
        ui::crop::showCropDialog(core, core->layers().selectedLayer());
}

TabButton* TopBar::Impl::addToolTab(int id, QString const& name)
{
    auto* const button = new ToolTab(QStringLiteral("main_tools/") + name, Qt::BottomEdge);
    button->setFixedSize(DPIX(46), DPIY(46));
    // The index is recorded as the tab is added; selection, marks and the way back from index to
    // tool all depend on this entry.
    tabIndex[id] = tabBar->addTab(button, TabAlign::TopLeft);
    return button;
}

// Makes the tabs in the order they are added to the bar. A tool that is left out keeps a null
// pointer and gets no entry in tabIndex, which the rest of the class reads as "not on this bar".
void TopBar::Impl::createToolButtons(core::feature::IHiddenFeatures const* hidden)
{
    if (mainMenuOnBar)
        mainMenuTab = addToolTab(ToolBarButtonMainMenu, QStringLiteral("menu"));
    cursorTab = addToolTab(ToolBarButtonCursor, QStringLiteral("cursor"));

    // Not a ToolTab, since it also has a drop-down part. Its icon changes with the chosen drawing
    // tool and starts as the pencil, in step with currentDrawTool.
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
    // The three buttons are null when the layout has no popup tools; the quality item then comes
    // first on the right.
    for (ComboTabButtonIcon* const button : {transformButton, zoomButton, paletteButton}) {
        if (button)
            right->addWidget(button, 0, Qt::AlignVCenter);
    }
    qualityItem->setMinimumSize(DPIX(66), DPIY(46));
    right->addWidget(qualityItem, 0, Qt::AlignVCenter);
    right->addWidget(fullscreenButton);
    outer->addLayout(left);
    // The stretch takes up the spare width, which keeps the two groups at opposite ends.
    outer->addStretch(1);
    outer->addLayout(right);
}

// Searches the map backwards, which is cheap for so few tabs. An index that belongs to no tool, -1
// included, gives ToolBarButtonNone.
int TopBar::Impl::toolOfTab(int index) const
{
    for (auto const& [tool, tab] : tabIndex) {
        if (tab == index)
            return tool;
    }
    return ToolBarButtonNone;
}

// Asking for a tool without a tab leaves the selection as it is, so callers need not know which
// tabs were made.
void TopBar::Impl::selectToolTab(int id)
{
    auto const found = tabIndex.find(id);
    if (found != tabIndex.end())
        tabBar->selectTab(found->second, false);
}

// As with selectToolTab, a mark for a tool that is not on this bar is dropped without effect.
void TopBar::Impl::setCheck(int id, bool checked)
{
    auto const found = tabIndex.find(id);
    if (found != tabIndex.end())
        tabBar->setTabCheck(found->second, checked);
}

void TopBar::Impl::onToolBarButtonActivated(int previous, int current)
{
    // No tab is selected any more, so the tool in use ends just as it does for None.
    if (current < 0) {
        activateTool(ToolBarButtonNone);
        return;
    }
    int const id = toolOfTab(current);
    if (id == ToolBarButtonNone)
        return;
    if (id == ToolBarButtonMainMenu) {
        if (main::MainMenuController* const menu = services.application ? services.application->mainMenu() : nullptr) {
            // The menu's margins include its shadow. The origin is raised by the top one so that
            // the visible edge, not the shadow, meets the tab: with a margin of 10 under a tab 46
            // high, y is 36.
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

// Turns a chosen tab into an engine action. The overlay tools make a new object, while the cursor
// and the virtual background just set the layer tool. The main menu has no case of its own and
// falls to the default.
void TopBar::Impl::activateTool(int id)
{
    if (!core)
        return;
    core::facade::Objects& objects = core->objects();
    // Done before the switch, so a pen or shape left on from the draw tab does not go on drawing
    // under the next tool.
    objects.setDrawingTool(DrawingTool::Off);
    switch (id) {
    case ToolBarButtonNone:
    case ToolBarButtonCursor:
        if (normalBehavior)
            objects.setLayerTool(LayerTool::Settings);
        break;
    case ToolBarButtonDraw:
        objects.createObject(SelectedKind::Drawing);
        break;
    case ToolBarButtonText:
        objects.createObject(SelectedKind::Text);
        break;
    case ToolBarButtonEffects:
        objects.createObject(SelectedKind::Effects);
        break;
    case ToolBarButtonTime:
        objects.createObject(SelectedKind::Time);
        break;
    case ToolBarButtonTitles:
        objects.createObject(SelectedKind::LowerThird);
        break;
    case ToolBarButtonVirtualBackground:
        objects.setLayerTool(LayerTool::VirtualBackground);
        break;
    default:
        break;
    }
}

// Puts the remembered drawing tool into the engine. Four of the tools map straight to a
// DrawingTool; blur belongs to the scene's effects instead, so it turns drawing off and switches
// on blur editing and visibility.
void TopBar::Impl::applyDrawTool()
{
    if (!core)
        return;
    core::facade::Objects& objects = core->objects();
    switch (currentDrawTool) {
    case DrawToolPencil:
        objects.setDrawingTool(DrawingTool::Pen);
        break;
    case DrawToolArrow:
        objects.setDrawingTool(DrawingTool::Arrow);
        break;
    case DrawToolRectangle:
        objects.setDrawingTool(DrawingTool::Rectangle);
        break;
    case DrawToolEllipse:
        objects.setDrawingTool(DrawingTool::Ellipse);
        break;
    case DrawToolBlur:
        // The blur of the scene being edited: refused while none is, as the drawing tools still go off.
        core->effects().setBlurEditing(previewBoxId, true);
        objects.setDrawingTool(DrawingTool::Off);
        core->effects().setBlurVisible(previewBoxId, true);
        break;
    }
}

void TopBar::Impl::activateToolButton(ToolBarButtonId id)
{
    if (id == ToolBarButtonNone) {
        // None has no entry in tabIndex, so it is handled before the lookup; -1 clears the
        // selection.
        tabBar->selectTab(-1, false);
        return;
    }
    if (tabIndex.find(id) == tabIndex.end())
        return;
    selectToolTab(id);
    // Applied after the tab is selected, because activateTool, which runs on a tab change, turns
    // drawing off; in the other order the chosen tool would be lost.
    if (id == ToolBarButtonDraw)
        applyDrawTool();
}

ToolBarButtonId TopBar::Impl::activatedToolButton() const
{
    int const selected = tabBar->selectedTab();
    if (selected < 0)
        return ToolBarButtonNone;
    // toolOfTab answers with ids stored from ToolBarButtonId values, or with None, so the cast
    // stays within the enum.
    return static_cast<ToolBarButtonId>(toolOfTab(selected));
}

namespace {

// Whether an overlay object or a sound source is selected over the layer.
bool objectOrSoundSelected(core::facade::Selection const& selection)
{
    // The three sound kinds count as a selection by their kind alone, whatever the object ID; for
    // other kinds a non-zero ID decides.
    switch (selection.kind) {
    case SelectedKind::Microphone:
    case SelectedKind::AudioPlayer:
    case SelectedKind::OtherSound:
        return true;
    default:
        return selection.objectId != 0;
    }
}

} // namespace

// Moves the selected tab after the selection. An object is looked at first, then the layer tool,
// then the fallback to the cursor, and the first that applies ends the method. With normalBehavior
// on, an object other than a drawing leaves the tab alone.
void TopBar::Impl::onBoxSelectionChanged()
{
    if (!core)
        return;
    core::facade::Selection const selection = core->objects().selection();
    if (selection.objectId != 0) {
        if (selection.kind == SelectedKind::Drawing)
            activateToolButton(ToolBarButtonDraw);
        else if (!normalBehavior)
            selectToolTab(ToolBarButtonCursor);
        return;
    }
    if (core->objects().layerTool() == LayerTool::VirtualBackground) {
        selectToolTab(ToolBarButtonVirtualBackground);
        return;
    }
    // Testing mainMenuTab first makes at() valid, since that tab and its entry are made together.
    // Without a main-menu tab the selection stays as it is.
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
    if (!core)
        return;
    // The ID may name a scene that no longer exists. It is checked before it is kept, so
    // previewBoxId is either a scene that exists at this moment or -1.
    int const sceneId = core->scenes().previewID();
    // No scene is open for editing: nothing is bound, and no mark stands for a scene the bar no longer shows.
    previewBoxId = core->scenes().exists(sceneId) ? sceneId : -1;
    onActiveLayerChanged();
    // With check marks off this still runs when no scene is bound, where it resets the cached IDs
    // to 0 and clears the marks.
    if (checkMarksOnBar || previewBoxId < 0)
        updateOnObjectListChange();
}

// Besides reading the mark again, the layout without normalBehavior hides the virtual-background
// tab while an object or sound is selected, and otherwise shows it with no tab selected.
void TopBar::Impl::onActiveLayerChanged()
{
    if (!normalBehavior && virtualBackgroundTab && core) {
        if (objectOrSoundSelected(core->objects().selection())) {
            virtualBackgroundTab->hide();
        } else {
            virtualBackgroundTab->show();
            tabBar->selectTab(-1, false);
        }
    }
    updateVirtualBackgroundCheck();
}

// Works out which layer the mark stands for, then sets the mark. If the selected layer 12 is in
// the selected scene 3, backgroundLayer becomes 12; if it is in scene 5, backgroundLayer becomes
// 0.
void TopBar::Impl::updateVirtualBackgroundCheck()
{
    if (!core)
        return;
    int const sceneId = core->objects().selectedScene();
    // Selecting something in the global scene returns early, so the mark and its layer stay as
    // they were.
    if (sceneId >= 0 && sceneId == core->scenes().globalID())
        return;
    backgroundLayer = 0;
    // The selected layer counts only while it is in the selected scene.
    int const layerId = sceneId >= 0 ? core->layers().selectedLayer() : 0;
    if (layerId != 0) {
        std::optional<core::facade::LayerInfo> const layer = core->layers().layer(layerId);
        if (layer && layer->sceneId == sceneId)
            backgroundLayer = layerId;
    }
    onVirtualBackgroundEnabledChanged();
}

void TopBar::Impl::onVirtualBackgroundEnabledChanged()
{
    setCheck(ToolBarButtonVirtualBackground, core && core->effects().virtualBackground(backgroundLayer).enabled);
}

void TopBar::Impl::onSceneObjectsChanged(int sceneId)
{
    // Changes in other scenes are ignored, as the marks describe the bound scene alone.
    if (sceneId == previewBoxId)
        updateOnObjectListChange();
}

// Looks up the objects the marks follow and then sets each mark from the object's present state.
// Without facades or a bound scene the IDs become 0, which clears the four marks.
void TopBar::Impl::updateOnObjectListChange()
{
    // The last object of a kind wins, as it is the one drawn on top.
    core::facade::Objects* const objects = core && previewBoxId >= 0 ? &core->objects() : nullptr;
    text = objects ? objects->lastObject(previewBoxId, SelectedKind::Text) : 0;
    paint = objects ? objects->lastObject(previewBoxId, SelectedKind::Drawing) : 0;
    time = objects ? objects->lastObject(previewBoxId, SelectedKind::Time) : 0;
    titles = objects ? objects->lastObject(previewBoxId, SelectedKind::LowerThird) : 0;
    setObjectCheck(ToolBarButtonTime, time);
    setObjectCheck(ToolBarButtonTitles, titles);
    setObjectCheck(ToolBarButtonText, text);
    setObjectCheck(ToolBarButtonDraw, paint);
}

void TopBar::Impl::setObjectCheck(int id, int objectId)
{
    // Tests the ID before asking the facade, so a kind with no object in the scene is simply
    // unmarked.
    setCheck(id, objectId != 0 && core && core->objects().isObjectOn(objectId));
}

void TopBar::Impl::onObjectOnChanged(int objectId, bool on)
{
    // A kind without an object is cached as 0, so a report about 0 would match it and set a mark
    // for nothing.
    if (objectId == 0)
        return;
    // Only the bound scene's last object of each kind reaches its mark.
    if (objectId == text)
        setCheck(ToolBarButtonText, on);
    // If two drawings have the IDs 5 and 7 and 7 is the last, paint is 7: a report about 7 changes
    // the mark, while one about 5 is passed over.
    if (objectId == paint)
        setCheck(ToolBarButtonDraw, on);
    if (objectId == time)
        setCheck(ToolBarButtonTime, on);
    if (objectId == titles)
        setCheck(ToolBarButtonTitles, on);
}

void TopBar::Impl::showDrawToolButtonMenu()
{
    // Lives on the stack, so the entries and their connections last for this one opening and the
    // menu is built anew at the next click.
    controls::menu::Menu menu;
    // The button keeps its open look until it is told otherwise. Both ways of closing, a click
    // elsewhere and a chosen entry, are connected so that it returns to rest.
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
    // Worked out in the bar's own coordinates and then mapped to the screen. At a scale of 1, a
    // button at x 100 gives an origin at x 93, just under the button's lower edge.
    QPoint const origin = owner->mapToGlobal(QPoint(drawButton->x() - DPIX(7), drawButton->y() + drawButton->height()));
    menu.execWithOrigin(origin, drawButton->width() - DPIX(9));
}

// Shared by the menu's entries. Choosing Ellipse finds the row with ID 3, puts its icon on the
// draw button, and ends with DrawingTool::Ellipse set in the engine.
void TopBar::Impl::onChangeDrawButton()
{
    // sender() is set while a signal is being delivered; in a direct call it is null and the
    // method does nothing.
    auto const* const action = qobject_cast<QAction const*>(sender());
    if (!action)
        return;
    DrawTool const* const tool = drawToolOf(action->data().toInt());
    if (!tool)
        return;
    drawButton->setIconPath(QString::fromLatin1(tool->icon));
    // Stored before the tab is activated, because applyDrawTool reads it there; the other way
    // round, the previous tool would be applied.
    currentDrawTool = tool->id;
    activateToolButton(ToolBarButtonDraw);
}

void TopBar::Impl::updateTheme()
{
    std::shared_ptr<common::theme::Theme> const theme = currentTheme();
    // Without a theme the colours stay as they were.
    if (!theme)
        return;
    common::ColorTable const controlsTable = theme->controls();
    common::ColorTable table(theme->backgroundMiddle(), controlsTable.hover(0), controlsTable.pressed(0),
                             theme->backgroundDark());
    // Row 1 is the selected look, the accent fill that ToolTab's resting icon is meant to stand
    // on.
    table.setStateColors(1, theme->accent().normal(0));
    for (TabButton* const tab : tabBar->tabButtons()) {
        tab->setBackgroundColors(table);
        tab->setCheckColor(theme->successColor());
    }
    background = theme->backgroundMiddle();
    drawButton->setBackgroundColors(table);
    // These buttons sit in the right-hand layout, not in the tab bar, so the loop over its tabs
    // does not reach them.
    for (ComboTabButtonIcon* const button : {transformButton, zoomButton, paletteButton}) {
        if (button)
            button->setBackgroundColors(table);
    }
    if (balloon)
        balloon->setBackground(QBrush(theme->backgroundLight()));
    qualityItem->setBackgroundColors(table);
    fullscreenButton->setBackgroundColor(table);
    owner->update();
}

void TopBar::Impl::retranslateUI()
{
    // Pairs a tab with its untranslated tip. The tab may be null when the tool was left out, so
    // each loop tests it.
    struct Tip
    {
        TabButton* tab;
        char const* context;
        char const* text;
    };
    // The context in each row must match the one in its QT_TRANSLATE_NOOP, or the lookup finds no
    // translation. The main-menu tab has no row, so it gets no tooltip here.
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
    Tip const popupTips[] = {
        {transformButton, "Ballooned", QT_TRANSLATE_NOOP("Ballooned", "Transform")},
        {zoomButton, "SettingsDialog", QT_TRANSLATE_NOOP("SettingsDialog", "Zoom")},
        {paletteButton, "ColorAdjust", QT_TRANSLATE_NOOP("ColorAdjust", "Color Adjustment")},
    };
    for (Tip const& tip : popupTips) {
        if (tip.tab)
            tip.tab->setOnToolTip(QCoreApplication::translate(tip.context, tip.text));
    }
    // The full-screen button keeps its own tooltip ("Fullscreen").
}

TopBar::TopBar(core::facade::Facades* core, Services const& services) : QWidget(nullptr), d(nullptr)
{
    // Made in the body, once the QWidget base is complete, because Impl sets attributes and a
    // layout on the bar from its constructor.
    d = new Impl(this, core, services);
}

TopBar::~TopBar()
{
    // Done here, ahead of QWidget's destructor, so the child widgets are still alive while Impl
    // lets go of the quality readout and the balloon.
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
    // Fills just the part to be repainted. That is enough for the opaque-paint promise made in
    // Impl's constructor, and the child widgets paint themselves on top.
    painter.fillRect(event->rect(), d->background);
}

} // namespace ui::video

#include "moc_top_bar.cpp"
