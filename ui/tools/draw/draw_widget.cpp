/*
 * Builds the drawing panel and stands between its controls and the presenter. A click, an edit or
 * a shortcut goes through act to one presenter call, and the presenter's reports come back through
 * the IDrawView methods, which set the buttons, fields and icons. The pen, stamp and overlay
 * choices first collect their items in a box, then show it in a menu that runs its own event loop,
 * and drop the box once the menu has closed. Because the panel can be destroyed inside such a
 * loop, code after a menu or file dialog first checks that it is still there. The constructor's
 * order matters: controls, connections, colours and texts come first, and the presenter last,
 * since it reports the initial state while being made.
 */
#include "ui/tools/draw/draw_widget.h"

#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/color/color_combo_box.h"
#include "ui/controls/color/color_panel.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/menu/action.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/controls/slider.h"
#include "ui/controls/tabs/context_button.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/tools/common/back_button.h"
#include "ui/tools/draw/action_box.h"
#include "ui/tools/draw/draw_presenter.h"
#include "ui/tools/draw/i_draw_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace ui::tools::draw {

namespace {

using controls::FlatButton;
using controls::IconedButton;
using controls::menu::Menu;

// Looks the text up at the moment of the call, so calling it again after a language change gives
// the new wording. Context and text together form the lookup key: changing either one loses the
// existing translation, and Qt then returns the source text itself.
QString translated(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// No corner rounded: the middle of the pen, stamp and shape group.
constexpr int squareCorners = 5;

// The button is made without a parent. It gets one when its row joins the layout of the content
// widget in build, so a button made here and left out of a layout would belong to nobody.
IconedButton* headerButton(QString const& icon)
{
    auto* const button = new IconedButton(icon);
    button->setFixedSize(int(30_dpx), int(30_dpy));
    button->setIconSize(QSize(int(16_dpx), int(16_dpy)));
    button->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
    return button;
}

// The inner margins are cleared so that the icon has the whole 30 by 30 button to sit in. The
// parent given here is only the first one: the layouts in build move the button to the content
// widget.
FlatButton* toolButton(QString const& name, QWidget* parent)
{
    auto* const button = new FlatButton(QStringLiteral("draw_tools/") + name, 0, QString(), parent, FlatButton::Toggle);
    if (QLayout* const inner = button->layout())
        inner->setContentsMargins(0, 0, 0, 0);
    button->setFixedSize(int(30_dpx), int(30_dpy));
    return button;
}

// A tool button with the arrow that opens its menu inside it, on the right.
FlatButton* toolButtonWithArrow(QString const& name, int rounding, QWidget* parent,
                                controls::tabs::ContextButton*& arrow)
{
    auto* const button = new FlatButton(QStringLiteral("draw_tools/") + name, 0, QString(), parent, FlatButton::Toggle);
    // Of the 42 points across, the margins take 8 and 4 and the arrow 16, which leaves 14 for the
    // icon. Down, 30 less the two margins of 7 is 16, just the arrow's height. Change one of these
    // sizes and the others have to follow, as does the menu origin the show methods work out from
    // the button's width.
    button->setFixedSize(int(42_dpx), int(30_dpy));
    button->setRoundingType(FlatButton::RoundingType(rounding));
    arrow = new controls::tabs::ContextButton;
    arrow->setFixedSize(int(16_dpx), int(16_dpy));
    if (QLayout* const inner = button->layout()) {
        inner->addWidget(arrow);
        inner->setContentsMargins(int(8_dpx), int(7_dpy), int(4_dpx), int(7_dpy));
    } else {
        // A button without a layout still becomes the arrow's parent, so the arrow is deleted with
        // it in either case.
        arrow->setParent(button);
    }
    return button;
}

controls::Separator* separator(QWidget* parent)
{
    auto* const line = new controls::Separator(parent);
    line->setFixedHeight(int(1_dpy));
    return line;
}

// The shape button's icon, also kept as the button's "icon" property, which the tests read.
void setShapeIcon(FlatButton* button, QString const& icon)
{
    button->setIconPath(icon);
    button->setProperty("icon", icon);
}

void activate(FlatButton* button, bool active)
{
    button->activate(static_cast<FlatButton::StandardState>(active ? 1 : 0));
}

// Gives an empty string for a tool that is not one of the three shapes. setInitialState relies on
// that to leave the icon from build in place.
QString shapeIcon(ToolType shape)
{
    switch (shape) {
    case ToolType::Rectangle:
        return QStringLiteral("draw_tools/rectangle");
    case ToolType::Ellipse:
        return QStringLiteral("draw_tools/ellipse");
    case ToolType::Arrow:
        return QStringLiteral("draw_tools/arrow");
    default:
        return QString();
    }
}

// The shapes in the order the shape menu lists them.
constexpr ToolType shapes[] = {ToolType::Rectangle, ToolType::Arrow, ToolType::Ellipse};

// The application shortcuts of the panel, in the order they are made.
constexpr ui::shortcuts::AppShortcut panelShortcuts[] = {
    ui::shortcuts::AppShortcut::show_hide_draw_overlay, ui::shortcuts::AppShortcut::clear_draw_overlay,
    ui::shortcuts::AppShortcut::lock_draw_tools,        ui::shortcuts::AppShortcut::select_pen_tool,
    ui::shortcuts::AppShortcut::select_stamp_tool,      ui::shortcuts::AppShortcut::select_shape_tool,
};

// The item id a box's triggered action carries; -1 for none.
int triggeredId(QObject* sender)
{
    // Works only inside a slot that a direct connection called, because sender() is null
    // otherwise. A null sender and an object that is no action both end here with -1.
    auto const* const action = qobject_cast<QAction*>(sender);
    if (!action)
        return -1;
    // The flag tells an id of 0, which is valid (the first stamp has index 0), from data that is
    // no number, for which toInt also returns 0. The callers act on ids from 0 up.
    bool ok = false;
    int const id = action->data().toInt(&ok);
    return ok ? id : -1;
}

} // namespace

// The QObject base serves as the context of the connections, so they end with this object, and as
// the target that QPointer watches while a menu or dialog is open. The presenter sees only the
// IDrawView side. It has no QObject parent: DrawWidget deletes it.
class DrawWidget::Impl : public QObject, public IDrawView
{
public:
    explicit Impl(DrawWidget* owner) : owner(owner) {}
    ~Impl() override
    {
        // Ends the event loop of a menu that is still running. The runMenu call waiting in that
        // loop finds this object gone when it returns and touches nothing more.
        closeMenu();
        // The shortcuts go first, the last made first, so that no key reaches a panel on its way out.
        while (!appShortcuts.empty()) {
            delete appShortcuts.back();
            appShortcuts.pop_back();
        }
        overlayBox.reset();
        stampBox.reset();
        penBox.reset();
        // Reset here, in the body, while every member is still whole and the controls still exist,
        // so that a report the presenter makes while ending its editing finds a complete view.
        presenter.reset();
    }

