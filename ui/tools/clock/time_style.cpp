/*
 * Draws the button that previews the current clock skin, and the list of skins that opens over it.
 * A click goes through the arrow and out as requestStyleChoice; the answer comes in through
 * activatedStyleChoice, which makes one row per skin and opens the popup. A row's activate signal
 * is passed on as styleChosen, which also hides the popup, while the preview itself changes only
 * through setStyle. Hover, popup and theme reports meet in the button's Impl, where popupOpen
 * decides whether hovering may touch the border.
 */
#include "ui/tools/clock/time_style.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/popup.h"
#include "ui/controls/tabs/context_button.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/helpers/animation/color.h"
#include "ui/platform/event/native_mouse_event_tracker.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <optional>

namespace ui::tools::clock {

using namespace ui::common::types;

namespace {

int const hoverMs = 150;

bool isOneColourSkin(QString const& id)
{
    return id == QLatin1String(":plugins/clocks/clock1.svg") || id == QLatin1String(":plugins/clocks/clock2.svg");
}

// Whether every visible pixel of the picture has one colour, whatever its alpha: a skin drawn in one colour. A
// skin that draws its digits on a plate of another colour is not, and tinting all of it would leave a solid block.
bool isOneColour(QImage const& image)
{
    // ARGB32 gives one QRgb per pixel, which the cast of the scan line needs, and its colours are
    // not premultiplied, so a half-transparent edge pixel compares equal to a solid one.
    QImage const pixels = image.convertToFormat(QImage::Format_ARGB32);
    std::optional<QRgb> seen;
    for (int y = 0; y < pixels.height(); ++y) {
        auto const* const line = reinterpret_cast<QRgb const*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // Nearly transparent pixels (alpha 0 to 31) have no say, so a picture made only of
            // them counts as one colour.
            if (qAlpha(line[x]) < 32)
                continue;
            QRgb const colour = qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
            // Each channel may differ by up to 24 from the first visible pixel, not from the
            // neighbour, so a slow gradient cannot creep through: after a red of 200, 224 passes
            // and 225 fails.
            auto const near = [](int a, int b) { return std::abs(a - b) <= 24; };
            if (!seen)
                seen = colour;
            else if (!near(qRed(*seen), qRed(colour)) || !near(qGreen(*seen), qGreen(colour)) ||
                     !near(qBlue(*seen), qBlue(colour)))
                return false;
        }
    }
    return true;
}

QPixmap recoloured(QPixmap const& pixmap, QColor const& tint)
{
    if (pixmap.isNull() || !tint.isValid() || !isOneColour(pixmap.toImage()))
        return pixmap;
    QPixmap made = pixmap;
    QPainter painter(&made);
    // SourceIn keeps the alpha already in the pixmap and replaces the colour. With an opaque tint,
    // a solid pixel becomes the tint and a half-transparent one a half-transparent tint, so smooth
    // edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(made.rect(), tint);
    painter.end();
    return made;
}

QColor themed(QColor (*pick)(std::shared_ptr<ui::common::theme::Theme> const&), QColor const& otherwise)
{
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    return theme ? pick(theme) : otherwise;
}

QColor headerNormal()
{
    return themed([](auto const& theme) { return theme->header().normal(0); }, QColor(Qt::darkGray));
}

QColor accentHover()
{
    return themed([](auto const& theme) { return theme->accent().hover(0); }, QColor(Qt::blue));
}

} // namespace

