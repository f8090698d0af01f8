#include "ui/controls/flat_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/button_look.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/fonts.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/dpi.h"
#include "ui/platform/event/native_mouse_event_tracker.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace ui::controls {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;

namespace {

QColor flatClear(QColor color)
{
    color.setAlpha(0);
    return color;
}

ColorTable flatTable(char const* normal, char const* hover, char const* pressed, char const* disabled)
{
    return ColorTable(QColor(normal), QColor(hover), QColor(pressed), QColor(disabled));
}

// A frame that shows only while pressed: the colour itself when pressed, cleared otherwise.
ColorTable pressedOnly(QColor const& color)
{
    return ColorTable(flatClear(color), flatClear(color), color, flatClear(color));
}

// The theme's text as most styles write it: its pressed colour whenever enabled.
ColorTable pressedText(ColorTable const& text, QColor const& disabled)
{
    QColor const pressed = text.pressed(0);
    return ColorTable(pressed, pressed, pressed, disabled);
}

// A disabled button never stands out more from the window than an enabled one: where the theme's disabled fill
// would, it takes the window's light ground instead.
ColorTable withDimDisabled(ColorTable table, ui::common::theme::Theme const& theme)
{
    QColor const ground = theme.backgroundMiddle();
    if (button_look::contrastRatio(table.disabled(0), ground) > button_look::contrastRatio(table.normal(0), ground))
        table.setColor(State(0, VisualState::disabled), theme.backgroundLight());
    return table;
}

struct StyleColors
{
    ColorTable background;
    ColorTable border;
    ColorTable text;
};

StyleColors themedColors(FlatButton::Style style, ui::common::theme::Theme const& theme)
{
    ColorTable const accent = theme.accent();
    ColorTable const second = theme.second();
    ColorTable const controls = theme.controls();
    ColorTable const text = theme.text();
    ColorTable const textAccent = theme.textAccent();
    ColorTable const secondText = pressedText(text, text.disabled(0));
    // A disabled toggle's text fades to the theme's disabled text as every other style's does; the normal text
    // beside the pressed one hardly showed that it was disabled.
    ColorTable const toggleText = pressedText(text, text.disabled(0));
    StyleColors colors;
    button_look::AccentFill checkedFill;
    switch (style) {
    case FlatButton::Accent: {
        // White text on the theme's first accent step can be too faint to read: the fill starts at the first step
        // of the accent table on which the accent text reads, and a press keeps the hover fill while the frame
        // says it is pressed.
        button_look::AccentFill const fill = button_look::readableAccentFill(accent, textAccent.normal(0));
        colors.background = accent;
        colors.background.setStateColors(0, fill.normal, fill.hover, fill.hover, accent.disabled(0));
        colors.border = pressedOnly(fill.normal == accent.pressed(0) ? accent.normal(0) : accent.pressed(0));
        colors.text = textAccent;
        break;
    }
    case FlatButton::Second:
        colors.background = withDimDisabled(second, theme);
        colors.background.setColor(State(0, VisualState::pressed), second.hover(0));
        colors.border = pressedOnly(accent.pressed(0));
        colors.text = secondText;
        break;
    case FlatButton::Transparent:
        colors.background =
            ColorTable(flatClear(second.normal(0)), second.normal(0), second.normal(0), flatClear(second.normal(0)));
        colors.border = pressedOnly(accent.pressed(0));
        colors.text = secondText;
        break;
    case FlatButton::Controls:
        colors.background = controls;
        colors.border = pressedOnly(accent.normal(0));
        colors.text = secondText;
        break;
    case FlatButton::Toggle: {
        // Pressed, the text stays the theme's pressed text on an accent fill: the first accent step it reads on.
        colors.background =
            ColorTable(controls.normal(0), controls.hover(0),
                       button_look::readableAccent(accent, toggleText.pressed(0)), controls.disabled(0));
        // A toggled button's text must read on its accent fill, as on the accent button.
        checkedFill = button_look::readableAccentFill(accent, textAccent.hover(0));
        // A disabled toggle that is on keeps its accent, half faded into the disabled controls colour, with the
        // accent text faded on it: the theme's own disabled accent is the night theme's off grey, so that a choice
        // that is selected but not available looked unselected.
        QColor const dimmedFill = button_look::over(checkedFill.normal, 0.5, controls.disabled(0));
        colors.background.setStateColors(1, checkedFill.normal, checkedFill.hover, checkedFill.hover, dimmedFill);
        colors.background.setStateColorsFromTable(2, colors.background, 1);
        colors.border = ColorTable(Qt::transparent, Qt::transparent, Qt::transparent, Qt::transparent);
        colors.text = toggleText;
        colors.text.setStateColors(1, textAccent.hover(0), textAccent.hover(0), textAccent.hover(0),
                                   button_look::over(textAccent.hover(0), 0.75, dimmedFill));
        break;
    }
    case FlatButton::TransparentToggle:
        // At rest it is clear, and so it stays when disabled: a disabled box would stand out more than the
        // enabled button. Toggled, it carries the accent text on the accent fill, as the toggle does; the theme's
        // dark day text would not read on the accent.
        colors.background =
            ColorTable(flatClear(controls.hover(0)), controls.hover(0),
                       button_look::readableAccent(accent, toggleText.pressed(0)), flatClear(controls.hover(0)));
        checkedFill = button_look::readableAccentFill(accent, textAccent.hover(0));
        colors.background.setStateColors(1, checkedFill.normal, checkedFill.hover, checkedFill.hover,
                                         accent.disabled(0));
        colors.border = ColorTable(Qt::transparent, Qt::transparent, Qt::transparent, Qt::transparent);
        colors.text = toggleText;
        colors.text.setStateColors(1, textAccent.hover(0), textAccent.hover(0), textAccent.hover(0),
                                   textAccent.disabled(0));
        break;
    case FlatButton::Link: {
        // A disabled link stays on the window's ground: a lighter box behind it would stand out more than the
        // enabled link does.
        colors.background = ColorTable(flatClear(theme.backgroundMiddle()), theme.backgroundMiddle(),
                                       theme.backgroundMiddle(), flatClear(theme.backgroundMiddle()));
        colors.border = pressedOnly(accent.normal(0));
        // The link's text is the first accent step that reads on the window; the pointer over it underlines it
        // (see the state change), and a disabled link fades.
        QColor const link = button_look::readableAccent(accent, theme.backgroundMiddle());
        QColor faded = link;
        faded.setAlphaF(0.45);
        colors.text = ColorTable(link, link, link, faded);
        break;
    }
    case FlatButton::SecondLeft:
    default:
        colors.background = withDimDisabled(second, theme);
        colors.border = pressedOnly(accent.normal(0));
        colors.text = secondText;
        break;
    }
    return colors;
}

} // namespace