    void build();
    void connectControls();
    void retranslate();
    void updateTheme();

    // IDrawView
    void setInitialState(DrawViewState const& state) override;
    void setActiveTool(ToolType tool) override;
    void showStampChoice() override;
    void addStampItem(QByteArray const& icon, int index) override;
    void showPenChoice() override;
    void addPenItem(QImage const& icon, int key) override;
    void removePenItem(int key) override
    {
        // There is a box only from the first item of a choice until its menu closes. A removal
        // reported at another time has nothing to update and is dropped.
        if (penBox)
            penBox->removeItem(key);
    }
    void showDrawOverlayChoice() override;
    void addDrawOverlayItem(QString const& path, int key) override;
    void removeDrawOverlayItem(int key) override
    {
        if (overlayBox)
            overlayBox->removeItem(key);
    }
    void setStepButtonsEnabled(bool canUndo, bool canRedo) override
    {
        undo->setEnabled(canUndo);
        redo->setEnabled(canRedo);
        // The two buttons come and go together, so the header does not shift when only one
        // direction is possible. With undo possible and redo not, both are shown and redo is
        // greyed; with neither possible, both are hidden.
        undo->setVisible(canUndo || canRedo);
        redo->setVisible(canUndo || canRedo);
    }
    void setToolWeight(int weight) override
    {
        weightSlider->setValue(weight);
        weightField->setValue(weight);
    }
    void setToolColor(QColor const& color) override
    {
        // An invalid colour, as QColor() is, shows as white at 100 percent, so that the field and
        // the box still agree with each other.
        colorBox->setColor(color.isValid() ? color : QColor(Qt::white));
        opacityField->setValue(color.isValid() ? int(color.alphaF() * 100) : 100);
    }
    void setBlurControlsVisible(bool visible) override
    {
        // Only the switch and the delete button depend on there being a blur. The blur tool and
        // the move button beside it stay, so blurring can still be started when there is none yet.
        blurVisible->setVisible(visible);
        clearBlur->setVisible(visible);
    }
    void setBlurVisibleChecked(bool checked) override { blurVisible->setChecked(checked); }
    void setEnabled(bool enabled) override
    {
        // The menu is a window of its own and not a child of the panel, so disabling the panel
        // would leave it open and usable. It has to be closed separately.
        if (!enabled)
            closeMenu();
        owner->setEnabled(enabled);
    }

    // The panel's actions, each one presenter call.
    template <class Call> void act(Call&& call)
    {
        // There is no presenter until the constructor has finished, nor after the destructor has
        // reset it; calls in between those times go through, others are dropped. Nothing of this
        // object is used after the call, because a call that opens a menu can return after the
        // panel has been destroyed.
        if (presenter)
            call(*presenter);
    }
    void clearDrawOverlay()
    {
        act([](DrawPresenter& p) { p.clearDrawOverlay(); });
    }
    void lockDrawButtonClicked()
    {
        // Both cursor buttons, the one in the tools row and the one in the blur section, come
        // here, as does the lock shortcut. setActiveTool lights the two together in return.
        act([](DrawPresenter& p) { p.activateTool(ToolType::Cursor); });
    }
    void penButtonClicked()
    {
        act([](DrawPresenter& p) { p.activateTool(ToolType::Pen); });
    }
    void stampButtonClicked()
    {
        act([](DrawPresenter& p) { p.activateTool(ToolType::Stamp); });
    }
    void shapeButtonClicked()
    {
        act([](DrawPresenter& p) { p.activateTool(ToolType::Shape); });
    }
    void contextShapeButtonClicked();
    void colorClicked();
    void opacityValueEdited()
    {
        // Takes the colour from the colour box and replaces only its alpha: 40 in the field
        // becomes 0.4. The colour box is not changed here; it follows when the presenter reports
        // the colour through setToolColor.
        QColor color = colorBox->color();
        color.setAlphaF(opacityField->value() / 100.0);
        act([&](DrawPresenter& p) { p.toolColorChange(color); });
    }
    void contextStampAddButtonTriggered();
    void openDrawOverlay();

    // Runs the menu till it closes, with the arrow that opened it back in its closed look however it closed. False
    // when the panel went while the menu was open: nothing of it may be touched then.
    // Without an origin the menu opens with its top-left corner at the point.
    bool runMenu(Menu& menu, controls::tabs::ContextButton* arrow, QPoint const& at, int origin, bool withOrigin);
    void closeMenu()
    {
        // Closes only the window. The Menu object lives on the stack of the method that opened it
        // and goes when that method returns, so it must not be deleted here. With no menu running
        // the pointer is null and nothing happens.
        if (openMenu)
            if (QWidget* const window = openMenu->qMenu())
                window->close();
    }
    ActionBox* makeBox(int columns, QSize const& minimumSize, QSize const& itemSize, int spacing,
                       QString const& addText, bool removable)
    {
        auto* const box = new ActionBox(columns, minimumSize, itemSize, spacing, addText, removable);
        return box;
    }
    void fixedBoxColors(ActionBox* box) const;
    void ensurePenBox();
    void ensureStampBox();

    // The panel owns this object, not the other way round, and outlives it: ~DrawWidget deletes it
    // before QWidget's destructor deletes the child widgets.
    DrawWidget* const owner;
    // Stays null while the presenter's own constructor runs, so a view method called from there
    // must not count on it.
    std::unique_ptr<DrawPresenter> presenter;