class TimeStyle::Impl : public QObject
{
public:
    // The arrow and the preview get their parent from the layouts below, so the owner deletes
    // them; the popup has no parent and is held by the unique_ptr. The colours start invalid, and
    // updateTheme, which needs the popup, gives them their first values.
    explicit Impl(TimeStyle* owner) : owner(owner), inner(QColor()), border(QColor())
    {
        connect(&tracker, &ui::platform::event::NativeMouseEventTracker::mouseMoved, this, &Impl::onTrackedMouseMove,
                Qt::QueuedConnection);
        arrow = new ui::controls::tabs::ContextButton;
        arrow->setFixedSize(int(16_dpx), int(16_dpy));
        connect(arrow, &ui::controls::tabs::ContextButton::showContent, owner, &TimeStyle::requestStyleChoice);
        connect(owner, &TimeStyle::clicked, arrow, [this] { arrow->press(); });
        preview = new QLabel;
        preview->setFixedHeight(int(30_dpy));
        preview->setScaledContents(false);
        popup = std::make_unique<ui::controls::Popup>(false, nullptr);
        popup->setCornerRadius(6_dpx, 6_dpy);
        // Queued, so the call that shows or hides the popup has returned before the border and the
        // arrow react; popupOpen therefore changes a moment after the popup does.
        connect(popup.get(), &ui::controls::Popup::popupHidden, this, &Impl::popupClosed, Qt::QueuedConnection);
        connect(popup.get(), &ui::controls::Popup::popupShown, this, &Impl::popupOpened, Qt::QueuedConnection);
        connect(owner, &TimeStyle::styleChosen, popup.get(), [this] { popup->hide(); });

        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(int(12_dpx), 0, int(8_dpy), 0);
        layout->setSpacing(int(8_dpx));
        layout->addWidget(preview);
        auto* const arrowRow = new QHBoxLayout;
        arrowRow->setContentsMargins(0, int(7_dpy), 0, int(7_dpy));
        arrowRow->setSpacing(0);
        arrowRow->addWidget(arrow);
        layout->addLayout(arrowRow);

        connect(&inner, &ui::helpers::animation::Color::changed, owner, qOverload<>(&QWidget::update),
                Qt::QueuedConnection);
        connect(&border, &ui::helpers::animation::Color::changed, owner, qOverload<>(&QWidget::update),
                Qt::QueuedConnection);
        if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
    }

    QColor controls(ui::common::VisualState state) const
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        if (!theme)
            return QColor(Qt::gray);
        return state == ui::common::VisualState::hover ? theme->controls().hover(0) : theme->controls().normal(0);
    }

    // The preview of a tinted skin is rebuilt because its pixels carry the old text colour; for
    // other skins the picture does not depend on the theme.
    void updateTheme()
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        tint = theme ? theme->text().hover(0) : QColor(Qt::white);
        if (isOneColourSkin(skin))
            showPreview();
        popup->setBackgroundColor(headerNormal());
        inner.setColor(controls(ui::common::VisualState::normal));
        border.setColor(controls(ui::common::VisualState::normal));
        owner->update();
    }

    // Starts from the image as it was received, so repeated theme changes never tint a tinted
    // picture or scale a scaled one. The height is fixed and the width follows: a picture of 200
    // by 60 shown 30 high is 100 wide. A null image empties the label.
    void showPreview()
    {
        QPixmap pixmap = QPixmap::fromImage(image);
        if (isOneColourSkin(skin))
            pixmap = recoloured(pixmap, tint);
        preview->setPixmap(pixmap.isNull() ? QPixmap()
                                           : pixmap.scaledToHeight(preview->height(), Qt::SmoothTransformation));
    }

    void popupOpened()
    {
        popupOpen = true;
        border.transToColor(accentHover(), hoverMs);
    }

    void popupClosed()
    {
        arrow->contentHidden();
        border.transToColor(controls(ui::common::VisualState::normal), hoverMs);
        popupOpen = false;
    }

    // Tracking is tied to the tooltip: both are switched together, and without a tooltip neither
    // starts.
    void showTooltip(bool show)
    {
        if (!tooltip)
            return;
        tooltip->setVisible(show);
        tracker.setTracking(show);
    }

    void onTrackedMouseMove()
    {
        if (!tooltip)
            return;
        // The report is queued, so the pointer's position is read now rather than at the time of
        // the move. On a button 100 wide, x 99 is inside and x 100 is outside.
        QPoint const at = owner->mapFromGlobal(QCursor::pos());
        if (!QRect(0, 0, owner->width(), owner->height()).contains(at)) {
            // Resetting the state here covers a pointer that left without a leaveEvent, which
            // would otherwise keep the button in its hover state.
            tracker.setTracking(false);
            owner->setVisualState(ui::common::VisualState::normal);
        }
    }

    TimeStyle* const owner;
    QString skin;
    QImage image;
    QLabel* preview = nullptr;
    ui::controls::tabs::ContextButton* arrow = nullptr;
    ui::helpers::animation::Color inner;
    ui::helpers::animation::Color border;
    bool popupOpen = false;
    std::unique_ptr<ui::controls::Popup> popup;
    QColor tint;
    QPointer<ui::controls::Tooltip> tooltip;
    ui::platform::event::NativeMouseEventTracker tracker;
    QPointer<QWidget> list;
};

