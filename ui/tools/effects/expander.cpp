/*
 * Builds a header row over one content widget and keeps the row's look in step with three flags:
 * folded, hovered and enabled. Folding, enabling, setting the content and the mouse entering or
 * leaving each change a flag held in Header and then call its refresh(), which turns the flags
 * into icons, buttons and colours. Clicks travel the other way, from the buttons through queued
 * connections to the Expander's signals, and change nothing here by themselves. Qt's parent tree
 * owns the widgets; Impl holds plain pointers to them.
 */
#include "ui/tools/effects/expander.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/base_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::tools::effects {

namespace {

using ui::common::State;
using ui::common::VisualState;

// A hidden widget normally gives up its place in a layout. With this policy it keeps it, so the
// title does not change width as the buttons come and go with the mouse.
QSizePolicy keepingSpace(QSizePolicy policy)
{
    policy.setRetainSizeWhenHidden(true);
    return policy;
}

// The section's header row; its buttons drive the expander's signals.
class Header : public QWidget
{
public:
    explicit Header(Expander* owner) : owner(owner)
    {
        stateIcon = new controls::SvgIconWidget(QStringLiteral("tools/tool_expander/state"), this);
        packIcon = new controls::SvgIconWidget(QStringLiteral("tools/effects/effect_pack_icon"), this);
        title = new controls::PlainText(this);
        title->setObjectName(QStringLiteral("expanderTitle"));
        title->setElidedText(true);
        // Ignored lets the title be narrower than its text wants, so a long one is elided instead
        // of pushing the buttons out of the row.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
        visibility = new controls::IconedButton(QStringLiteral("tools/effects/effect_visibility"), this);
        visibility->setObjectName(QStringLiteral("expanderVisibility"));
        visibility->setSizePolicy(keepingSpace(visibility->sizePolicy()));
        // Queued, so the signal goes out only after the button has finished handling the click; a
        // receiver may then remove the whole section without deleting a button that is still on
        // the call stack.
        connect(visibility, &controls::BaseButton::clicked, owner, &Expander::visibleClicked, Qt::QueuedConnection);
        remove = new controls::IconedButton(QStringLiteral("tools/effects/remove_selected_effect"), this);
        remove->setObjectName(QStringLiteral("expanderRemove"));
        remove->setSizePolicy(keepingSpace(remove->sizePolicy()));
        connect(remove, &controls::BaseButton::clicked, owner, &Expander::removeClicked, Qt::QueuedConnection);

        auto* const row = new QHBoxLayout(this);
        row->setContentsMargins(0, int(8_dpy), int(16_dpx), int(8_dpy));
        row->setSpacing(0);
        row->addWidget(stateIcon, 0, Qt::AlignVCenter);
        row->addWidget(packIcon, 0, Qt::AlignVCenter);
        row->addSpacing(int(8_dpx));
        row->addWidget(title, 1, Qt::AlignLeft | Qt::AlignVCenter);
        row->addSpacing(int(8_dpx));
        row->addWidget(visibility, 0, Qt::AlignVCenter);
        row->addSpacing(int(8_dpx));
        row->addWidget(remove, 0, Qt::AlignVCenter);
        refresh();
    }

    // Derives the whole look from the flags, so set the flag first and call this after. For
    // instance, folded and not enabled gives State(1, disabled) for the arrow and State(0,
    // disabled) for the pack icon.
    void refresh()
    {
        VisualState const look = enabled ? VisualState::hover : VisualState::disabled;
        stateIcon->setState(State(collapsed ? 1 : 0, look));
        packIcon->setState(State(0, look));
        visibility->activateState(enabled ? 1 : 0);
        // A section that is not enabled keeps this button on show without the mouse; the remove
        // button below depends on the mouse alone.
        visibility->setVisible(hovered || !enabled);
        remove->activateState(enabled ? 1 : 0);
        remove->setVisible(hovered);
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme()) {
            title->setFont(theme->textFont());
            title->setTextColor(theme->text().color(State(0, look)));
        }
    }