    // This and the control pointers below are null until build has run. The controls belong to
    // Qt's parent tree and are not deleted through these pointers.
    controls::SimpleColoredWidget* content = nullptr;
    controls::Separator* blurTopSeparator = nullptr;
    controls::Separator* blurBottomSeparator = nullptr;
    controls::Separator* bottomSeparator = nullptr;
    common::BackButton* back = nullptr;
    controls::PlainText* title = nullptr;
    controls::PlainText* strokeLabel = nullptr;
    controls::PlainText* widthLabel = nullptr;
    controls::PlainText* blurLabel = nullptr;
    FlatButton* eraser = nullptr;
    FlatButton* fill = nullptr;
    FlatButton* moveOverlay = nullptr;
    FlatButton* moveLayers = nullptr;
    controls::ColorComboBox* colorBox = nullptr;
    controls::NumberEdit* opacityField = nullptr;
    controls::Slider* weightSlider = nullptr;
    controls::NumberEdit* weightField = nullptr;
    FlatButton* pen = nullptr;
    FlatButton* stamp = nullptr;
    FlatButton* shape = nullptr;
    controls::tabs::ContextButton* penArrow = nullptr;
    controls::tabs::ContextButton* stampArrow = nullptr;
    controls::tabs::ContextButton* shapeArrow = nullptr;
    IconedButton* undo = nullptr;
    IconedButton* redo = nullptr;
    IconedButton* clear = nullptr;
    IconedButton* more = nullptr;
    // Made by the first add of a choice, gone when its menu has closed.
    std::unique_ptr<ActionBox> penBox;
    std::unique_ptr<ActionBox> stampBox;
    std::unique_ptr<ActionBox> overlayBox;
    // Set by updateTheme and handed to a pen or shape box when the box is made. A theme change
    // while such a box is open therefore shows from the next opening on.
    ui::common::ColorTable itemBackground;
    ui::common::ColorTable itemBorder;
    controls::CheckBox* blurVisible = nullptr;
    IconedButton* clearBlur = nullptr;
    FlatButton* blur = nullptr;
    FlatButton* blurMoveLayers = nullptr;
    QShortcut* undoKey = nullptr;
    QShortcut* redoKey = nullptr;
    // Holds the shortcuts in the order of panelShortcuts, and connectControls picks them by
    // position. They are also children of the panel; deleting them early takes them off its child
    // list, so they are not deleted twice.
    std::vector<ui::shortcuts::Shortcut*> appShortcuts;
    // The menu running now, closed when the drawing leaves.
    QPointer<Menu> openMenu;
};

// Must run once and before the other methods, which use the controls without checking them for
// null. It connects nothing, so ranges and starting values set here reach no handler.
void DrawWidget::Impl::build()
{
    // Fills the whole panel. Buttons made below with the panel as parent, or with none, become
    // children of this widget when the layout holding them is added to its column.
    content = new controls::SimpleColoredWidget(owner);
    auto* const outer = new QHBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(content);

    // Without an application object the manager is null, yet the shortcuts are still made, so that
    // the fixed positions used in connectControls exist.
    ui::shortcuts::AppShortcutManager* const manager = ui::app() ? ui::app()->shortcutManager() : nullptr;
    for (ui::shortcuts::AppShortcut const key : panelShortcuts) {
        auto* const made = new ui::shortcuts::Shortcut(manager, key, 0);
        // Found by the tests among the panel's children.
        made->setParent(owner);
        appShortcuts.push_back(made);
    }

    // Header and tools row.
    blurBottomSeparator = separator(content);
    back = new common::BackButton(content);
    title = new controls::PlainText(content);
    undo = headerButton(QStringLiteral("draw_tools/prev_step"));
    redo = headerButton(QStringLiteral("draw_tools/next_step"));
    clear = headerButton(QStringLiteral("common_delete"));
    more = headerButton(QStringLiteral("tools/presets/more"));
    moveLayers = toolButton(QStringLiteral("cursor"), owner);
    eraser = toolButton(QStringLiteral("erase"), owner);
    fill = toolButton(QStringLiteral("fill"), owner);
    moveOverlay = toolButton(QStringLiteral("move"), owner);
    pen = toolButtonWithArrow(QStringLiteral("pen"), FlatButton::Left, owner, penArrow);
    stamp = toolButtonWithArrow(QStringLiteral("stamp"), squareCorners, owner, stampArrow);
    shape = toolButtonWithArrow(QStringLiteral("rectangle"), FlatButton::Right, owner, shapeArrow);
    shape->setProperty("icon", QStringLiteral("draw_tools/rectangle"));

    // Stroke section.
    bottomSeparator = separator(content);
    strokeLabel = new controls::PlainText(content);
    widthLabel = new controls::PlainText(content);
    colorBox = new controls::ColorComboBox(content);
    // Beside the opacity field, which needs 80 points for "100%", the row keeps the panel's width of 300.
    colorBox->setFixedSize(int(180_dpx), int(30_dpy));
    opacityField = new controls::NumberEdit;
    opacityField->setParent(content);
    opacityField->setPrefixIcon(QStringLiteral("tools/layer_settings/transparency"));
    opacityField->setNumberMode(controls::NumberEditMode::Percent, true);
    opacityField->setRange(0, 100);
    // Room for "100%" after the icon: 68 points, with the line edit's margins, cut it to "100".
    opacityField->setMinimumWidth(int(80_dpx));
    opacityField->setFixedHeight(int(30_dpy));
    weightSlider = new controls::Slider(false, false, nullptr);
    weightSlider->setParent(content);
    // The same range as the weight field's, and the one the tools hold the weight to. Both must
    // agree, because setToolWeight gives one value to the two: if the slider ended at 15, a weight
    // of 18 would stand at 15 beside a field showing 18.
    weightSlider->setRange(1, 20);
    weightSlider->setMinimumWidth(int(184_dpx));
    weightSlider->setMaximumWidth(int(184_dpx));
    weightField = new controls::NumberEdit;
    weightField->setParent(content);
    weightField->setRange(1, 20);
    weightField->setMinimumWidth(int(68_dpx));
    weightField->setFixedHeight(int(30_dpy));

    // Blur section.
    blurTopSeparator = separator(content);
    blurLabel = new controls::PlainText(content);
    blurVisible = new controls::CheckBox(nullptr, false, controls::CheckBox::SwitcherStyle);
    blurVisible->setParent(content);
    blurVisible->setFixedSize(int(27_dpx), int(16_dpy));
    clearBlur = new IconedButton(QStringLiteral("common_delete_hover"), content);
    clearBlur->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
    clearBlur->setIconSize(QSize(int(16_dpx), int(16_dpy)));
    clearBlur->setFixedSize(int(30_dpx), int(30_dpy));
    blur = new FlatButton(QStringLiteral("draw_tools/blur"), int(4_dpx), QString(), owner, FlatButton::Toggle);
    // Only the height is fixed. The width follows the button's text, which retranslate sets later.
    blur->setFixedHeight(int(30_dpy));
    blurMoveLayers = new FlatButton(QStringLiteral("draw_tools/cursor"), 0, QString(), owner, FlatButton::Toggle);
    if (QLayout* const inner = blurMoveLayers->layout())
        inner->setContentsMargins(0, 0, 0, 0);
    blurMoveLayers->setFixedSize(int(30_dpx), int(30_dpy));

    // Layout.
    auto* const column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* const top = new QVBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto* const headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(int(8_dpx), int(8_dpy), int(8_dpx), int(8_dpy));
    headerRow->setSpacing(int(1_dpx));
    headerRow->addWidget(back, 0, Qt::AlignVCenter);
    headerRow->addSpacing(int(8_dpx));
    headerRow->addWidget(title, 0, Qt::AlignVCenter);
    headerRow->addStretch();
    for (IconedButton* const button : {undo, redo, clear, more})
        headerRow->addWidget(button, 0, Qt::AlignVCenter);
    top->addLayout(headerRow);
    auto* const toolsRow = new QHBoxLayout;
    toolsRow->setContentsMargins(int(16_dpx), 0, int(16_dpx), int(16_dpy));
    toolsRow->setSpacing(int(5_dpx));
    // The three buttons with arrows stand 1 point apart and read as one control: 3 times 42 plus 2
    // gaps is 128. With four more buttons of 30, each after a gap of 5, and the side margins of
    // 16, the row needs 128 + 140 + 32 = 300 points, the panel's whole width, so another button
    // would widen the panel.
    auto* const group = new QHBoxLayout;
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(int(1_dpx));
    for (FlatButton* const button : {pen, stamp, shape})
        group->addWidget(button);
    toolsRow->addLayout(group);
    for (FlatButton* const button : {eraser, fill, moveOverlay, moveLayers})
        toolsRow->addWidget(button);
    toolsRow->addStretch();
    top->addLayout(toolsRow);
    column->addLayout(top);

    column->addWidget(blurTopSeparator);
    auto* const blurSection = new QVBoxLayout;
    blurSection->setContentsMargins(int(16_dpx), int(8_dpy), int(8_dpx), int(16_dpy));
    blurSection->setSpacing(0);
    auto* const blurHeader = new QHBoxLayout;
    blurHeader->setContentsMargins(0, 0, 0, int(8_dpy));
    blurHeader->setSpacing(int(8_dpx));
    auto* const blurPair = new QHBoxLayout;
    blurPair->setContentsMargins(0, int(7_dpy), 0, int(7_dpy));
    blurPair->setSpacing(int(8_dpx));
    blurPair->addWidget(blurLabel);
    blurPair->addWidget(blurVisible);
    blurHeader->addLayout(blurPair);
    blurHeader->addWidget(clearBlur);
    blurHeader->addStretch();
    blurSection->addLayout(blurHeader);
    auto* const blurRow = new QHBoxLayout;
    blurRow->setContentsMargins(0, 0, 0, 0);
    blurRow->setSpacing(int(8_dpx));
    blurRow->addWidget(blur);
    blurRow->addWidget(blurMoveLayers);
    blurRow->addStretch();
    blurSection->addLayout(blurRow);
    column->addLayout(blurSection);
    column->addWidget(blurBottomSeparator);

    auto* const stroke = new QVBoxLayout;
    // Both rows of this section come to 300 points with these margins. The colour row is 16 + 180
    // + 8 + 80 + 16, and the weight row 16 + 184 + 16 + 68 + 16. A control made wider here has to
    // take the room from its neighbour.
    stroke->setContentsMargins(int(16_dpx), int(16_dpy), int(16_dpx), int(16_dpy));
    stroke->setSpacing(int(16_dpy));
    auto* const colorColumn = new QVBoxLayout;
    colorColumn->setContentsMargins(0, 0, 0, 0);
    colorColumn->setSpacing(int(4_dpy));
    colorColumn->addWidget(strokeLabel);
    auto* const colorRow = new QHBoxLayout;
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->setSpacing(int(8_dpx));
    colorRow->addWidget(colorBox);
    colorRow->addWidget(opacityField);
    colorRow->addStretch();
    colorColumn->addLayout(colorRow);
    stroke->addLayout(colorColumn);
    auto* const weightRow = new QHBoxLayout;
    weightRow->setContentsMargins(0, 0, 0, 0);
    weightRow->setSpacing(int(16_dpx));
    auto* const weightColumn = new QVBoxLayout;
    weightColumn->setContentsMargins(0, 0, 0, 0);
    weightColumn->setSpacing(int(2_dpx));
    weightColumn->addWidget(widthLabel);
    weightColumn->addWidget(weightSlider);
    weightRow->addLayout(weightColumn);
    weightRow->addWidget(weightField);
    weightRow->addStretch();
    stroke->addLayout(weightRow);
    column->addLayout(stroke);
    column->addWidget(bottomSeparator);
    column->addStretch();

    // The section titles keep their height: a host that makes the panel taller gives the room to the stretch below.
    for (controls::PlainText* const label : {title, strokeLabel, widthLabel, blurLabel})
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Named for the tests, which find the controls by these names.
    for (auto const& [object, name] : std::initializer_list<std::pair<QObject*, char const*>>{
             {content, "drawContent"},
             {back, "drawBack"},
             {title, "drawTitle"},
             {undo, "drawUndo"},
             {redo, "drawRedo"},
             {clear, "drawClear"},
             {more, "drawMore"},
             {pen, "drawPen"},
             {penArrow, "drawPenArrow"},
             {stamp, "drawStamp"},
             {stampArrow, "drawStampArrow"},
             {shape, "drawShape"},
             {shapeArrow, "drawShapeArrow"},
             {eraser, "drawEraser"},
             {fill, "drawFill"},
             {moveOverlay, "drawMoveOverlay"},
             {moveLayers, "drawMoveLayers"},
             {blurTopSeparator, "drawBlurTopSeparator"},
             {blurLabel, "drawBlurLabel"},
             {blurVisible, "drawBlurVisible"},
             {clearBlur, "drawClearBlur"},
             {blur, "drawBlur"},
             {blurMoveLayers, "drawBlurMoveLayers"},
             {blurBottomSeparator, "drawBlurBottomSeparator"},
             {strokeLabel, "drawStrokeLabel"},
             {colorBox, "drawColor"},
             {opacityField, "drawOpacity"},
             {widthLabel, "drawWidthLabel"},
             {weightSlider, "drawWeightSlider"},
             {weightField, "drawWeight"},
             {bottomSeparator, "drawBottomSeparator"},
         })
        object->setObjectName(QString::fromLatin1(name));
}

void DrawWidget::Impl::connectControls()
{
    auto const queued = Qt::QueuedConnection;
    using controls::BaseButton;
    // With this object as the context, the connections end when it is deleted, which happens
    // before the buttons go. A late click then finds no handler, and the captured pointer is not
    // used after its object.
    auto const onClick = [this](BaseButton* button, auto slot) { connect(button, &BaseButton::clicked, this, slot); };
    onClick(back, [this] { act([](DrawPresenter& p) { p.stopEdit(); }); });
    onClick(undo, [this] { act([](DrawPresenter& p) { p.prevDrawingStep(); }); });
    onClick(redo, [this] { act([](DrawPresenter& p) { p.nextDrawingStep(); }); });
    onClick(clear, [this] { clearDrawOverlay(); });
    // Queued for the same reason as the arrows below: this button opens a menu too, and its press
    // has to be fully handled first.
    connect(
        more, &BaseButton::clicked, this, [this] { act([](DrawPresenter& p) { p.activateDrawOverlayChoice(); }); },
        queued);
    onClick(moveLayers, [this] { lockDrawButtonClicked(); });
    onClick(blurMoveLayers, [this] { lockDrawButtonClicked(); });
    onClick(eraser, [this] { act([](DrawPresenter& p) { p.activateTool(ToolType::Eraser); }); });
    onClick(fill, [this] { act([](DrawPresenter& p) { p.activateTool(ToolType::Fill); }); });
    onClick(moveOverlay, [this] { act([](DrawPresenter& p) { p.activateTool(ToolType::MoveOverlay); }); });
    onClick(pen, [this] { penButtonClicked(); });
    onClick(stamp, [this] { stampButtonClicked(); });
    onClick(shape, [this] { shapeButtonClicked(); });
    onClick(blur, [this] { act([](DrawPresenter& p) { p.activateTool(ToolType::Blur); }); });
    onClick(clearBlur, [this] { act([](DrawPresenter& p) { p.clearBlur(); }); });
    onClick(blurVisible, [this] {
        bool const checked = blurVisible->isChecked();
        act([checked](DrawPresenter& p) { p.setVisibleBlur(checked); });
    });
    // The menus run an event loop of their own: each opens from the event loop, once the press that asked for it
    // has been handled, so that a panel that goes while its menu is open is not returned into.
    using controls::tabs::ContextButton;
    connect(
        penArrow, &ContextButton::showContent, this, [this] { act([](DrawPresenter& p) { p.activatePenChoice(); }); },
        queued);
    connect(
        stampArrow, &ContextButton::showContent, this,
        [this] { act([](DrawPresenter& p) { p.activateStampChoice(); }); }, queued);
    connect(
        shapeArrow, &ContextButton::showContent, this, [this] { contextShapeButtonClicked(); }, queued);
    connect(
        colorBox, &controls::ColorComboBox::showContextContent, this, [this] { colorClicked(); }, queued);
    // The handler reads the field when the queued call arrives, not when the value changed. Two
    // changes in quick succession therefore both send the later value.
    connect(
        opacityField, &controls::NumberEdit::valueChanged, this, [this] { opacityValueEdited(); }, queued);
    // QSlider reports sliderMoved only while the handle is held down. A weight set by
    // setToolWeight at rest therefore does not come back to the presenter as if the user had
    // chosen it.
    connect(
        weightSlider, &QSlider::sliderMoved, this,
        [this](int value) { act([value](DrawPresenter& p) { p.toolWeightChange(value); }); }, queued);
    connect(
        weightField, &controls::NumberEdit::valueChanged, this,
        [this] {
            int const value = weightField->value();
            act([value](DrawPresenter& p) { p.toolWeightChange(value); });
        },
        queued);

    // Shortcut 20 shows or hides the drawing elsewhere: the panel only keeps it registered.
    using ui::shortcuts::Shortcut;
    // The numbers are positions in panelShortcuts: 1 clears, 2 locks, 3 is the pen, 4 the stamp
    // and 5 the shape. Reordering that array without changing these lines would silently give the
    // keys other actions.
    connect(appShortcuts[1], &Shortcut::triggered, this, [this] { clearDrawOverlay(); });
    connect(appShortcuts[2], &Shortcut::triggered, this, [this] { lockDrawButtonClicked(); });
    connect(appShortcuts[3], &Shortcut::triggered, this, [this] { penButtonClicked(); });
    connect(appShortcuts[4], &Shortcut::triggered, this, [this] { stampButtonClicked(); });
    connect(appShortcuts[5], &Shortcut::triggered, this, [this] { shapeButtonClicked(); });

    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { updateTheme(); }, queued);