class FlatButton::Impl : public QObject
{
public:
    Impl(FlatButton* button, std::shared_ptr<ui::common::theme::Theme> theme, int spacing)
        : theme(std::move(theme)), button(button), spacing(spacing)
    {}

    std::shared_ptr<ui::common::theme::Theme> activeTheme() const { return theme ? theme : ui::common::currentTheme(); }

    void applyStyle(Style newStyle)
    {
        if (newStyle != Custom) {
            Qt::Alignment const wanted =
                newStyle == SecondLeft ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
            bool const alignmentChanged = wanted != alignment;
            alignment = wanted;
            if (layout && alignmentChanged)
                buildLayout(newStyle);
            if (newStyle == Link)
                button->setCursor(Qt::PointingHandCursor);
            else
                button->unsetCursor();
            applyMargins(newStyle);
            borderEnabled = newStyle != Toggle && newStyle != TransparentToggle;
        }
        style = newStyle;
        updateLinkUnderline();
        updateColors();
    }

    void updateColors()
    {
        if (style == Custom)
            return;
        std::shared_ptr<ui::common::theme::Theme> const current = activeTheme();
        if (!current)
            return;
        StyleColors const colors = themedColors(style, *current);
        backgroundColors = colors.background;
        borderColors = colors.border;
        textColors = colors.text;
        jumpToState();
        button->update();
    }

