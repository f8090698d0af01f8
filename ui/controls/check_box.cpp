/*
 * Keeps an on/off value and shows it through an indicator beside a text label. A click on the
 * indicator is passed on as the control's own clicked, so that every click ends in
 * Impl::onClicked, which flips the value and then the indicator. Looks travel apart from the
 * value: onStateChanged fades the text colour and brings the indicator in line with the control,
 * and a change of the indicator's own look runs the same comparison again. A theme change
 * refreshes the text font and those colours that do not belong to the caller.
 */
#include "ui/controls/check_box.h"

#include "ui/common/color_table.h"
#include "ui/common/colored_state.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_mark.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/switcher.h"

#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>

namespace ui::controls {

namespace {

constexpr int textTransitionMs = 80;

// Which of two looks wins when the control and its indicator disagree.
int weight(ui::common::VisualState state)
{
    // Disabled outranks pressed, pressed outranks hover, and normal gives way to all three.
    switch (state) {
    case ui::common::VisualState::disabled:
        return 3;
    case ui::common::VisualState::pressed:
        return 2;
    case ui::common::VisualState::hover:
        return 1;
    case ui::common::VisualState::normal:
        break;
    }
    return 0;
}

} // namespace

// It has no QObject parent; the unique_ptr in CheckBox owns it. It therefore goes before the child
// widgets do, and its connections end with it, so signals from the children being deleted later no
// longer reach it.
class CheckBox::Impl : public QObject
{
public:
    Impl(CheckBox* owner, BaseButton* handedIn, bool topAligned, Style style)
        : owner(owner), indicator(handedIn), externalIndicator(handedIn != nullptr), topAligned(topAligned),
          style(style == CheckMarkStyle ? CheckMarkStyle : SwitcherStyle)
    {
        if (!indicator) {
            // The parameter still holds the number as passed, the member the one reduced to the
            // two known styles: a style of 7 is stored as SwitcherStyle and builds a switch here.
            if (this->style == SwitcherStyle) {
                auto* const switcher = new Switcher(owner);
                switcher->setFixedWidth(ui::common::types::DPIX(27));
                switcher->setThumbWidth(static_cast<double>(ui::common::types::DPIX(10)));
                switcher->setFixedHeight(ui::common::types::DPIY(16));
                indicator = switcher;
            } else {
                auto* const mark = new CheckMark(owner);
                mark->setFixedSize(ui::common::types::DPIX(16), ui::common::types::DPIY(16));
                indicator = mark;
            }
        }
        text = new PlainText(owner);
        // The look of a disabled text comes from the disabled entry of textColor's table, so the
        // label's own disabled opacity is set to 1.0.
        text->setDisabledOpacity(1.0);

        // The control's own handler is connected before any user's, so that their slots read the new value.
        connect(indicator, &BaseButton::clicked, owner, &BaseButton::clicked);
        connect(owner, &BaseButton::clicked, this, &Impl::onClicked);
        connect(&textColor, &ui::common::ColoredState::currentColorChanged, this, &Impl::animationTextColorChanged);
        connect(indicator, &BaseButton::stateChanged, this, &Impl::followControlLook);

        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(ui::common::types::DPIX(10));
        if (topAligned) {
            indicatorLayout = new QHBoxLayout;
            indicatorLayout->setContentsMargins(0, 0, 0, 0);
            indicatorLayout->setSpacing(0);
            indicatorLayout->addWidget(indicator, 0, Qt::AlignLeft | Qt::AlignTop);
            textLayout = new QHBoxLayout;
            textLayout->setContentsMargins(0, 0, 0, 0);
            textLayout->setSpacing(0);
            textLayout->addWidget(text, 0, Qt::AlignLeft | Qt::AlignTop);
            layout->addLayout(indicatorLayout);
            layout->addLayout(textLayout);
        } else {
            // Adding the indicator to a layout installed on the owner makes it a child of the
            // check box, so a switch handed in by the caller is from then on deleted together with
            // it.
            layout->addWidget(indicator, 0, Qt::AlignLeft | Qt::AlignVCenter);
            auto* const textBox = new QHBoxLayout;
            textBox->setContentsMargins(0, ui::common::types::DPIY(1), 0, 0);
            textBox->addWidget(text, 0, Qt::AlignVCenter);
            layout->addLayout(textBox);
        }
        // Room beyond what the two need stays right of the text, so that a stretched box keeps its text beside
        // the indicator.
        layout->addStretch(1);

        text->hide();
        indicator->activateState(0);
        if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        // The signal tells only of later changes, so the theme already in force is applied by
        // hand.
        onThemeChanged();
    }