    // With the window context the keys work wherever the focus is in the panel's window, but Qt
    // lets them fire only while their parent, the panel, is visible and enabled. They do not
    // depend on the undo and redo buttons being enabled: the presenter gets the call in any case.
    undoKey = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_Z), owner);
    undoKey->setContext(Qt::WindowShortcut);
    undoKey->setObjectName(QStringLiteral("drawUndoKey"));
    connect(undoKey, &QShortcut::activated, this, [this] { act([](DrawPresenter& p) { p.prevDrawingStep(); }); });
    // If another active shortcut of the window used the same keys, Qt would report an ambiguous
    // activation in place of activated, and this handler would not run. The same holds for the
    // undo key above.
    redoKey = new QShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), owner);
    redoKey->setContext(Qt::WindowShortcut);
    redoKey->setObjectName(QStringLiteral("drawRedoKey"));
    connect(redoKey, &QShortcut::activated, this, [this] { act([](DrawPresenter& p) { p.nextDrawingStep(); }); });
}

// Runs once from the constructor and again on each language change, so it must set every
// translated text of the lasting controls. The boxes and menus are left out because they are made
// anew for each opening and translate their texts then.
void DrawWidget::Impl::retranslate()
{
    title->setText(translated("Mix", "Draw"));
    strokeLabel->setText(translated("DrawTab", "Stroke"));
    widthLabel->setText(translated("DrawTab", "Width"));
    // The blur tool keeps its name in every language.
    blurLabel->setText(QStringLiteral("Blur"));
    blur->setText(QStringLiteral("Blur"));
    pen->setToolTip(translated("DrawTab", "Pencil"));
    fill->setToolTip(translated("DrawTab", "Fill"));
    eraser->setToolTip(translated("DrawTab", "Eraser"));
    redo->setToolTip(translated("DrawTab", "Redo"));
    undo->setToolTip(translated("DrawTab", "Undo"));
    stamp->setToolTip(translated("DrawTab", "Stamp"));
    shape->setToolTip(translated("DrawTab", "Shape"));
    colorBox->setToolTip(translated("Mix", "Color"), Qt::BottomEdge);
    opacityField->setToolTip(translated("Mix", "Opacity"));
    moveLayers->setToolTip(translated("DrawTab", "Move video layers"));
    moveOverlay->setToolTip(translated("DrawTab", "Move overlay"));
    weightSlider->setToolTip(translated("Mix", "Size"));
    weightField->setToolTip(translated("Mix", "Size"));
}

