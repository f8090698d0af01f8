/*
 * Builds the frameless live window, lets the pointer drag it and keeps its place in the settings.
 * One RenderSettings object is shared by the picture and the tool bar; when its view type changes,
 * its signal switches the picture's round mask. The enter and leave events show and hide the tool
 * bar, except that an open balloon puts off the hiding until it closes. A stored position, or one
 * left behind by a vanished screen, passes through placedOnScreens() before the window moves
 * there.
 */
#include "ui/dialogs/video_overlay/live_window.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/dialogs/video_overlay/live_widget.h"
#include "ui/dialogs/video_overlay/overlay_toolbar.h"
#include "ui/dialogs/video_overlay/render_settings.h"
#include "ui/helpers/translucency.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace ui::dialogs::video_overlay {

QString const LiveWindow::positionField = QStringLiteral("video_preview_window_position");

// Holds the window's state and is a QObject so that it can receive the signals: Qt drops those
// connections, and calls still queued, when it is destroyed.
class LiveWindow::Impl : public QObject
{
public:
    Impl(LiveWindow* window, core::facade::Facades* facades)
        : window(window), settings(facades), widget(new LiveWidget(facades, &settings)), toolbar(nullptr)
    {}

    void onToolbarBalloonClosed()
    {
        if (!pointerInside)
            toolbar->hide();
    }

    void onViewTypeChanged() { widget->setUseRoundMask(settings.viewType() == ViewType::Oval); }

    // After a screen went away the window may lie where no screen is left: it is pushed into the screen it still
    // touches, or else put at the primary screen's top-left corner.
    void returnToAScreen()
    {
        QList<QRect> screens;
        for (QScreen const* const screen : QGuiApplication::screens())
            screens << screen->geometry();
        if (screens.isEmpty())
            return;
        std::optional<QPoint> const placed = placedOnScreens(window->pos(), window->size(), screens);
        QScreen const* const primary = QGuiApplication::primaryScreen();
        QPoint const target = placed ? *placed : (primary ? primary->geometry().topLeft() : screens.front().topLeft());
        // move() also sets Qt::WA_Moved, which the strip reads to tell whether the window was ever
        // placed, so a window that need not move is left unmarked.
        if (target != window->pos())
            window->move(target);
    }

    LiveWindow* const window;
    // Declared ahead of the picture: members are built in this order, and the picture is given
    // this object's address.
    RenderSettings settings;
    LiveWidget* const widget;
    OverlayToolbar* toolbar;
    bool dragging = false;
    QPoint pressPoint;
    bool pointerInside = false;
    // Whether the desktop shows through the window; without it the window paints an opaque ground.
    bool translucent = true;
};

LiveWindow::LiveWindow(core::facade::Facades* facades) : QDialog(nullptr), d(std::make_unique<Impl>(this, facades))
{
    if (auto const* const features = core::feature::manager(); features && features->uiFeatureManager())
        setWindowIcon(QIcon(features->uiFeatureManager()->applicationIconPath()));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    d->translucent = ui::helpers::makeTranslucent(this);

    // Both lengths in horizontal units, as the picture is laid out.
    d->widget->setFixedSize(420_dpx, 260_dpx);
    auto* const layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->widget);
    setLayout(layout);

    // Made after the layout has taken the picture in as a child, so the bar, a later sibling,
    // stacks above it.
    d->toolbar = new OverlayToolbar(&d->settings, facades, this);
    connect(d->toolbar, &OverlayToolbar::balloonClosed, d.get(), &Impl::onToolbarBalloonClosed);
    connect(&d->settings, &RenderSettings::viewTypeChanged, d.get(), &Impl::onViewTypeChanged);

    // Queued: Qt has moved the windows of the screen that went before the window looks where it is.
    connect(qApp, &QGuiApplication::screenRemoved, d.get(), &Impl::returnToAScreen, Qt::QueuedConnection);

    d->toolbar->setBackgroundEnabled(false);
    // The signal reports changes alone, so the view type the settings start with is applied by
    // hand.
    d->widget->setUseRoundMask(d->settings.viewType() == ViewType::Oval);
    adjustSize();
}

LiveWindow::~LiveWindow() = default;

void LiveWindow::showTools()
{
    show();
}

void LiveWindow::hideTools()
{
    hide();
}

void LiveWindow::toggleTools()
{
    if (isHidden())
        showTools();
    else
        hideTools();
}

void LiveWindow::reject() {}

