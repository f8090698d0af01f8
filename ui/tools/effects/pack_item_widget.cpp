/*
 * Builds a pack row from an outer widget with the public interface and an inner button that holds
 * the controls and does the work. Input travels from the inner controls to the outer widget's
 * signals; state comes back through its setters, so a click by itself changes neither the pin nor
 * the title. The name editor exists only between beginEditing() and endEditing() and takes the
 * place of the title and buttons in the layout. Hover drives the background, the title colour and
 * the buttons, all refreshed from onStateChanged().
 */
#include "ui/tools/effects/pack_item_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/base_button.h"
#include "ui/controls/frame.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/tools/effects/new_item_marker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ui::tools::effects::pack {

namespace {

// State ids of the pin button: it is created in the first, and setPinned() switches between the
// two.
int const unpinnedStateId = 0;
int const pinnedStateId = 1;

// A widget hidden under this policy still takes its place in the layout, so showing it moves
// nothing beside it.
void retainSizeWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

// The row's visible body: a button, so that hover, press, clicks, double clicks and keys come as for every control.
class ItemWidget::Impl : public ui::controls::BaseButton
{
public:
    explicit Impl(ItemWidget* owner) : BaseButton(owner), owner(owner)
    {
        using ui::controls::IconedButton;
        setObjectName(QStringLiteral("packRowBody"));
        setFocusPolicy(Qt::ClickFocus);

        marker = new NewItemMarker();
        marker->setObjectName(QStringLiteral("packNewItemMarker"));
        marker->setParent(this);
        // Wider than the dot, which is painted in the middle: 16 units around a dot of 4 leave 6
        // on either side.
        marker->setFixedWidth(int(16_dpx));
        marker->hide();
        // The marker stands before the icon, so without its kept place the icon and title would
        // jump sideways when the mark comes or goes.
        retainSizeWhenHidden(marker);

        icon = new ui::controls::SvgIconWidget(QStringLiteral("tools/effects/effect_pack_icon"), this);
        icon->setObjectName(QStringLiteral("packIcon"));
        icon->setSvgAnimationType(ui::common::SVGIconAnimationType::CrossFade);

        // Title and buttons share one container so that beginEditing() can hide them together and
        // give their stretch to the editor frame.
        content = new QWidget(this);
        content->setObjectName(QStringLiteral("packRowContent"));
        content->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        title = new ui::controls::PlainText(content);
        title->setObjectName(QStringLiteral("packTitle"));
        title->setElidedText(true);
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The column's width decides, not the name's: a long name is elided.
        title->setMinimumWidth(1);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The body takes the clicks on the name; the title's own tool tip would hide the row's.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        moveButton = new IconedButton(QStringLiteral("tools/effects/move_effects"), content);
        moveButton->setObjectName(QStringLiteral("packMoveButton"));
        pinButton = new IconedButton(QStringLiteral("tools/effects/pin"), unpinnedStateId, content);
        pinButton->setObjectName(QStringLiteral("packPinButton"));
        removeButton = new IconedButton(QStringLiteral("tools/effects/remove_pack"), content);
        removeButton->setObjectName(QStringLiteral("packRemoveButton"));
        for (QWidget* const button : {static_cast<QWidget*>(moveButton), static_cast<QWidget*>(pinButton),
                                      static_cast<QWidget*>(removeButton)}) {
            button->setCursor(Qt::PointingHandCursor);
            retainSizeWhenHidden(button);
        }

        mainLayout = new QHBoxLayout(this);
        mainLayout->setContentsMargins(0, 0, 0, 0);
        mainLayout->setSpacing(0);
        auto* const lead = new QHBoxLayout();
        lead->setContentsMargins(0, int(8_dpy), int(4_dpx), int(8_dpy));
        lead->setSpacing(0);
        lead->addWidget(marker);
        lead->addWidget(icon, 0, Qt::AlignVCenter);
        mainLayout->addLayout(lead);
        mainLayout->addWidget(content, 1);

        auto* const contentLayout = new QHBoxLayout(content);
        contentLayout->setContentsMargins(int(4_dpx), int(8_dpy), int(16_dpx), int(8_dpy));
        contentLayout->setSpacing(int(8_dpx));
        contentLayout->addWidget(title, 1, Qt::AlignVCenter);
        contentLayout->addWidget(moveButton, 0, Qt::AlignVCenter);
        contentLayout->addWidget(pinButton, 0, Qt::AlignVCenter);
        contentLayout->addWidget(removeButton, 0, Qt::AlignVCenter);

        // The row shows a tool tip only while the name is cut short, so the tip follows each
        // change of the elided state.
        connect(title, &ui::controls::PlainText::renderedTextElidedChanged, this, &Impl::updateToolTip);
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTitleStyle,
                    Qt::QueuedConnection);
        // Queued, so the receiver acts after the button has finished handling its event. A
        // receiver may then remove the row without pulling the button out from under its own
        // click.
        connect(this, &BaseButton::clicked, owner, &ItemWidget::picked, Qt::QueuedConnection);
        connect(this, &BaseButton::doubleClicked, owner, &ItemWidget::beginEditingRequest, Qt::QueuedConnection);
        connect(moveButton, &BaseButton::clicked, owner, &ItemWidget::moveToRequest, Qt::QueuedConnection);
        connect(pinButton, &BaseButton::clicked, this, &Impl::onPinClicked, Qt::QueuedConnection);
        connect(removeButton, &BaseButton::clicked, owner, &ItemWidget::removeRequest, Qt::QueuedConnection);
        setSkipClickIfDoubleClick(true);