void DrawWidget::Impl::updateTheme()
{
    // Without a theme the panel keeps the colours it has, and the two item tables stay as they
    // were.
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    content->setColor(theme->backgroundLight());
    content->update();
    for (controls::Separator* const line : {blurTopSeparator, blurBottomSeparator, bottomSeparator})
        line->setFillColor(theme->backgroundDark());
    QFont const font = theme->titleFont();
    QColor const colour = theme->text().hover(0);
    for (controls::PlainText* const label : {title, widthLabel, strokeLabel, blurLabel}) {
        label->setFont(font);
        label->setTextColor(colour);
    }
    QColor const headerPressed = theme->header().pressed(0);
    QColor const accent = theme->accent().normal(0);
    // Kept as members because no box may exist at this moment; ensurePenBox and
    // contextShapeButtonClicked copy them in later. The stamp and overlay boxes use fixedBoxColors
    // instead.
    itemBackground = ui::common::ColorTable(Qt::transparent, headerPressed, headerPressed, Qt::transparent);
    itemBackground.setStateColors(1, headerPressed);
    itemBorder = ui::common::ColorTable(Qt::transparent, Qt::transparent, accent, Qt::transparent);
    itemBorder.setStateColors(1, accent);
}

// Called from within the presenter's constructor, so it touches only the controls, which the
// constructor has already built.
void DrawWidget::Impl::setInitialState(DrawViewState const& state)
{
    QString const icon = shapeIcon(state.shapeTool);
    // A tool that is no shape gives no icon, and the button keeps the rectangle it got in build.
    if (!icon.isEmpty())
        setShapeIcon(shape, icon);
    setToolWeight(state.weight);
    setToolColor(state.color);
    setBlurVisibleChecked(state.blurVisible);
    setBlurControlsVisible(state.blurExists);
    bottomSeparator->setVisible(!state.floatingTools);
}

