/*
 * Hosts the transport panel over a layer and decides when it may appear. Binding a layer
 * subscribes to its geometry and source reports and runs Impl::update, which binds or unbinds the
 * presenter, places the control and sets its visibility. Placing also judges whether the panel
 * fits, and enterEvent relies on that stored result to show the panel.
 */
#include "ui/video/movie/movie_control.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/settings/types/source_type.h"
#include "ui/common/theme_access.h"
#include "ui/helpers/dpi.h"
#include "ui/video/layer_controls/placement.h"
#include "ui/video/movie/control_panel.h"
#include "ui/video/movie/control_panel_presenter.h"

#include <QEvent>
#include <QPointer>

namespace ui::video {

// A QObject so that it can be the context of the queued connections: calls still waiting are
// dropped when it is destroyed.
class MovieControl::Impl : public QObject
{
public:
    Impl(MovieControl* widget, core::facade::Facades* core) : widget(widget), layers(core ? &core->layers() : nullptr)
    {
        ui::common::theme::ThemeManager const* const manager = ui::common::themeManager();
        std::shared_ptr<ui::common::theme::Theme> const theme = manager ? manager->vezmoraDarkTheme() : nullptr;
        panel = new movie::ControlPanel(theme, widget);
        presenter = new movie::ControlPanelPresenter(theme, QPointer<movie::IControlPanel>(panel.data()));
        panel->raise();
        widget->setAttribute(Qt::WA_MouseTracking);
        // A child that was not hidden explicitly would appear together with the control.
        if (!fits)
            panel->hide();
    }

    ~Impl() override
    {
        // The presenter is unbound and deleted while its view still exists. The panel is a child
        // of the control, but the Impl goes before QWidget deletes children, so it is not deleted
        // twice.
        if (presenter)
            presenter->setLayer(nullptr, 0);
        delete presenter.data();
        delete panel.data();
    }

    // Whether the layer plays a movie or a web video whose source opened.
    bool playsMovie() const
    {
        using core::video::source::info::Type;
        std::optional<core::facade::LayerInfo> const info = layers && layerId ? layers->layer(layerId) : std::nullopt;
        if (!info || info->activeItem < 0 || (info->kind != Type::Movie && info->kind != Type::Youtube))
            return false;
        return !layers->activeSourceFailed(layerId);
    }

    void update()
    {
        active = playsMovie();
        if (presenter)
            presenter->setLayer(active ? layers.data() : nullptr, active ? layerId : 0);
        // Placed before it is shown, so the control does not appear at its old rectangle.
        updatePosition();
        widget->setVisible(active);
        // Otherwise the panel would come back with the control the next time it is shown, without
        // the pointer having entered.
        if (!active && panel)
            panel->hide();
    }

    void updatePosition()
    {
        std::optional<core::facade::LayerInfo> const info = layers && layerId ? layers->layer(layerId) : std::nullopt;
        if (!info)
            return;
        QRect const rect = helper::layerGeometryToScreenGeometry(info->geometry, widget->parentWidget());
        // QRect's right edge is left + width - 1, so an empty rectangle at 10 has its right at 9.
        // The control then keeps its previous geometry and fit.
        if (rect.left() > rect.right() || rect.top() > rect.bottom())
            return;
        widget->setGeometry(rect);
        if (!panel)
            return;
        // The panel takes its width from the control first, so that the fit is judged by the width it has now.
        panel->updatePosition();
        bool const was = fits;
        // Both comparisons are strict: with a panel 300 wide and a scaled margin of 3, the control
        // must be at least 304 wide.
        fits = widget->width() > panel->width() + ui::helpers::considerDpiX(3) &&
               widget->height() > ui::helpers::considerDpiY(56);
        // Only the loss of fit acts at once. When the layer grows large enough again, the panel
        // waits for the next enterEvent.
        if (was && !fits)
            panel->hide();
    }

    MovieControl* const widget;
    QPointer<core::facade::Layers> const layers;
    QPointer<movie::ControlPanel> panel;
    QPointer<movie::ControlPanelPresenter> presenter;
    int layerId = 0;
    bool active = false;
    bool fits = false;
    QMetaObject::Connection geometryConnection;
    QMetaObject::Connection sourceConnection;
};

MovieControl::MovieControl(QWidget* parent, core::facade::Facades* core)
    : QWidget(parent), d(std::make_unique<Impl>(this, core))
{
    // Not shown before a layer that plays a movie is bound.
    hide();
}

MovieControl::~MovieControl() = default;

void MovieControl::setLayer(int layerId)
{
    if (d->layerId) {
        if (d->presenter)
            d->presenter->setLayer(nullptr, 0);
        // A report queued before this can still be delivered; it then refreshes whichever layer is
        // bound by that time.
        disconnect(d->geometryConnection);
        disconnect(d->sourceConnection);
    }
    d->layerId = d->layers ? layerId : 0;
    if (!d->layerId)
        return;
    int const bound = d->layerId;
    // Queued: the layer and the player have finished their change when the control looks.
    d->geometryConnection = connect(
        d->layers, &core::facade::Layers::geometryChanged, d.get(),
        [this, bound](int id) {
            if (id == bound)
                d->updatePosition();
        },
        Qt::QueuedConnection);
    d->sourceConnection = connect(
        d->layers, &core::facade::Layers::sourceChanged, d.get(),
        [this, bound](int id) {
            if (id == bound)
                d->update();
        },
        Qt::QueuedConnection);
    d->update();
}

int MovieControl::layer() const
{
    return d->layerId;
}

void MovieControl::updatePosition()
{
    d->updatePosition();
}

void MovieControl::setMouseOverLayer(bool) {}

movie::ControlPanel* MovieControl::panel() const
{
    return d->panel;
}

void MovieControl::enterEvent(QEvent* event)
{
    if (d->fits && d->panel)
        d->panel->show();
    event->ignore();
}

void MovieControl::leaveEvent(QEvent* event)
{
    // Moving onto the panel does not count as leaving, as Qt keeps a parent entered while the
    // pointer is over its child.
    if (d->panel)
        d->panel->hide();
    event->ignore();
}

} // namespace ui::video

#include "moc_movie_control.cpp"
