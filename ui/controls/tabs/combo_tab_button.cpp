/*
 * Builds two tab buttons around an embedded arrow whose pressed flag is the one record that a
 * drop-down is open. A click on the button goes into the arrow's press(), returns as showContent()
 * and leaves as showContextContent(); in arrow-only mode just the arrow's own mouse handling
 * starts that path. When the owner emits contextContentHidden(), the arrow's flag is cleared and
 * the button repainted. Until then paintEvent() draws the open look in place of the base class's
 * painting.
 */
#include "ui/controls/tabs/combo_tab_button.h"

#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ui::controls::tabs {

using common::types::DPIX;
using common::types::DPIY;

namespace {

// While the drop-down is open the button keeps the hover fill, even after the pointer has left it.
bool paintOpenLook(TabButton& button, ContextButton const& arrow)
{
    // The flag is also set while the mouse button is held down on the arrow, so the open look can
    // begin before showContent() is emitted.
    if (!arrow.isPressed())
        return false;
    QPainter painter(&button);
    QRect const r(0, 0, button.width(), button.height());
    // The hover colour is taken for state id 0 whether or not the button is checked; a checked
    // button differs only by the mark drawn over the fill.
    painter.fillRect(r, button.backgroundColors().color(common::State(0, common::VisualState::hover)));
    if (button.isChecked())
        button.drawCheckMark(painter, r);
    return true;
}

} // namespace

struct ComboTabButtonIcon::Impl
{
    // Icon and arrow start without a parent; the layouts built in the button's constructor hand
    // them to the button, which then owns them.
    Impl(ComboTabButtonIcon* button, QString const& iconName, bool arrowOnly)
        : button(button), icon(new SvgIconWidget(iconName, nullptr)), arrow(new ContextButton(nullptr)),
          arrowOnly(arrowOnly)
    {}

    ComboTabButtonIcon* button;
    SvgIconWidget* icon;
    ContextButton* arrow;
    bool const arrowOnly;
};

ComboTabButtonIcon::ComboTabButtonIcon(QString const& iconName, bool arrowOnly, Qt::Edge const& tooltipEdge,
                                       QWidget* parent)
    : TabButton(tooltipEdge, parent), d(std::make_unique<Impl>(this, iconName, arrowOnly))
{
    // Made before any tab bar connects to the button, so inside a bar the drop-down is asked for before the bar
    // handles the click.
    if (!arrowOnly)
        connect(this, &BaseButton::clicked, d->arrow, &ContextButton::press);
    connect(d->arrow, &ContextButton::showContent, this, &ComboTabButtonIcon::showContextContent);
    connect(
        this, &ComboTabButtonIcon::contextContentHidden, this,
        [this] {
            // update() only schedules a repaint, so the painting happens after contentHidden() has
            // cleared the pressed flag and shows the ordinary look.
            update();
            d->arrow->contentHidden();
        },
        Qt::DirectConnection);
    // The icon follows the button's hover and press looks and keeps its own id.
    connect(
        this, &BaseButton::stateChanged, d->icon,
        [this] { d->icon->transToState(common::State(d->icon->state().id(), currentState().visualState())); },
        Qt::QueuedConnection);

    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(DPIX(8), DPIY(11), DPIX(8), DPIY(11));
    layout->setSpacing(0);
    layout->addWidget(d->icon, 0, Qt::AlignVCenter);
    auto* const arrowLayout = new QHBoxLayout();
    // These margins add to the outer ones: before scaling, the arrow keeps 11 + 4 = 15 units above
    // and below, the icon 11.
    arrowLayout->setContentsMargins(0, DPIY(4), 0, DPIY(4));
    arrowLayout->addWidget(d->arrow, 0);
    layout->addLayout(arrowLayout);
}

ComboTabButtonIcon::~ComboTabButtonIcon() = default;

void ComboTabButtonIcon::setIconPath(QString const& path)
{
    d->icon->setPath(path);
}

void ComboTabButtonIcon::setIconState(common::State const& state)
{
    d->icon->setState(state);
}