TimeStyle::TimeStyle(QWidget* parent) : BaseButton(parent), d(std::make_unique<Impl>(this)) {}

TimeStyle::~TimeStyle() = default;

void TimeStyle::setStyle(QString const& skinId, QImage const& preview)
{
    d->skin = skinId;
    d->image = preview;
    d->showPreview();
}

// Builds a fresh list at each call, so the marked row is the skin set at that moment; a later
// setStyle does not move the mark in a list already open.
void TimeStyle::activatedStyleChoice(QMap<QString, QImage> const& skins)
{
    ui::containers::scrolling::ScrollArea* const area = ui::containers::scrolling::ScrollArea::createDefault(nullptr);
    auto* const content = new QWidget;
    auto* const layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto it = skins.cbegin(); it != skins.cend(); ++it) {
        auto* const row = new StyleElement(it.key(), it.value(), it.key() == d->skin);
        row->setFixedWidth(width() - int(2_dpx) - int(2_dpx));
        layout->addWidget(row);
        connect(row, &StyleElement::activate, this, &TimeStyle::styleChosen);
    }
    content->setLayout(layout);
    area->setWidget(content);
    area->setMaximumHeight(int(288_dpy));
    area->setContentsMargins(0, int(8_dpy), 0, int(8_dpy));
    d->popup->setContent(area);
    d->list = content;
    // The anchor is a strip 2 units high at the button's top edge, not the whole button, so the
    // list covers the button instead of starting below it.
    d->popup->show(QRect(mapToGlobal(QPoint(0, 0)), QSize(width(), int(2_dpy))), Qt::BottomEdge);
}

QString TimeStyle::currentStyle() const
{
    return d->skin;
}

QWidget* TimeStyle::styleList() const
{
    return d->popup->isVisible() ? d->list.data() : nullptr;
}

// Replaces an earlier tooltip together with its margins, so setToolTipMargins has to follow this
// call; margins given while there is no tooltip are dropped. The new tooltip waits for the next
// state change or show event.
void TimeStyle::setToolTip(QString const& text, Qt::Edge const& edge)
{
    delete d->tooltip.data();
    d->tooltip = new ui::controls::Tooltip(edge, this);
    d->tooltip->setTooltip(text);
}

void TimeStyle::setToolTipMargins(QMargins const& margins)
{
    if (d->tooltip)
        d->tooltip->setMargins(margins);
}

void TimeStyle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF const outer = contentsRect();
    QRectF const shrunk = outer.adjusted(2_dpx, 2_dpy, -2_dpx, -2_dpy);
    // Two nested rectangles in one path leave a ring, because a QPainterPath fills by the odd-even
    // rule. The inside is a path of its own, so border and filling can have different colours.
    QPainterPath ring;
    ring.addRoundedRect(outer, 6_dpx, 6_dpy);
    ring.addRoundedRect(shrunk, 6_dpx, 6_dpy);
    QPainterPath inside;
    inside.addRoundedRect(shrunk, 6_dpx, 6_dpy);
    painter.fillPath(ring, d->border.currentColor());
    painter.fillPath(inside, d->inner.currentColor());
}