    void jumpToState()
    {
        State const state = button->currentState();
        borderColor.setColor(borderColors.color(state));
        backgroundColor.setColor(backgroundColors.color(state));
        textColor.setColor(textColors.color(state));
    }

    void applyMargins(Style forStyle)
    {
        if (!layout)
            return;
        QMargins margins(12, 0, 12, 0);
        if (forStyle == Transparent || forStyle == TransparentToggle || forStyle == Custom)
            margins = QMargins();
        else if (forStyle == Link && icon && !icon->isHidden())
            margins = QMargins(8, 0, 12, 0);
        if (orientation == Qt::Vertical)
            margins = QMargins(margins.top(), margins.left(), margins.bottom(), margins.right());
        layout->setContentsMargins(ui::helpers::considerDpi(margins));
    }

    void buildLayout(Style forStyle)
    {
        delete layout;
        bool const horizontal = orientation == Qt::Horizontal;
        layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(button)) : new QVBoxLayout(button);
        layout->setSpacing(0);
        applyMargins(forStyle);
        Qt::Alignment const itemAlignment = horizontal ? Qt::AlignVCenter : Qt::AlignHCenter;
        bool const leading = horizontal ? !(alignment & Qt::AlignLeft) : !(alignment & Qt::AlignTop);
        bool const trailing = horizontal ? !(alignment & Qt::AlignRight) : !(alignment & Qt::AlignBottom);
        if (leading)
            layout->addStretch();
        layout->addWidget(icon, 0, itemAlignment);
        layout->addSpacing(spacing);
        layout->addWidget(label, 0, itemAlignment);
        label->setAlignment(itemAlignment);
        if (trailing)
            layout->addStretch();
    }

    // A link keeps its colour under the pointer, where a lighter or darker accent would not read on every
    // ground; it shows the pointer by its underline instead.
    void updateLinkUnderline()
    {
        if (!label)
            return;
        VisualState const visual = button->currentState().visualState();
        bool const underline = style == Link && (visual == VisualState::hover || visual == VisualState::pressed);
        if (label->font().underline() == underline)
            return;
        QFont font = label->font();
        font.setUnderline(underline);
        label->setFont(font);
    }

    void updateTooltip()
    {
        if (!tooltip)
            return;
        bool const visible = button->currentState().visualState() == VisualState::hover && button->isVisible();
        tooltip->setVisible(visible);
        tracker.setTracking(visible);
    }

    // The window system may send no leave while the tool tip covers the button; the native moves tell.
    void onTrackedMouseMove()
    {
        if (button->isGeometricallyUnderMouse())
            return;
        tracker.setTracking(false);
        button->setVisualState(VisualState::normal);
    }

    std::shared_ptr<ui::common::theme::Theme> theme;
    FlatButton* button;
    PlainText* label = nullptr;
    SvgIconWidget* icon = nullptr;
    QBoxLayout* layout = nullptr;
    double roundedRadius = ui::common::types::DPIX(6);
    Qt::Alignment alignment = Qt::AlignCenter;
    RoundingType roundingType = All;
    int spacing = 0;
    Qt::Orientation orientation = Qt::Horizontal;
    Style style = Custom;
    ui::helpers::animation::Color backgroundColor{QColor()};
    ui::helpers::animation::Color borderColor{QColor()};
    ui::helpers::animation::Color textColor{QColor()};
    ColorTable borderColors = flatTable("#CFD2D2", "#9DD6EB", "#9DD6EB", "#E7E8E8");
    ColorTable backgroundColors = flatTable("#EDEDED", "#DDF3FB", "#C8EDFA", "#F6F6F6");
    ColorTable textColors = flatTable("#595959", "#595959", "#4A6E82", "#B2B2B2");
    VisualState lastVisualState = VisualState::normal;
    bool borderEnabled = true;
    bool backgroundEnabled = true;
    Tooltip* tooltip = nullptr;
    ui::platform::event::NativeMouseEventTracker tracker;
};

