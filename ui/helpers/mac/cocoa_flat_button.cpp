/*
 * Merges three inputs, the activated id, hover and press, into one State that picks the looks of
 * icon and background. Each input's setter drops an unchanged value, stores a new one and then
 * calls Impl::onStateChanged, which starts the transitions and tells the observer. The icon and
 * the background animation signal back while they change, and each signal only asks for a repaint.
 * paintEvent then reads the present colour and rasterises the icon afresh, so no drawn image is
 * kept between paints.
 */
#include "ui/helpers/mac/cocoa_flat_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/svg_icon/svg_raster_options.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/mac/icon_view_frame.h"
#include "ui/helpers/mac/native_image.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui::helpers::mac {

using ui::common::State;
using ui::common::VisualState;

namespace {

// Length of the background's blend to a new state's colour; the icon is given no duration from
// here.
constexpr int stateTransitionMs = 300;

} // namespace

struct CocoaFlatButton::Impl
{
    explicit Impl(CocoaFlatButton* owner) : owner(owner) {}

    void redraw() { owner->update(); }

    // The setters must store the new value before calling this, because currentState() is worked
    // out from the stored fields here.
    void onStateChanged()
    {
        // Without an icon there is nothing that shows the state, so nobody is told of it either.
        if (!icon)
            return;
        icon->transToState(owner->currentState());
        if (backgroundAnimation)
            backgroundAnimation->transToColor(owner->currentBackgroundColor(), stateTransitionMs);
        // Comes last, so an observer that asks for currentState() sees the state the icon and
        // background are already heading for.
        if (stateChanged)
            stateChanged();
    }

    void onClicked()
    {
        // Calling an empty std::function throws, so a button without a handler has to be tested
        // for.
        if (clickHandler)
            clickHandler();
    }

    CocoaFlatButton* owner;
    int stateID = 0;
    QString iconPath;
    // Null until the first setIconPath.
    std::unique_ptr<ui::common::SvgIcon> icon;
    // Read only when the icon is constructed.
    std::shared_ptr<ui::common::theme::Theme> theme;
    ui::common::SVGRasterOptions svgRasterOptions;
    ui::common::ColorTable backgroundColors;
    // Doubles as the on/off switch: null means no background, and backgroundEnabled() reports just
    // that.
    std::unique_ptr<ui::helpers::animation::Color> backgroundAnimation;
    bool hovered = false;
    bool pressed = false;
    std::function<void()> clickHandler;
    std::function<void()> stateChanged;
};