        updateTitleStyle();
        updateButtonsVisibility();
    }

    // Pressed counts as hot too, so the highlight does not drop out while the mouse button is held
    // down.
    bool isHot() const
    {
        auto const visual = currentState().visualState();
        return visual == ui::common::VisualState::hover || visual == ui::common::VisualState::pressed;
    }

    // Needs the pointer's position, not the button's visual state: Qt keeps WA_UnderMouse set on a
    // parent while the pointer is over its child, so the buttons stay when the pointer reaches
    // them. For example, a pinned, removable row without the pointer shows only the pin button;
    // with it, the remove button appears as well.
    void updateButtonsVisibility()
    {
        bool const over = testAttribute(Qt::WA_UnderMouse);
        moveButton->setVisible(over && moveToAvailable);
        pinButton->setVisible(over || pinned);
        removeButton->setVisible(over && removable);
    }

    // The colour depends on both theme and hover, so this runs on a change of either. Without a
    // theme the title keeps its present look.
    void updateTitleStyle()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        ui::common::State const state(0, isHot() ? ui::common::VisualState::hover : ui::common::VisualState::normal);
        title->setTextColor(theme->text().color(state));
        title->setFont(theme->textFont());
    }

    void updateToolTip(bool elided) { owner->setToolTip(elided ? title->text() : QString()); }

    // Only asks for the opposite of the present pin state. The flag and the button's picture
    // change when setPinned() is called, so a refused request leaves the row as it was.
    void onPinClicked()
    {
        if (pinned)
            emit owner->unpinRequest();
        else
            emit owner->pinRequest();
    }

    // An open editor is left alone, so a second request does not overwrite text already typed.
    void beginEditing()
    {
        if (editor)
            return;
        content->hide();
        editorFrame = new ui::controls::Frame(this);
        editorFrame->setObjectName(QStringLiteral("packTitleEditorFrame"));
        editorFrame->setBorderEnabled(true);
        editorFrame->setBorderWidth(2_dpx);
        editorFrame->setBorderRadius(0);
        editorFrame->setBackgroundColors(ui::common::ColorTable(QColor(Qt::transparent)));
        if (auto const theme = ui::common::currentTheme())
            editorFrame->setBorderColors(ui::common::ColorTable(theme->accent().normal(0)));
        // Same stretch as the hidden content, so the frame fills exactly the part of the row that
        // the title and buttons had.
        mainLayout->addWidget(editorFrame, 1);
        auto* const frameLayout = new QHBoxLayout(editorFrame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        editor = new ui::controls::LineEdit(editorFrame);
        editor->setObjectName(QStringLiteral("packTitleEditor"));
        editor->setBorderEnabled(false);
        editor->setBackgroundColors(ui::common::ColorTable(QColor(Qt::transparent)));
        editor->setFocusFrameColors(ui::common::ColorTable(QColor(Qt::transparent)));
        if (auto const theme = ui::common::currentTheme()) {
            editor->setTextColors(theme->text());
            editor->setFont(theme->textFont());
        }
        // With both directions ignored, the editor's own size hints ask for no room; it fits into
        // the frame whatever the length of the text.
        editor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        editor->setText(title->text());
        frameLayout->addWidget(editor);
        // Queued to the owner, so the typed text is read when the request is delivered, not when
        // the field reports its end. If the editor has been closed by then, editingTitleText()
        // gives an empty string.
        connect(editor, &ui::controls::LineEdit::editingFinished, owner, &ItemWidget::endEditingRequest,
                Qt::QueuedConnection);
        // A child made after its parent was shown starts hidden, so the frame is shown here,
        // before the editor takes the focus.
        editorFrame->show();
        editor->selectAll();
        editor->setFocus(Qt::OtherFocusReason);
    }

    // Closes the editor without reading its text; whoever wants the text must take it first.
    // Calling it again does nothing, because the frame pointer is cleared.
    void endEditing()
    {
        if (!editorFrame)
            return;
        mainLayout->removeWidget(editorFrame);
        editorFrame->hide();
        // Deleted later because the call can come from inside the editor's own key handling:
        // Escape is emitted directly from keyPressEvent(). Clearing both pointers at once lets a
        // new editor be opened before the old one is gone.
        editorFrame->deleteLater();
        editorFrame = nullptr;
        editor = nullptr;
        content->show();
    }

    // Receives the requests and carries the tool tip; being this button's parent, it outlives it.
    ItemWidget* const owner;
    bool removable = false;
    bool pinned = false;
    bool moveToAvailable = false;
    NewItemMarker* marker = nullptr;
    ui::controls::SvgIconWidget* icon = nullptr;
    ui::controls::PlainText* title = nullptr;
    ui::controls::IconedButton* moveButton = nullptr;
    ui::controls::IconedButton* pinButton = nullptr;
    ui::controls::IconedButton* removeButton = nullptr;
    QWidget* content = nullptr;
    QHBoxLayout* mainLayout = nullptr;
    // Set and cleared together with the editor pointer; both are null while no editing goes on.
    // The layout and the child widgets hold no other record of the editing state.
    ui::controls::Frame* editorFrame = nullptr;
    ui::controls::LineEdit* editor = nullptr;

protected:
    // The icon has a single state id, 0, so only the visual part of the button's state is passed
    // on to it.
    void onStateChanged(ui::common::State const& state) override
    {
        BaseButton::onStateChanged(state);
        icon->transToState(ui::common::State(0, state.visualState()));
        updateTitleStyle();
        updateButtonsVisibility();
        update();
    }

    // Qt hands a key that a child ignores to its parent, so Escape can arrive here from the editor
    // as well as from the focused row. Other keys are ignored in turn and go on to the row's
    // parents, without BaseButton's key handling.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            emit owner->cancelEditingRequest();
            event->accept();
            return;
        }
        event->ignore();
    }

    // Paints just the hover background. Without hover nothing is drawn, and what lies behind the
    // row shows through.
    void paintEvent(QPaintEvent* event) override
    {
        if (!isHot())
            return;
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        QPainter painter(this);
        painter.fillRect(event->rect(), theme->controls().color(ui::common::State(0, ui::common::VisualState::normal)));
    }
};