FlatButton::FlatButton(QString const& text, QWidget* parent, Style style)
    : FlatButton(QString(), 0, text, nullptr, parent, style)
{}

FlatButton::FlatButton(QString const& text, std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent,
                       Style style)
    : FlatButton(QString(), 0, text, std::move(theme), parent, style)
{}

FlatButton::FlatButton(QString const& iconPath, int spacing, QString const& text, QWidget* parent, Style style)
    : FlatButton(iconPath, spacing, text, nullptr, parent, style)
{}

FlatButton::FlatButton(QWidget* parent, Style style) : FlatButton(QString(), 0, QString(), nullptr, parent, style) {}

FlatButton::FlatButton(std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent, Style style)
    : FlatButton(QString(), 0, QString(), std::move(theme), parent, style)
{}

FlatButton::FlatButton(QString const& iconPath, int spacing, QString const& text,
                       std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent, Style style)
    : BaseButton(parent), d(std::make_unique<Impl>(this, theme, spacing))
{
    // Dialogs reach their buttons with Tab.
    setFocusPolicy(Qt::StrongFocus);
    d->applyStyle(style);
    d->jumpToState();

    d->icon = new SvgIconWidget(iconPath, theme, this);
    d->icon->setHidden(iconPath.isEmpty());

    d->label = new PlainText(this);
    d->label->setText(text);
    d->label->setFont(ui::fonts::mediumPx(ui::common::types::DPIY(12)));
    d->label->setAlignment(Qt::AlignCenter);
    d->label->setDisabledOpacity(1.0);
    d->label->setContentsMargins(0, 0, 0, 0);
    d->label->setHidden(text.isEmpty());

    d->buildLayout(d->style);

    connect(&d->tracker, &ui::platform::event::NativeMouseEventTracker::mouseMoved, d.get(), &Impl::onTrackedMouseMove,
            Qt::QueuedConnection);
    for (ui::helpers::animation::Color* const color : {&d->backgroundColor, &d->borderColor, &d->textColor})
        connect(color, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), &Impl::updateColors);
}

FlatButton::~FlatButton() = default;

FlatButton::Style FlatButton::style() const
{
    return d->style;
}

void FlatButton::setStyle(Style style)
{
    if (style == d->style)
        return;
    d->applyStyle(style);
}

void FlatButton::activate(StandardState state)
{
    activateState(static_cast<int>(state));
}

void FlatButton::setText(QString const& text)
{
    d->label->setText(text);
    d->label->setHidden(text.isEmpty());
}

QString FlatButton::text() const
{
    return d->label->text();
}

void FlatButton::setIconPath(QString const& iconPath)
{
    d->icon->setPath(iconPath);
    d->icon->setHidden(iconPath.isEmpty());
}

void FlatButton::setIconAnimationType(ui::common::SVGIconAnimationType type)
{
    d->icon->setSvgAnimationType(type);
}

void FlatButton::setFont(QFont const& font)
{
    d->label->setFont(font);
}

QFont FlatButton::font() const
{
    return d->label->font();
}

void FlatButton::setSpacing(int spacing)
{
    // The spacer between icon and text keeps the size it was built with until the layout is rebuilt, so for now
    // the gap is that spacer plus this spacing; a button built without spacing gets exactly the new gap.
    d->spacing = spacing;
    d->layout->setSpacing(spacing);
}

