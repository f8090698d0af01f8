/*
 * Keeps a section's header in step with the body held in its roll frame. The frame is the source
 * of truth: hasWidget and isRolledOut decide the arrow, the title colour, the switch and whether
 * hideable header content shows, and the update methods read them afresh. Clicks become signals,
 * which the owner answers through setContent or clearContent; both change the frame first and
 * refresh the header afterwards. The title is a label and an editor stacked in one place and
 * swapped as the pointer comes and goes. Theme colours are cached on a theme change, and painting
 * uses the cached background.
 */
#include "ui/tools/tool_expander.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/base_button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ui::tools {

namespace {

// The arrow's pictures: 0 while the body is out (it folds), 1 otherwise (it opens).
int const arrowFoldsState = 0;
int const arrowOpensState = 1;

} // namespace

// A QObject so that it can be the receiver of the connections below: once the section destroys it,
// Qt drops them along with queued calls still pending. The slots are connected by member pointer,
// so it needs no Q_OBJECT.
class ToolExpander::Impl : public QObject
{
public:
    // Runs while the section's own d is still null, so nothing here may call a ToolExpander method
    // that uses d. owner->update() is fine, as it merely schedules a paint.
    Impl(ToolExpander* owner, bool withSwitch) : owner(owner)
    {
        using common::theme::ThemeManager;

        header = new controls::BaseButton(owner);
        header->setObjectName(QStringLiteral("toolExpanderHeader"));
        header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        header->setCursor(Qt::PointingHandCursor);
        connect(header, &controls::BaseButton::clicked, this, &Impl::onHeaderClicked, Qt::QueuedConnection);
        connect(header, &controls::BaseButton::stateChanged, this, &Impl::updateStates, Qt::QueuedConnection);

        arrow = new controls::SvgIconWidget(QStringLiteral("tools/tool_expander/state"), header);
        arrow->setObjectName(QStringLiteral("toolExpanderArrow"));
        QSizePolicy arrowPolicy = arrow->sizePolicy();
        // updateStateIcon hides the arrow while there is no body; keeping its space stops the
        // title from jumping sideways when a body comes or goes.
        arrowPolicy.setRetainSizeWhenHidden(true);
        arrow->setSizePolicy(arrowPolicy);

        titleStack = new QStackedLayout;
        titleStack->setContentsMargins(0, 0, 0, 0);
        titleStack->setSpacing(0);
        title = new controls::PlainText(header);
        title->setObjectName(QStringLiteral("toolExpanderTitle"));
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        title->setFixedHeight(int(30_dpy));
        title->setCursor(Qt::PointingHandCursor);
        connect(title, &controls::PlainText::isHoveredChanged, this, &Impl::onTitleIsHoveredChanged,
                Qt::QueuedConnection);
        titleEditor = new controls::LineEdit(header);
        titleEditor->setObjectName(QStringLiteral("toolExpanderTitleEditor"));
        titleEditor->setFixedHeight(int(30_dpy));
        connect(titleEditor, &controls::LineEdit::isHoveredChanged, this, &Impl::onTitleEditIsHoveredChanged,
                Qt::QueuedConnection);
        // Not queued, unlike the connections around it: the label is back and changedTitle is sent
        // before the editor's signal returns.
        connect(titleEditor, &controls::LineEdit::editingFinished, this, &Impl::onTitleEditingFinished);
        titleStack->addWidget(title);
        titleStack->addWidget(titleEditor);
        titleStack->setCurrentIndex(0);
        // Only an editable title takes the pointer; otherwise a click on it is the header's.
        applyTitleEditable();

        headerLayout = new QHBoxLayout(header);
        headerLayout->setContentsMargins(0, int(8_dpy), int(8_dpx), int(8_dpy));
        headerLayout->setSpacing(0);
        headerLayout->addWidget(arrow, 0, Qt::AlignVCenter);
        headerLayout->addLayout(titleStack);
        headerLayout->setAlignment(titleStack, Qt::AlignLeft | Qt::AlignVCenter);
        headerLayout->addStretch(1);
        if (withSwitch) {
            switchLayout = new QHBoxLayout;
            switchLayout->setContentsMargins(0, 0, 0, 0);
            switchLayout->setSpacing(0);
            headerLayout->addLayout(switchLayout);
        }

        frame = new containers::RollFrame(containers::RollOrientation::Vertical, owner);
        frame->setObjectName(QStringLiteral("toolExpanderBody"));
        frame->setGeometryRule(containers::GeometryRule::FollowFrame);
        // Both ends of a roll refresh the header, because the arrow and the header content depend
        // on isRolledOut and nothing polls the frame.
        connect(frame, &containers::RollFrame::rolledIn, this, &Impl::updateStateIcon, Qt::QueuedConnection);
        connect(frame, &containers::RollFrame::rolledOut, this, &Impl::updateStateIcon, Qt::QueuedConnection);

        auto* const column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(header);
        column->addWidget(frame);
        // Takes up spare height, so header and body stay at the top when the section is given more
        // room than it needs.
        column->addStretch(1);

        if (ThemeManager* const manager = common::themeManager())
            connect(manager, &ThemeManager::themeChanged, this, &Impl::onThemeChanged, Qt::QueuedConnection);
        // Called directly once, since themeChanged reports later changes but not the theme already
        // in force.
        onThemeChanged();
        updateTitleColor();
        updateStateIcon();
        if (switchLayout)
            updateContentSwitch();
    }