void TimeStyle::enterEvent(QEvent* event)
{
    QColor const hover = d->controls(ui::common::VisualState::hover);
    d->inner.transToColor(hover, hoverMs);
    // While the list is open the border keeps the accent colour set by popupOpened; only the
    // filling follows the pointer.
    if (!d->popupOpen)
        d->border.transToColor(hover, hoverMs);
    d->arrow->updatePosition(true);
    update();
    BaseButton::enterEvent(event);
}

void TimeStyle::leaveEvent(QEvent* event)
{
    QColor const normal = d->controls(ui::common::VisualState::normal);
    d->inner.transToColor(normal, hoverMs);
    if (!d->popupOpen)
        d->border.transToColor(normal, hoverMs);
    d->arrow->updatePosition(false);
    update();
    BaseButton::leaveEvent(event);
}

void TimeStyle::showEvent(QShowEvent*)
{
    d->showTooltip(currentState().visualState() == ui::common::VisualState::hover);
}

void TimeStyle::hideEvent(QHideEvent*)
{
    d->showTooltip(false);
}

// The visibility test keeps a tooltip from appearing for a hidden button whose state still
// changes; showEvent looks at the state again once the button is visible.
void TimeStyle::onStateChanged(ui::common::State const& state)
{
    d->showTooltip(state.visualState() == ui::common::VisualState::hover && isVisible());
}

class StyleElement::Impl : public QObject
{
public:
    Impl(StyleElement* owner, QString const& id, bool selected) : owner(owner), id(id), selected(selected) {}

    StyleElement* const owner;
    QLabel* preview = nullptr;
    QColor background;
    QString id;
    bool pressed = false;
    bool const selected;
};

StyleElement::StyleElement(QString const& skinId, QImage const& preview, bool selected)
    : QWidget(nullptr), d(std::make_unique<Impl>(this, skinId, selected))
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    d->preview = new QLabel;
    // Scaled into the row's width before it has one: the width of a new widget, so every preview is as high as
    // the row allows and starts at its left edge.
    QSize const box(width(), int(68_dpy));
    // The label has this size even without a picture, so a row whose skin is still being drawn is
    // as high as the others. A 200 by 100 picture in a box 68 high becomes 136 by 68.
    d->preview->setFixedSize(box);
    if (!preview.isNull())
        d->preview->setPixmap(QPixmap::fromImage(preview.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(8_dpx), int(8_dpy), int(8_dpx), 0);
    layout->setSpacing(0);
    layout->addWidget(d->preview);
    d->background = selected ? accentHover() : headerNormal();
    update();
}

StyleElement::~StyleElement() = default;

QString StyleElement::skinId() const
{
    return d->id;
}

QColor StyleElement::backgroundColor() const
{
    return d->background;
}

void StyleElement::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(contentsRect(), d->background);
}

void StyleElement::enterEvent(QEvent* event)
{
    // The selected row already has the accent colour and must keep it after the pointer leaves, so
    // both hover handlers pass it by.
    if (!d->selected) {
        d->background = accentHover();
        update();
    }
    QWidget::enterEvent(event);
}

void StyleElement::leaveEvent(QEvent* event)
{
    if (!d->selected) {
        d->background = headerNormal();
        update();
    }
    QWidget::leaveEvent(event);
}

void StyleElement::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        d->pressed = true;
    QWidget::mousePressEvent(event);
}

void StyleElement::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag rejects a release whose press did not begin on this row. It is cleared before the
    // signal, which leads to hiding the popup that holds the row.
    if (event->button() == Qt::LeftButton && d->pressed) {
        d->pressed = false;
        emit activate(d->id);
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace ui::tools::clock

#include "moc_time_style.cpp"