// Switches off all nine tool buttons and then lights those of the reported tool, so the result
// does not depend on what was lit before or on what a click did to a toggle button. A tool added
// to the enum needs a case here, or no button would be lit for it.
void DrawWidget::Impl::setActiveTool(ToolType tool)
{
    for (FlatButton* const button : {eraser, fill, moveLayers, blurMoveLayers, moveOverlay, pen, shape, stamp, blur})
        activate(button, false);
    switch (tool) {
    case ToolType::Pen:
        activate(pen, true);
        break;
    case ToolType::Fill:
        activate(fill, true);
        break;
    case ToolType::Eraser:
        activate(eraser, true);
        break;
    case ToolType::Shape:
        activate(shape, true);
        break;
    case ToolType::MoveOverlay:
        activate(moveOverlay, true);
        break;
    case ToolType::Stamp:
        activate(stamp, true);
        break;
    case ToolType::Cursor:
        // Both cursor buttons stand for the same tool, so both light up.
        activate(moveLayers, true);
        activate(blurMoveLayers, true);
        break;
    case ToolType::Rectangle:
    case ToolType::Ellipse:
    case ToolType::Arrow:
        // A concrete shape also changes the picture: for Arrow the shape button shows the arrow
        // and lights up. The general Shape case above lights the button and leaves its last icon
        // alone.
        setShapeIcon(shape, shapeIcon(tool));
        activate(shape, true);
        break;
    case ToolType::Blur:
        activate(blur, true);
        break;
    }
}

bool DrawWidget::Impl::runMenu(Menu& menu, controls::tabs::ContextButton* arrow, QPoint const& at, int origin,
                               bool withOrigin)
{
    if (arrow) {
        // These two put the arrow back as soon as the menu reports a click outside or a chosen
        // item. The call after the loop covers other ways of closing, so contentHidden can reach
        // the same arrow twice for one menu.
        connect(&menu, &Menu::hidenByMouseClick, arrow, &controls::tabs::ContextButton::contentHidden);
        connect(&menu, &Menu::triggered, arrow, &controls::tabs::ContextButton::contentHidden);
    }
    // Taken before the menu runs, because its event loop can deliver the event that deletes the
    // panel. Afterwards this pointer, which lives on the stack, is the only way to tell.
    QPointer<QObject> const alive(this);
    QPointer<controls::tabs::ContextButton> const opener(arrow);
    // Set before the loop starts so that closeMenu, called from inside it by setEnabled or the
    // destructor, can find the menu. There is one pointer, so one menu at a time.
    openMenu = &menu;
    if (withOrigin)
        menu.execWithOrigin(at, origin);
    else
        menu.exec(at);
    // Has to come before any use of a member: with the panel destroyed, even clearing openMenu
    // would write to freed memory.
    if (!alive)
        return false;
    openMenu = nullptr;
    // Closed by a key the menu reports nothing of.
    if (opener)
        opener->contentHidden();
    return true;
}