    void onThemeChanged()
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        if (!theme)
            return;
        text->setFont(theme->textFont());
        // The cast holds because an indicator that was not handed in and has this style was
        // created as a Switcher in the constructor. A switch of the caller's is skipped, which
        // leaves its colours alone.
        if (!externalIndicator && style == SwitcherStyle) {
            auto* const switcher = static_cast<Switcher*>(indicator);
            switcher->setBackgroundColor(Switcher::themeBackgroundColors(*theme));
            switcher->setThumbColor(Switcher::themeThumbColors(*theme));
        }
        if (!customTextColor) {
            // Normal, hover and pressed share one colour, so the text does not react to the
            // pointer; only disabling the control starts a visible fade.
            QColor const normal = theme->text().pressed(0);
            textColor.setTable(ui::common::ColorTable(normal, normal, normal, theme->text().disabled(0)));
        }
        // Comes after the font is set, because the margins are worked out from the height of the
        // text.
        updateTopAlignedMargins();
    }

    // The indicator and the first line of the text share a centre line; an odd pixel goes above the text.
    void updateTopAlignedMargins()
    {
        if (!topAligned)
            return;
        // The lower of the two is pushed down by half the difference. With an indicator of 16, a
        // text of 19 gives the indicator a top margin of 1 and the text 0; a text of 13 gives the
        // indicator 0 and the text 3 / 2 + 1 = 2.
        int const indicatorHeight = ui::common::types::DPIY(16);
        int const textHeight = text->minimumSizeHint().height();
        int const both = std::max(indicatorHeight, textHeight);
        indicatorLayout->setContentsMargins(0, (both - indicatorHeight) / 2, 0, 0);
        textLayout->setContentsMargins(0, (both - textHeight) / 2 + (both - textHeight) % 2, 0, 0);
    }

    void onClicked()
    {
        checked = !checked;
        indicator->activateState(checked ? 1 : 0);
    }

    // The indicator shows the look of the whole control: the pointer over the text or a press on it lights the
    // indicator as the pointer over the indicator itself does. Its own look wins where it is the stronger one
    // (the press that lands on the indicator).
    void followControlLook()
    {
        if (!indicator->isEnabled())
            return;
        ui::common::VisualState const control = owner->currentState().visualState();
        // The comparison must stay strict. Setting the look can make the indicator emit
        // stateChanged, which calls this method again; by then the two weights are equal and the
        // chain ends. Example: with the pointer on the text, hover (1) beats normal (0) and is
        // copied, while a pressed indicator (2) under a hovered control (1) keeps its look.
        if (weight(control) > weight(indicator->currentState().visualState()))
            indicator->setVisualState(control);
    }

    void onControlLookChanged()
    {
        // The indicator's own rule first, so that a look the control has left does not stay on it.
        indicator->updateState();
        followControlLook();
    }

    void animationTextColorChanged() { text->setTextColor(textColor.currentColor()); }

    CheckBox* owner;
    BaseButton* indicator;
    PlainText* text = nullptr;
    bool checked = false;
    bool externalIndicator;
    bool customTextColor = false;
    bool topAligned;
    // Both layouts are set only for a top-aligned box; updateTopAlignedMargins returns before
    // using them otherwise.
    QHBoxLayout* indicatorLayout = nullptr;
    QHBoxLayout* textLayout = nullptr;
    ui::common::ColoredState textColor;
    Style style;
};

CheckBox::CheckBox(QWidget* parent, bool topAligned, Style style)
    : BaseButton(parent), d(std::make_unique<Impl>(this, nullptr, topAligned, style))
{}

// A null switch counts as none handed in: Impl then builds its own and colours it from the theme.
CheckBox::CheckBox(Switcher* switcher, QWidget* parent)
    : BaseButton(parent), d(std::make_unique<Impl>(this, switcher, false, SwitcherStyle))
{}

CheckBox::~CheckBox() = default;

bool CheckBox::isChecked() const
{
    return d->checked;
}

void CheckBox::setChecked(bool checked)
{
    // The same two steps as in onClicked, but with the given value and without clicked, so a slot
    // connected to clicked can call this without starting another round.
    d->checked = checked;
    d->indicator->activateState(checked ? 1 : 0);
}

QString CheckBox::text() const
{
    return d->text->text();
}

void CheckBox::setText(QString const& text)
{
    d->text->setText(text);
    d->text->setVisible(!text.isEmpty());
}

bool CheckBox::wordWrap() const
{
    return d->text->wordWrap();
}

void CheckBox::setWordWrap(bool wordWrap)
{
    d->text->setWordWrap(wordWrap);
}

ui::common::ColorTable CheckBox::textColor() const
{
    return d->textColor.table();
}

void CheckBox::setTextColor(ui::common::ColorTable const& table)
{
    d->customTextColor = true;
    d->textColor.setTable(table);
}

void CheckBox::onStateChanged(ui::common::State const& state)
{
    // d stays null until the constructor of Impl has returned, so a change of state arriving
    // before that has nothing to update.
    if (!d)
        return;
    d->textColor.transToState(state, textTransitionMs);
    d->onControlLookChanged();
}

void CheckBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && d) {
        // The label was given a font of its own from the theme, so it does not simply inherit the
        // control's font and has to be handed it. The margins follow, since the height of the text
        // may have changed.
        d->text->setFont(font());
        d->updateTopAlignedMargins();
    }
    BaseButton::changeEvent(event);
}

} // namespace ui::controls

#include "moc_check_box.cpp"