    Expander* const owner;
    controls::SvgIconWidget* stateIcon = nullptr;
    controls::SvgIconWidget* packIcon = nullptr;
    controls::PlainText* title = nullptr;
    controls::IconedButton* visibility = nullptr;
    controls::IconedButton* remove = nullptr;
    bool collapsed = false;
    bool hovered = false;
    // Matches the look the constructor's refresh() draws, so setItemEnabled(false) on a new
    // section changes nothing.
    bool enabled = false;
};

} // namespace

class Expander::Impl
{
public:
    // Runs while the owner's d is still unset, so nothing called from here may use an Expander
    // method that reads d.
    explicit Impl(Expander* owner) : owner(owner)
    {
        header = new Header(owner);
        headerButton = new controls::BaseButton(nullptr);
        headerButton->setObjectName(QStringLiteral("expanderHeader"));
        headerButton->setCursor(Qt::PointingHandCursor);
        QObject::connect(headerButton, &controls::BaseButton::clicked, owner, &Expander::clicked, Qt::QueuedConnection);
        auto* const buttonLayout = new QVBoxLayout(headerButton);
        buttonLayout->setContentsMargins(0, 0, 0, 0);
        buttonLayout->setSpacing(0);
        // Makes the header a child of the button, in place of the owner it was created with.
        buttonLayout->addWidget(header);

        auto* const column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(headerButton);
        contentLayout = new QVBoxLayout;
        contentLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout->setSpacing(0);
        column->addLayout(contentLayout);

        // The owner is the context object: a theme change still queued when the section dies is
        // dropped, so the lambda never runs on a deleted Impl.
        if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
            QObject::connect(
                manager, &ui::common::theme::ThemeManager::themeChanged, owner, [this] { header->refresh(); },
                Qt::QueuedConnection);
    }

    Expander* const owner;
    Header* header = nullptr;
    controls::BaseButton* headerButton = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* contentLayout = nullptr;
};

Expander::Expander() : d(std::make_unique<Impl>(this)) {}

Expander::~Expander() = default;

void Expander::collapse()
{
    if (!d->content)
        return;
    d->content->hide();
    d->header->collapsed = true;
    d->header->refresh();
}

void Expander::expand()
{
    if (!d->content)
        return;
    d->content->show();
    d->header->collapsed = false;
    d->header->refresh();
}

bool Expander::isCollapsed() const
{
    // Answers from the flag, not from the content's real visibility: hiding the content from
    // outside does not change it.
    return d->header->collapsed;
}

void Expander::setTitle(QString const& title)
{
    d->header->title->setText(title);
}

QString Expander::title() const
{
    return d->header->title->text();
}

void Expander::setItemEnabled(bool enabled)
{
    if (enabled == d->header->enabled)
        return;
    d->header->enabled = enabled;
    d->header->refresh();
}

void Expander::setContent(QWidget* content)
{
    // Setting the same widget again must stop here, or the code below would schedule the live
    // content for deletion.
    if (content == d->content)
        return;
    if (d->content) {
        d->contentLayout->removeWidget(d->content);
        // Deleted later, since the call may come from one of the old content's own handlers.
        d->content->deleteLater();
    }
    d->content = content;
    if (content) {
        // Only a content hidden on purpose counts as folded: a widget not shown yet is hidden as well.
        bool const hidden = content->isHidden() && content->testAttribute(Qt::WA_WState_ExplicitShowHide);
        // The hidden state has to be read before this call: it reparents the content, and Qt hides
        // a widget as it changes parent.
        d->contentLayout->addWidget(content);
        d->header->collapsed = hidden;
    }
    // With null content the fold flag keeps its last value.
    d->header->refresh();
}

QWidget* Expander::content() const
{
    return d->content;
}

// Qt sends a parent no leave event when the mouse moves onto its child, so the buttons stay on
// show over the content too.
void Expander::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    d->header->hovered = true;
    d->header->refresh();
}

void Expander::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    d->header->hovered = false;
    d->header->refresh();
}

} // namespace ui::tools::effects

#include "moc_expander.cpp"