CocoaFlatButton::CocoaFlatButton(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

CocoaFlatButton::~CocoaFlatButton() = default;

int CocoaFlatButton::activatedStateID() const
{
    return d->stateID;
}

void CocoaFlatButton::setActivatedStateID(int id)
{
    // Without this, setting the same id again would restart the transitions and call stateChanged
    // for nothing.
    if (d->stateID == id)
        return;
    d->stateID = id;
    d->onStateChanged();
}

QString CocoaFlatButton::iconPath() const
{
    return d->iconPath;
}

void CocoaFlatButton::setIconPath(QString const& path)
{
    if (d->iconPath == path)
        return;
    d->iconPath = path;
    // The existing icon keeps its connection and state, so neither is set up again and
    // stateChanged is not called.
    if (d->icon) {
        d->icon->setIcon(path);
        return;
    }
    d->icon = std::make_unique<ui::common::SvgIcon>(path, d->theme);
    connect(d->icon.get(), &ui::common::SvgIcon::repaintNeeded, this, [this] { d->redraw(); });
    // Hover, press or id may have changed while there was no icon to follow them; this catches up,
    // and calls stateChanged once as well.
    d->onStateChanged();
}

ui::common::SVGRasterOptions CocoaFlatButton::svgRasterOptions() const
{
    return d->svgRasterOptions;
}

void CocoaFlatButton::setSvgRasterOptions(ui::common::SVGRasterOptions const& options)
{
    d->svgRasterOptions = options;
    d->redraw();
}

ui::common::ColorTable CocoaFlatButton::backgroundColors() const
{
    return d->backgroundColors;
}

void CocoaFlatButton::setBackgroundColors(ui::common::ColorTable const& colors)
{
    d->backgroundColors = colors;
    // Set directly rather than blended, since the table changed and not the state.
    if (d->backgroundAnimation)
        d->backgroundAnimation->setColor(currentBackgroundColor());
    d->redraw();
}

bool CocoaFlatButton::backgroundEnabled() const
{
    return d->backgroundAnimation != nullptr;
}

void CocoaFlatButton::setBackgroundEnabled(bool enabled)
{
    if (enabled == backgroundEnabled())
        return;
    if (enabled) {
        // Starts from the present state's colour, so a button enabled while hovered shows its
        // hover colour without a blend.
        d->backgroundAnimation = std::make_unique<ui::helpers::animation::Color>(currentBackgroundColor());
        connect(d->backgroundAnimation.get(), &ui::helpers::animation::Color::changed, this, [this] { d->redraw(); });
        connect(d->backgroundAnimation.get(), &ui::helpers::animation::Color::finished, this, [this] { d->redraw(); });
    } else {
        // Destroying the animation also ends its connections, so the repaint that clears the old
        // colour has to come from the call below.
        d->backgroundAnimation.reset();
    }
    d->redraw();
}

void CocoaFlatButton::setTheme(std::shared_ptr<ui::common::theme::Theme> theme)
{
    d->theme = std::move(theme);
}

bool CocoaFlatButton::hovered() const
{
    return d->hovered;
}

void CocoaFlatButton::setHovered(bool hovered)
{
    if (d->hovered == hovered)
        return;
    d->hovered = hovered;
    d->onStateChanged();
}

bool CocoaFlatButton::pressed() const
{
    return d->pressed;
}

void CocoaFlatButton::setPressed(bool pressed)
{
    if (d->pressed == pressed)
        return;
    d->pressed = pressed;
    d->onStateChanged();
}

State CocoaFlatButton::currentState() const
{
    return State(d->stateID, calculateVisualState());
}

// Press outranks hover: with both set the result is pressed, and clearing the press falls back to
// hover if the pointer is still recorded as over the button.
VisualState CocoaFlatButton::calculateVisualState() const
{
    if (d->pressed)
        return VisualState::pressed;
    if (d->hovered)
        return VisualState::hover;
    return VisualState::normal;
}

QColor CocoaFlatButton::currentBackgroundColor() const
{
    return d->backgroundColors.color(currentState());
}

// Can be a pixel larger than the icon: a 17x16 icon in a 40x30 button starts at x 11.5 and ends at
// 28.5, which gives the frame (11, 7) sized 18x16.
QRect CocoaFlatButton::iconViewFrame() const
{
    return centredIntegralFrame(rect(), recommendedSize());
}

QSize CocoaFlatButton::recommendedSize() const
{
    return d->icon ? d->icon->recomendedSize() : QSize(0, 0);
}

QSize CocoaFlatButton::fittingSize() const
{
    return recommendedSize();
}

QSize CocoaFlatButton::sizeHint() const
{
    return fittingSize();
}

std::function<void()> CocoaFlatButton::clickHandler() const
{
    return d->clickHandler;
}

void CocoaFlatButton::setClickHandler(std::function<void()> handler)
{
    d->clickHandler = std::move(handler);
}

std::function<void()> CocoaFlatButton::stateChanged() const
{
    return d->stateChanged;
}

void CocoaFlatButton::setStateChanged(std::function<void()> handler)
{
    d->stateChanged = std::move(handler);
}

void CocoaFlatButton::enterEvent(QEvent*)
{
    setHovered(true);
}

void CocoaFlatButton::leaveEvent(QEvent*)
{
    setHovered(false);
}

void CocoaFlatButton::mousePressEvent(QMouseEvent* event)
{
    // An ignored event is passed on by Qt to the parent widget, and the pressed state stays as it
    // was.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The event stays accepted, so Qt sends the matching release here even when the pointer has
    // left the button; that is why the release checks the position.
    setPressed(true);
}

void CocoaFlatButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The press is cleared before the click is reported, so the click handler finds the button no
    // longer pressed and stateChanged runs ahead of it.
    setPressed(false);
    if (rect().contains(event->pos()))
        d->onClicked();
}

void CocoaFlatButton::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Painted first so that the icon lies on top; only the exposed part is filled.
    if (d->backgroundAnimation)
        painter.fillRect(event->rect(), d->backgroundAnimation->currentColor());
    if (!d->icon)
        return;
    QRect const frame = iconViewFrame();
    // Rendered at the frame's size, not the recommended one, so that drawing into the widened
    // frame does not stretch the image again.
    QImage const image = renderSVGToNSImage(d->icon.get(), frame.size(), d->svgRasterOptions);
    if (!image.isNull())
        painter.drawImage(QRectF(frame), image);
}

} // namespace ui::helpers::mac

#include "moc_cocoa_flat_button.cpp"