// The body is a child widget, so Qt deletes it with the row; the raw pointer must not be deleted
// by hand.
ItemWidget::ItemWidget(QWidget* parent) : QWidget(parent), d(new Impl(this))
{
    auto* const column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(d);
}

ItemWidget::~ItemWidget() = default;

void ItemWidget::setTitle(QString const& title)
{
    d->title->setText(title);
    // Renewed here because one long name may replace another: the elided state then stays true,
    // yet the tip must show the new text.
    d->updateToolTip(d->title->isRenderedTextElided());
}

QString ItemWidget::title() const
{
    return d->title->text();
}

void ItemWidget::setPinned(bool pinned)
{
    if (d->pinned == pinned)
        return;
    d->pinned = pinned;
    d->pinButton->activateState(pinned ? pinnedStateId : unpinnedStateId);
    // The pin button's visibility depends on the flag even without the pointer: pinning makes it
    // stay, unpinning hides it.
    d->updateButtonsVisibility();
}

void ItemWidget::setRemovable(bool removable)
{
    d->removable = removable;
}

void ItemWidget::setMoveToAvailable(bool available)
{
    d->moveToAvailable = available;
}

void ItemWidget::setNotify(bool notify)
{
    d->marker->setVisible(notify);
}

void ItemWidget::beginTitleEditing()
{
    d->beginEditing();
}

// The editor pointer is the editing state itself, so this turns false as soon as endTitleEditing()
// returns, before the old editor is deleted.
bool ItemWidget::isTitleEditing() const
{
    return d->editor != nullptr;
}

QString ItemWidget::editingTitleText() const
{
    return d->editor ? d->editor->text() : QString();
}

void ItemWidget::endTitleEditing()
{
    d->endEditing();
}

} // namespace ui::tools::effects::pack

#include "moc_pack_item_widget.cpp"