void FlatButton::setOrientation(Qt::Orientation orientation)
{
    d->orientation = orientation;
    d->buildLayout(d->style);
    d->label->setWordWrap(orientation == Qt::Vertical);
}

Qt::Alignment FlatButton::alignment() const
{
    return d->alignment;
}

int FlatButton::roundedRadius() const
{
    return static_cast<int>(d->roundedRadius);
}

FlatButton::RoundingType FlatButton::roundingType() const
{
    return d->roundingType;
}

void FlatButton::setRoundingType(RoundingType type)
{
    d->roundingType = type;
}

ColorTable FlatButton::borderColors() const
{
    return d->borderColors;
}

ColorTable FlatButton::backgroundColors() const
{
    return d->backgroundColors;
}

ColorTable FlatButton::textColors() const
{
    return d->textColors;
}

void FlatButton::finishAnimation()
{
    d->icon->finishAnimation();
    d->borderColor.finish();
    d->backgroundColor.finish();
    d->textColor.finish();
}

void FlatButton::setToolTip(QString const& text, Qt::Edge const& edge)
{
    delete d->tooltip;
    d->tooltip = new Tooltip(edge, this);
    d->tooltip->setTooltip(text);
}

void FlatButton::setToolTip(QString const& text)
{
    setToolTip(text, d->tooltip ? d->tooltip->edge() : Qt::BottomEdge);
}

void FlatButton::setToolTipMargins(QMargins const& margins)
{
    if (d->tooltip)
        d->tooltip->setMargins(margins);
}

void FlatButton::setAlignment(Qt::Alignment alignment)
{
    if (d->style != Custom || d->alignment == alignment)
        return;
    d->alignment = alignment;
    d->buildLayout(d->style);
}

void FlatButton::setEnabledBorder(bool enabled)
{
    if (d->style == Custom)
        d->borderEnabled = enabled;
}

void FlatButton::setEnabledBackground(bool enabled)
{
    if (d->style == Custom)
        d->backgroundEnabled = enabled;
}

void FlatButton::setBorderColors(ColorTable const& colors)
{
    if (d->style != Custom)
        return;
    d->borderColors = colors;
    d->borderColor.setColor(colors.color(currentState()));
}

void FlatButton::setBackgroundColors(ColorTable const& colors)
{
    if (d->style != Custom)
        return;
    d->backgroundColors = colors;
    d->backgroundColor.setColor(colors.color(currentState()));
}

void FlatButton::setTextColors(ColorTable const& colors)
{
    if (d->style != Custom)
        return;
    d->textColors = colors;
    d->textColor.setColor(colors.color(currentState()));
}

void FlatButton::setRoundedRadius(double radius, RoundingType type)
{
    if (d->style != Custom)
        return;
    d->roundedRadius = static_cast<int>(radius);
    d->roundingType = type;
}