// The items stay white under every theme, and only the border takes the theme's accent. The accent
// is read when the box is made; without a theme the border is transparent.
void DrawWidget::Impl::fixedBoxColors(ActionBox* box) const
{
    auto const theme = ui::common::currentTheme();
    QColor const accent = theme ? theme->accent().normal(0) : QColor(Qt::transparent);
    box->setBackgroundColorItem(ui::common::ColorTable(Qt::white));
    box->setBorderColorItem(ui::common::ColorTable(Qt::transparent, accent, accent, Qt::transparent));
}

// Called both when an item is added and when the menu opens. The box therefore exists even if no
// style was added, and the entry for saving a new one can still be reached.
void DrawWidget::Impl::ensurePenBox()
{
    if (penBox)
        return;
    // Six items of 24 with five gaps of 4 take 164 of the 180 points, leaving 16. The other boxes
    // follow the same sum: the stamps take 136 of 152, the shapes 80 of 96, and the single overlay
    // column 130 of 146. A new column count or item size needs a new minimum width.
    penBox.reset(makeBox(6, QSize(int(180_dpx), int(62_dpy)), QSize(int(24_dpx), int(24_dpy)), int(4_dpx),
                         translated("DrawTab", "Add new style"), true));
    penBox->setObjectName(QStringLiteral("drawPenBox"));
    penBox->setBackgroundColorItem(itemBackground);
    penBox->setBorderColorItem(itemBorder);
    connect(penBox.get(), &QAction::triggered, this, [this] {
        int const id = triggeredId(sender());
        if (id >= 0)
            act([id](DrawPresenter& p) { p.activatePenSettings(id); });
    });
    // A direct connection, so the request is handled while the menu is still open. A style
    // reported back through addPenItem then goes into this same box.
    connect(penBox.get(), &ActionBox::needAddItem, this,
            [this] { act([](DrawPresenter& p) { p.savePenSettings(); }); });
    connect(penBox.get(), &ActionBox::needRemoveItem, this,
            [this](int id) { act([id](DrawPresenter& p) { p.removePenSettings(id); }); });
}

void DrawWidget::Impl::ensureStampBox()
{
    if (stampBox)
        return;
    stampBox.reset(makeBox(5, QSize(int(152_dpx), int(62_dpy)), QSize(int(24_dpx), int(24_dpy)), int(4_dpx),
                           translated("DrawTab", "Add custom stamp"), false));
    stampBox->setObjectName(QStringLiteral("drawStampBox"));
    fixedBoxColors(stampBox.get());
    connect(stampBox.get(), &QAction::triggered, this, [this] {
        int const id = triggeredId(sender());
        if (id >= 0)
            act([id](DrawPresenter& p) { p.activateStampSettings(id); });
    });
    // Queued: the file dialog opens once the menu has closed, not over it.
    connect(
        stampBox.get(), &ActionBox::needAddItem, this, [this] { contextStampAddButtonTriggered(); },
        Qt::QueuedConnection);
}

// An item may come before its menu is opened or while it is open. One that comes with no menu open
// makes the box, which then waits for the next showPenChoice.
void DrawWidget::Impl::addPenItem(QImage const& icon, int key)
{
    ensurePenBox();
    penBox->addItem(key, icon);
}

void DrawWidget::Impl::addStampItem(QByteArray const& icon, int index)
{
    ensureStampBox();
    stampBox->addItem(index, icon);
}

void DrawWidget::Impl::addDrawOverlayItem(QString const& path, int key)
{
    // Made only when there is a picture to list. Unlike the pen and stamp boxes it has no entry
    // for adding, so an empty one would offer nothing, and showDrawOverlayChoice leaves it out of
    // the menu.
    if (!overlayBox) {
        overlayBox.reset(
            makeBox(1, QSize(int(146_dpx), 0), QSize(int(130_dpx), int(80_dpy)), int(8_dpx), QString(), true));
        overlayBox->setObjectName(QStringLiteral("drawOverlayBox"));
        fixedBoxColors(overlayBox.get());
        connect(overlayBox.get(), &QAction::triggered, this, [this] {
            int const id = triggeredId(sender());
            if (id >= 0)
                act([id](DrawPresenter& p) { p.loadDrawOverlay(id); });
        });
        connect(overlayBox.get(), &ActionBox::needRemoveItem, this,
                [this](int id) { act([id](DrawPresenter& p) { p.removeDrawOverlay(id); }); });
    }
    overlayBox->addItem(key, path, IconType::Raster);
}

void DrawWidget::Impl::showPenChoice()
{
    ensurePenBox();
    Menu menu;
    menu.qMenu()->setObjectName(QStringLiteral("drawPenMenu"));
    menu.addAction(penBox.get());
    // The menu opens at the button's lower left corner. The origin is 42 - 12 = 30, the middle of
    // the arrow, which is 16 wide and ends 4 before the right edge: 42 - 4 - 8 is also 30.
    if (!runMenu(menu, penArrow, pen->mapToGlobal(QPoint(0, pen->height())), pen->width() - int(12_dpx), true))
        return;
    // Dropped so that the next choice starts with an empty box; otherwise the styles added for it
    // would stand behind those of this time. After a false result the destructor has already
    // deleted the box, and this line must not be reached.
    penBox.reset();
}

void DrawWidget::Impl::showStampChoice()
{
    ensureStampBox();
    Menu menu;
    menu.qMenu()->setObjectName(QStringLiteral("drawStampMenu"));
    menu.addAction(stampBox.get());
    if (!runMenu(menu, stampArrow, stamp->mapToGlobal(QPoint(0, stamp->height())), stamp->width() - int(12_dpx), true))
        return;
    stampBox.reset();
}