    void onHeaderClicked()
    {
        // Without a body there is nothing to roll, so the click just asks for one. Whether it then
        // opens is decided by the expand argument of the owner's setContent, which also sends
        // changeExpand.
        if (!frame->hasWidget()) {
            emit owner->createContent();
            return;
        }
        if (frame->isRolledOut()) {
            frame->rollIn();
            emit owner->changeExpand(false);
        } else {
            frame->rollOut();
            emit owner->changeExpand(true);
        }
    }

    // The switch flipped itself on the click; it is put back to what the section holds once the owner has
    // answered (a body made or removed at once sets it again through setContent or clearContent), so an owner that
    // refuses leaves it as it was.
    void contentManage()
    {
        // The frame decides which request goes out, not the switch's checked state, which the
        // click has already flipped.
        if (frame->hasWidget())
            emit owner->removeContent();
        else
            emit owner->createContent();
        updateContentSwitch();
    }

    // Does nothing in a section built without a switch. Otherwise the first call creates the
    // switch and later ones just set it, so it can be called after any change of the body.
    void updateContentSwitch()
    {
        if (!switchLayout)
            return;
        if (!contentSwitch) {
            contentSwitch = new controls::CheckBox(nullptr, false, controls::CheckBox::SwitcherStyle);
            contentSwitch->setObjectName(QStringLiteral("toolExpanderSwitch"));
            contentSwitch->setChecked(false);
            // switchLayout is nested in the header's layout, so adding the switch here also makes
            // it a child of the header.
            switchLayout->addWidget(contentSwitch, 0, Qt::AlignRight | Qt::AlignVCenter);
            connect(contentSwitch, &controls::BaseButton::clicked, this, &Impl::contentManage, Qt::QueuedConnection);
        }
        contentSwitch->setChecked(frame->hasWidget());
    }

    void updateStates()
    {
        updateTitleColor();
        updateStateIcon();
    }

    void updateStateIcon()
    {
        bool const out = frame->isRolledOut();
        // Non-hideable header content is left as its owner set it; this neither shows nor hides
        // it.
        if (headerContent && titleContentHideable)
            headerContent->setVisible(out);
        common::VisualState const pointed = header->currentState().visualState();
        bool const hovered = pointed == common::VisualState::hover || pointed == common::VisualState::pressed;
        // Pressed counts as hover, and the remaining states as normal. An open body under a
        // pressed header gives State(0, hover); a closed body with the pointer elsewhere gives
        // State(1, normal).
        arrow->transToState(common::State(out ? arrowFoldsState : arrowOpensState,
                                          hovered ? common::VisualState::hover : common::VisualState::normal));
        arrow->setVisible(frame->hasWidget());
    }