void ComboTabButtonIcon::rotateContext(ArrowDirection direction)
{
    d->arrow->rotateContext(direction);
}

void ComboTabButtonIcon::enterEvent(QEvent* event)
{
    // With the arrow-only flag the arrow follows the pointer over itself alone.
    if (!d->arrowOnly) {
        // Tells the arrow that its owner is hovered, which makes it ignore its own enter and leave
        // events; it then stays nudged as the pointer crosses its edge inside the button.
        d->arrow->updatePosition(true);
        update();
    }
    TabButton::enterEvent(event);
}

void ComboTabButtonIcon::leaveEvent(QEvent* event)
{
    if (!d->arrowOnly) {
        d->arrow->updatePosition(false);
        update();
    }
    TabButton::leaveEvent(event);
}

void ComboTabButtonIcon::paintEvent(QPaintEvent* event)
{
    if (!paintOpenLook(*this, *d->arrow))
        TabButton::paintEvent(event);
}

// A QObject so that the theme connection has a receiver that dies with the button's data, which
// ends the connection.
class ComboTabButtonText::Impl : public QObject
{
public:
    explicit Impl(ComboTabButtonText* button)
        : button(button), arrow(new ContextButton(nullptr)), label(new PlainText(nullptr))
    {
        arrow->setFixedSize(DPIX(16), DPIY(16));
        if (Application const* const application = app()) {
            if (common::theme::ThemeManager* const themes = application->themeManager())
                connect(themes, &common::theme::ThemeManager::themeChanged, this, &Impl::updateThemeColors);
        }
        updateThemeColors();
    }

    void updateThemeColors()
    {
        Application const* const application = app();
        std::shared_ptr<common::theme::Theme> const theme =
            application && application->themeManager() ? application->themeManager()->currentTheme() : nullptr;
        // Without an application, theme manager or theme the label keeps the font and colour it
        // has.
        if (!theme)
            return;
        label->setFont(theme->textFont());
        label->setTextColor(theme->text().normal(0));
    }

    // Adds no separator: "Sort: " and "name" show as "Sort: name", so a wanted space belongs to
    // one of the parts.
    void showText() { label->setText(majorText + minorText); }

    ComboTabButtonText* button;
    ContextButton* arrow;
    PlainText* label;
    QString majorText;
    QString minorText;
};

ComboTabButtonText::ComboTabButtonText(Qt::Edge const& tooltipEdge, QWidget* parent)
    : TabButton(tooltipEdge, parent), d(std::make_unique<Impl>(this))
{
    // A click on the arrow itself does not come this way: the arrow keeps its mouse events and
    // emits showContent() on release, so one click asks once.
    connect(this, &BaseButton::clicked, d->arrow, &ContextButton::press);
    connect(d->arrow, &ContextButton::showContent, this, &ComboTabButtonText::showContextContent);
    connect(
        this, &ComboTabButtonText::contextContentHidden, this,
        [this] {
            update();
            d->arrow->contentHidden();
        },
        Qt::DirectConnection);

    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(DPIX(8), 0, DPIX(8), 0);
    layout->setSpacing(0);
    layout->addWidget(d->label, 0, Qt::AlignVCenter);
    layout->addWidget(d->arrow, 0);
}

ComboTabButtonText::~ComboTabButtonText() = default;

void ComboTabButtonText::setMajorText(QString const& text)
{
    d->majorText = text;
    d->showText();
}

void ComboTabButtonText::setMinorText(QString const& text)
{
    d->minorText = text;
    d->showText();
}

void ComboTabButtonText::enterEvent(QEvent* event)
{
    d->arrow->updatePosition(true);
    update();
    TabButton::enterEvent(event);
}

void ComboTabButtonText::leaveEvent(QEvent* event)
{
    d->arrow->updatePosition(false);
    update();
    TabButton::leaveEvent(event);
}

void ComboTabButtonText::paintEvent(QPaintEvent* event)
{
    if (!paintOpenLook(*this, *d->arrow))
        TabButton::paintEvent(event);
}

} // namespace ui::controls::tabs

#include "moc_combo_tab_button.cpp"