void DrawWidget::Impl::contextShapeButtonClicked()
{
    // The list of shapes is fixed, so no presenter call is needed to fill it and the box can live
    // on the stack. It is declared before the menu and so destroyed after it, and it stays valid
    // even if the panel goes while the menu is open.
    ActionBox box(3, QSize(int(96_dpx), int(30_dpy)), QSize(int(24_dpx), int(24_dpy)), int(4_dpx), QString(), false);
    box.setObjectName(QStringLiteral("drawShapeBox"));
    box.setBackgroundColorItem(itemBackground);
    box.setBorderColorItem(itemBorder);
    // The item's id is the tool's own enum value, which the handler below turns back into a
    // ToolType. Since a negative id counts as no item, the shapes' values must not be negative.
    for (ToolType const kind : shapes)
        box.addItem(int(kind), shapeIcon(kind), IconType::Svg);
    connect(&box, &QAction::triggered, this, [this] {
        int const id = triggeredId(sender());
        if (id >= 0)
            act([id](DrawPresenter& p) { p.activateTool(ToolType(id)); });
    });
    Menu menu;
    menu.qMenu()->setObjectName(QStringLiteral("drawShapeMenu"));
    menu.addAction(&box);
    if (!runMenu(menu, shapeArrow, shape->mapToGlobal(QPoint(0, shape->height())), shape->width() - int(12_dpx), true))
        return;
}

void DrawWidget::Impl::colorClicked()
{
    Menu menu;
    menu.qMenu()->setObjectName(QStringLiteral("drawColorMenu"));
    menu.setContentPaddings(QMargins(0, 0, 0, 0));
    // The colour box is no ContextButton, so runMenu gets no arrow for it. Its return to the
    // closed look is wired here instead, in the same way: on these two signals, and once more
    // after the menu has closed.
    connect(&menu, &Menu::hidenByMouseClick, colorBox, &controls::ColorComboBox::contextContentHidden);
    connect(&menu, &Menu::triggered, colorBox, &controls::ColorComboBox::contextContentHidden);
    auto* const panel = new controls::ColorPanel(true);
    panel->setObjectName(QStringLiteral("drawColorPanel"));
    // Set before colorChanged is connected, so that opening the menu does not send the present
    // colour to the presenter as a new choice.
    panel->setCurrentColor(colorBox->color());
    connect(panel, &controls::ColorPanel::colorChanged, this,
            [this](QColor const& color, bool) { act([&color](DrawPresenter& p) { p.toolColorChange(color); }); });
    // The menu's child: it goes with the menu, also when the panel goes while the menu is open.
    auto* const action = new controls::menu::Action(&menu);
    action->setDefaultWidget(panel);
    menu.addAction(action);
    QPointer<controls::ColorComboBox> const box(colorBox);
    if (!runMenu(menu, nullptr, colorBox->mapToGlobal(QPoint(0, colorBox->height())), colorBox->width() - int(14_dpx),
                 true))
        return;
    if (box)
        box->contextContentHidden();
}

void DrawWidget::Impl::showDrawOverlayChoice()
{
    Menu menu;
    menu.qMenu()->setObjectName(QStringLiteral("drawOverlayMenu"));
    controls::menu::TextAction* const save = menu.addAction(translated("DrawTab", "Save overlay"));
    save->setObjectName(QStringLiteral("drawSaveOverlay"));
    connect(save, &QAction::triggered, this, [this] { act([](DrawPresenter& p) { p.saveDrawOverlay(); }); });
    controls::menu::TextAction* const load = menu.addAction(translated("DrawTab", "Load overlay"));
    load->setObjectName(QStringLiteral("drawLoadOverlay"));
    // Queued: the file dialog opens once the menu has closed.
    connect(
        load, &QAction::triggered, this, [this] { openDrawOverlay(); }, Qt::QueuedConnection);
    // Lists the pictures added before the menu opened. A box first made while the menu is open is
    // not part of it, and goes with the reset at the end.
    if (overlayBox)
        menu.addAction(overlayBox.get());
    // This button has no arrow to restore, and the menu opens with its corner on the button's own
    // top-left corner, so neither an arrow nor an origin is passed.
    if (!runMenu(menu, nullptr, more->mapToGlobal(QPoint(0, 0)), 0, false))
        return;
    overlayBox.reset();
}

void DrawWidget::Impl::contextStampAddButtonTriggered()
{
    // The dialog runs an event loop as a menu does, so the panel can be deleted meanwhile. The
    // pointer covers that case; if only the drawing has left, the presenter is still there and
    // ignores the call.
    QPointer<QObject> const alive(this);
    QString const path = QFileDialog::getOpenFileName(owner, translated("DrawTab", "Open stamp file"),
                                                      QDir::currentPath(), QStringLiteral("Stamp (*.svg *.mbr)"));
    // The drawing may have left, or the panel gone, while the dialog was open.
    if (alive)
        act([&path](DrawPresenter& p) { p.openStampSettings(path); });
}

void DrawWidget::Impl::openDrawOverlay()
{
    static QString const filter = translated("Mix", "Image (%1)").arg(QStringLiteral("*.png"));
    static QString const folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QPointer<QObject> const alive(this);
    QString const path =
        QFileDialog::getOpenFileName(owner, translated("DrawTab", "Open overlay image"), folder, filter);
    // An empty path means the dialog was cancelled, and nothing is loaded then.
    if (alive && !path.isEmpty())
        act([&path](DrawPresenter& p) { p.openDrawOverlay(path); });
}

DrawWidget::DrawWidget(core::facade::Facades* core, int objectId, QWidget* parent) : QWidget(parent), d(new Impl(this))
{
    // The first call makes the controls that the other three use. All four come before the
    // presenter, whose constructor reports the initial state to the view and so needs finished
    // controls.
    d->build();
    d->connectControls();
    d->updateTheme();
    d->retranslate();
    // Stored only once complete: the initial state it hands over needs no presenter.
    auto made = std::make_unique<DrawPresenter>(d, core, objectId);
    d->presenter = std::move(made);
}

DrawWidget::~DrawWidget()
{
    // Done here, while the child widgets still exist, because the destructor of the implementation
    // closes the menu and ends the editing. A hide that follows in QWidget's own destructor no
    // longer reaches hideEvent below, so the deleted object is not used.
    delete d;
}

void DrawWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every show event selects the pen, whichever tool was active before the panel was hidden.
    d->penButtonClicked();
}

void DrawWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The counterpart of showEvent: painting is ended when the panel goes out of sight, though the
    // presenter stays and the next showing goes on with it.
    d->act([](DrawPresenter& p) { p.finishPainting(); });
}

void DrawWidget::changeEvent(QEvent* event)
{
    // Qt sends this event after a translator has been installed or removed, so the lookups in
    // retranslate already give the new language.
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::tools::draw

#include "moc_draw_widget.cpp"