void LiveWindow::setHighlightingEnabled(bool enabled)
{
    d->widget->setHighlightingEnabled(enabled);
}

RenderSettings* LiveWindow::renderSettings() const
{
    return &d->settings;
}

LiveWidget* LiveWindow::liveWidget() const
{
    return d->widget;
}

OverlayToolbar* LiveWindow::toolbar() const
{
    return d->toolbar;
}

void LiveWindow::loadFromSettings()
{
    bool found = false;
    QVariant const stored = getValue(positionField, QVariant(), &found);
    // Without a stored place, or with one that touches no screen, the window is not moved here,
    // and the strip picks its first position.
    if (!found || !stored.isValid())
        return;
    // A value of another type becomes a point where it converts, else the origin.
    QPoint const point = stored.canConvert<QPoint>() ? stored.toPoint() : QPoint();
    QList<QRect> screens;
    for (QScreen const* const screen : QGuiApplication::screens())
        screens << screen->geometry();
    if (std::optional<QPoint> const placed = placedOnScreens(point, sizeHint(), screens))
        move(*placed);
}

std::optional<QPoint> LiveWindow::placedOnScreens(QPoint const& point, QSize const& size, QList<QRect> const& screens)
{
    QRect rect(point, size);
    for (QRect const& screen : screens)
        if (screen.contains(rect))
            return point;
    // Separate passes keep the order of preference: a screen that holds the corner wins over an
    // earlier one that the window merely overlaps.
    QRect const* holder = nullptr;
    for (QRect const& screen : screens)
        if (!holder && screen.contains(point))
            holder = &screen;
    for (QRect const& screen : screens)
        if (!holder && screen.intersects(rect))
            holder = &screen;
    if (!holder)
        return std::nullopt;
    QRect const& s = *holder;
    // The left and top edges are put right last, so a window larger than the screen still shows
    // its top-left corner. With a 420 by 260 window at (1800, 900) on a 1920 by 1080 screen at the
    // origin, right 2219 becomes 1919 and bottom 1159 becomes 1079, which gives (1500, 820).
    if (rect.right() > s.right())
        rect.moveRight(s.right());
    if (rect.left() < s.left())
        rect.moveLeft(s.left());
    if (rect.bottom() > s.bottom())
        rect.moveBottom(s.bottom());
    if (rect.top() < s.top())
        rect.moveTop(s.top());
    return rect.topLeft();
}

bool LiveWindow::saveToSettings(bool full)
{
    // A partial save writes nothing and still counts as done; the position is written by the mouse
    // release or by a full save.
    if (!full)
        return true;
    return setValue(positionField, pos());
}

void LiveWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    d->pressPoint = event->localPos().toPoint();
    d->dragging = true;
    event->accept();
}

void LiveWindow::mouseMoveEvent(QMouseEvent* event)
{
    // The window has no frame, so the global pointer minus the pressed point is its new corner:
    // pressed at (30, 20) and now at (530, 420), it goes to (500, 400).
    if (d->dragging)
        move(QCursor::pos() - d->pressPoint);
    event->accept();
}

void LiveWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    d->dragging = false;
    // Every left click stores the place, a drag or not.
    setValue(positionField, pos());
}

void LiveWindow::enterEvent(QEvent* event)
{
    d->pointerInside = true;
    d->toolbar->show();
    QDialog::enterEvent(event);
}

void LiveWindow::leaveEvent(QEvent* event)
{
    d->pointerInside = false;
    // With a list open the bar stays, and onToolbarBalloonClosed() hides it later if the pointer
    // is still away.
    if (!d->toolbar->isBalloonOpened())
        d->toolbar->hide();
    QDialog::leaveEvent(event);
}

void LiveWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!d->translucent) {
        // Without a compositing desktop the window's transparent pixels would show black: its ground is the
        // theme's light background instead.
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        painter.fillRect(event->rect(), theme ? theme->backgroundLight() : QColor(Qt::gray));
        return;
    }
    // Almost transparent, so that the window is not empty for the window system.
    QColor ground(Qt::gray);
    ground.setAlpha(1);
    painter.fillRect(event->rect(), ground);
}

void LiveWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The bar is outside the layout and is placed by hand, centred on the bottom edge: 200 wide in
    // a 420 wide window, it starts at 210 - 100 = 110.
    d->toolbar->move(width() / 2 - d->toolbar->width() / 2, height() - d->toolbar->height());
}

} // namespace ui::dialogs::video_overlay