    void updateTitleColor()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        common::VisualState const pointed = header->currentState().visualState();
        // underMouse covers the whole section, including its child widgets, while the header's
        // state speaks for the header alone. With a body present the result no longer matters, as
        // the title then has the hover colour anyway.
        bool const hovered =
            owner->underMouse() || pointed == common::VisualState::hover || pointed == common::VisualState::pressed;
        common::ColorTable const text = theme->text();
        title->setTextColor(frame->hasWidget() || hovered ? text.hover(0) : text.normal(0));
    }

    void onTitleIsHoveredChanged()
    {
        // The call is queued, so the hover is read again here: the pointer may have left the label
        // in the meantime.
        if (titleEditable && title->isHovered() && !titleEditor->isHovered())
            titleStack->setCurrentIndex(1);
    }

    void onTitleEditIsHoveredChanged()
    {
        if (!titleEditable || titleEditor->isHovered())
            return;
        QPoint const pointer = title->mapFromGlobal(QCursor::pos());
        // The editor stays while the pointer is still over the title's place, and also while it
        // has the focus, so moving the pointer away in the middle of typing does not close it. In
        // that case onTitleEditingFinished brings the label back.
        if (!title->rect().contains(pointer) && !titleEditor->hasFocus())
            titleStack->setCurrentIndex(0);
    }

    void onTitleEditingFinished()
    {
        titleStack->setCurrentIndex(0);
        emit owner->changedTitle();
    }

    void onThemeChanged()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        // Kept for paintEvent. If no theme has been available yet the colour remains invalid, and
        // paintEvent then fills nothing.
        backgroundColor = theme->backgroundLight();
        owner->update();
        title->setFont(theme->titleFont());
        updateTitleColor();

        common::ColorTable const accent = theme->accent();
        common::ColorTable focusFrame(backgroundColor, accent.disabled(0), accent.disabled(0), backgroundColor);
        focusFrame.setStateColors(1, accent.normal(0));
        titleEditor->setFocusFrameColors(focusFrame);
        titleEditor->setBackgroundColors(common::ColorTable(backgroundColor));
        titleEditor->setTextColors(theme->text());
        titleEditor->setFont(theme->titleFont());
    }

    // Must follow each change of titleEditable. A label that is transparent to the mouse gets no
    // mouse events of its own, so the header beneath receives the click.
    void applyTitleEditable()
    {
        title->setAttribute(Qt::WA_TransparentForMouseEvents, !titleEditable);
        title->setMouseTracking(titleEditable);
    }

    // Takes the widget out of the layout but leaves it a child of the header, because it belongs
    // to the section's owner. If the owner has deleted it already, the QPointer is null and there
    // is nothing to do.
    void removeHeaderContent()
    {
        if (!headerContent)
            return;
        headerLayout->removeWidget(headerContent);
        headerContent = nullptr;
    }

    void insertHeaderContent(QWidget* content)
    {
        // Just before the switch, or at the end without one.
        int const at = switchLayout ? headerLayout->indexOf(switchLayout) : headerLayout->count();
        // With a switch the layout holds arrow 0, title 1, stretch 2, switch 3, so the content
        // goes in at 3 and the switch moves to 4. Without one, count() is 3 and the content is
        // appended. The caller must have removed earlier header content, as only one pointer is
        // kept.
        headerLayout->insertWidget(at, content, 0, Qt::AlignRight | Qt::AlignVCenter);
        headerContent = content;
    }

    ToolExpander* const owner;
    // The widgets and layouts below belong to Qt's parent tree under the section; Impl deletes
    // none of them.
    controls::BaseButton* header = nullptr;
    controls::SvgIconWidget* arrow = nullptr;
    // Null in a section without a switch; the other methods test this pointer to find out.
    QHBoxLayout* switchLayout = nullptr;
    // Null until updateContentSwitch first creates it.
    controls::CheckBox* contentSwitch = nullptr;
    controls::PlainText* title = nullptr;
    controls::LineEdit* titleEditor = nullptr;
    containers::RollFrame* frame = nullptr;
    // The owner's; it may delete it while the section still lists it.
    QPointer<QWidget> headerContent;
    bool titleContentHideable = true;
    bool titleEditable = false;
    QHBoxLayout* headerLayout = nullptr;
    QStackedLayout* titleStack = nullptr;
    QColor backgroundColor;
};

ToolExpander::ToolExpander(bool withSwitch, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, withSwitch))
{}

// Defined here because unique_ptr needs the complete Impl to delete it.
ToolExpander::~ToolExpander() = default;

void ToolExpander::setHeaderTitle(QString const& title)
{
    d->title->setText(title);
    // Reads the text back from the label, so the two hold the same string when editing starts.
    d->titleEditor->setText(d->title->text());
}

QString ToolExpander::getTitle() const
{
    return d->titleEditor->text();
}

void ToolExpander::setHeaderTitleEditable(bool editable)
{
    d->titleEditable = editable;
    d->applyTitleEditable();
}

void ToolExpander::setHeaderTitleEditFixedSize(int width, int height)
{
    d->titleEditor->setFixedSize(width, height);
}

void ToolExpander::setContent(QWidget* content, bool expand, QWidget* headerContent)
{
    clearContent();
    if (content) {
        // The body must be in the frame before the switch is refreshed, since the switch shows
        // hasWidget, and before the frame rolls out.
        d->frame->setWidget(content);
        d->updateContentSwitch();
        if (expand) {
            d->frame->rollOut();
            emit changeExpand(true);
        }
    }
    if (headerContent)
        d->insertHeaderContent(headerContent);
    // Last, so that header content inserted just above also gets its visibility from the frame's
    // present state.
    d->updateTitleColor();
    d->updateStateIcon();
}

// Can be called with nothing to clear, as the steps check for themselves. It sends no
// changeExpand, so an owner that tracks the open state must note the closing itself.
void ToolExpander::clearContent()
{
    // Also a body still rolling out: the frame would otherwise finish opening round nothing.
    if (!d->frame->isRolledIn())
        d->frame->rollIn();
    d->removeHeaderContent();
    if (d->frame->hasWidget())
        d->frame->setWidget(nullptr);
    d->updateContentSwitch();
    d->updateStateIcon();
}

bool ToolExpander::haveContent() const
{
    return d->frame->hasWidget();
}

void ToolExpander::setTitleContentIsHideable(bool hideable)
{
    d->titleContentHideable = hideable;
}

std::chrono::milliseconds ToolExpander::expansionDuration() const
{
    return d->frame->rollingDuration();
}

void ToolExpander::paintEvent(QPaintEvent* event)
{
    if (!d->backgroundColor.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), d->backgroundColor);
}

} // namespace ui::tools

#include "moc_tool_expander.cpp"