void FlatButton::applyColorSet(ColorSet set, int stateId)
{
    if (d->style != Custom)
        return;
    using Four = button_look::FourColors;
    Four const white{QColor(Qt::white), QColor(Qt::white), QColor(Qt::white), QColor(Qt::white)};
    Four const grey{QColor("#667A83"), QColor("#667A83"), QColor("#667A83"), QColor("#667A83")};
    std::optional<Four> border, background, text;
    std::shared_ptr<ui::common::theme::Theme> const theme = d->activeTheme();
    std::optional<ColorTable> const accent = theme ? std::optional<ColorTable>(theme->accent()) : std::nullopt;
    button_look::FrameColorSet frame;
    if (button_look::frameColorSet(set, accent ? &*accent : nullptr, &frame)) {
        border = frame.border;
        background = frame.background;
        text = Four{QColor("#595959"), QColor("#595959"), QColor("#4A6E82"), QColor("#B2B2B2")};
    } else if (set == Blue && !accent) {
        background =
            Four{QColor("#17C0FF"), QColor("#00ABEB"), QColor("#009DD8"), button_look::halfOpaque(QColor("#17C0FF"))};
        text = white;
    } else if (set == Blue) {
        // The theme's accent under white text, from the step on which white reads.
        button_look::AccentFill const fill = button_look::readableAccentFill(*accent, Qt::white);
        background = Four{fill.normal, fill.hover, fill.hover.darker(110), button_look::halfOpaque(fill.normal)};
        text = white;
    } else if (set == Pale) {
        background = Four{QColor("#EDF6FA"), QColor("#DEEAF0"), QColor("#D0E2EA"), QColor("#EDF6FA")};
        text = grey;
    } else {
        return;
    }
    State const state = currentState();
    if (border) {
        d->borderColors.setStateColors(stateId, (*border)[0], (*border)[1], (*border)[2], (*border)[3]);
        d->borderColor.setColor(d->borderColors.color(state));
    }
    if (background) {
        d->backgroundColors.setStateColors(stateId, (*background)[0], (*background)[1], (*background)[2],
                                           (*background)[3]);
        d->backgroundColor.setColor(d->backgroundColors.color(state));
    }
    // The shown text colour follows at the next change of state.
    if (text)
        d->textColors.setStateColors(0, (*text)[0], (*text)[1], (*text)[2], (*text)[3]);
}

void FlatButton::onStateChanged(State const& state)
{
    d->icon->transToState(state);
    // A press and its release answer the hand faster than a hover does.
    int const duration =
        state.visualState() == VisualState::pressed || d->lastVisualState == VisualState::pressed ? 150 : 300;
    d->lastVisualState = state.visualState();
    d->borderColor.transToColor(d->borderColors.color(state), duration);
    d->backgroundColor.transToColor(d->backgroundColors.color(state), duration);
    d->textColor.transToColor(d->textColors.color(state), duration);
    d->updateLinkUnderline();
    d->updateTooltip();
}

void FlatButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->updateTooltip();
}

void FlatButton::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (d->tooltip)
        d->tooltip->setVisible(false);
    d->tracker.setTracking(false);
}

void FlatButton::paintEvent(QPaintEvent*)
{
    d->label->setTextColor(d->textColor.currentColor());
    if (!d->borderEnabled && !d->backgroundEnabled)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRectF area(0, 0, width(), height());
    if (d->borderEnabled) {
        painter.setPen(QPen(d->borderColor.currentColor(), ui::common::types::DPIX(1)));
        double const dx = ui::common::types::DPIX(1);
        double const dy = ui::common::types::DPIY(1);
        area.adjust(dx, dy, -dx, -dy);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(d->backgroundEnabled ? QBrush(d->backgroundColor.currentColor()) : QBrush(Qt::transparent));
    QPainterPath const path = button_look::framePath(area, d->roundedRadius, d->roundingType);
    painter.drawPath(path.simplified());
}

namespace {

FlatButton* dialogButton(FlatButton* button)
{
    button->setFont(ui::fonts::regularPx(ui::common::types::DPIY(12)));
    button->setFixedHeight(ui::common::types::DPIY(32));
    return button;
}

} // namespace

FlatButton* createActionButton(QString const& text)
{
    return dialogButton(new FlatButton(text, nullptr, FlatButton::Accent));
}

FlatButton* createCancelButton(QString const& text)
{
    return dialogButton(new FlatButton(text, nullptr, FlatButton::Second));
}

FlatButton* createLinkButton(QString const& iconPath, int spacing, QString const& text)
{
    FlatButton* const button = iconPath.isEmpty() ? new FlatButton(text, nullptr, FlatButton::Link)
                                                  : new FlatButton(iconPath, spacing, text, nullptr, FlatButton::Link);
    button->setCursor(Qt::PointingHandCursor);
    return dialogButton(button);
}

} // namespace ui::controls

#include "moc_flat_button.cpp"
