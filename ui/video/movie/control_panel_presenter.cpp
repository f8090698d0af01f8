/*
 * Keeps a transport panel and one layer's player in step, in both directions. Reports from the
 * facade are filtered by layer ID and end in slots that read the layer's state afresh and hand it
 * to the view; the view's clicks become facade calls. setLayer has to bind a layer before a click
 * can reach the player, since those slots return early when nothing is bound. View, facade and
 * slider presenter are held as QPointers and tested before use, because each can be destroyed
 * while this object lives.
 */
#include "ui/video/movie/control_panel_presenter.h"

#include "core/facade/layers.h"
#include "ui/tools/common/progress_slider.h"

#include <cmath>
#include <vector>

namespace ui::video::movie {

class ControlPanelPresenter::Impl
{
public:
    std::shared_ptr<ui::common::theme::Theme> theme;
    QPointer<IControlPanel> view;
    QPointer<ui::tools::common::ProgressSliderPresenter> progress;
    QPointer<core::facade::Layers> layers;
    int layerId = 0;
    std::vector<QMetaObject::Connection> layerConnections;
    QMetaObject::Connection volumeConnection;

    // The layer while it lives, with its facade.
    bool bound() const { return layers && layerId && layers->layer(layerId); }

    // Callers check bound() and the view first; neither is tested here.
    void pushTimes() const
    {
        // An unknown duration counts as 0, and a negative one is raised to 0 before the
        // conversion, as -1 would turn into 4294967295 as an unsigned int.
        view->setActivatedSourceDuration(
            unsigned(std::max<qint64>(layers->activeItemDuration(layerId).value_or(0), 0)));
        view->setPlaybackPosition(float(layers->playbackPosition(layerId).value_or(0.0)));
    }

    // A layer that cannot be found reads as paused, while muted() below falls back to false.
    bool paused() const
    {
        std::optional<core::facade::LayerInfo> const info = layers->layer(layerId);
        return !info || info->paused;
    }

    bool muted() const
    {
        std::optional<core::facade::LayerInfo> const info = layers->layer(layerId);
        return info && info->muted;
    }
};

ControlPanelPresenter::ControlPanelPresenter(std::shared_ptr<ui::common::theme::Theme> theme,
                                             QPointer<IControlPanel> view, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>())
{
    d->theme = std::move(theme);
    d->view = view;
    if (!view)
        return;
    // Made without a parent, so the destructor has to release it.
    d->progress = new ui::tools::common::ProgressSliderPresenter(view->getProgressSlider());
    connect(view, &IControlPanel::prevButtonClicked, this, &ControlPanelPresenter::onPrevButtonClicked);
    connect(view, &IControlPanel::playButtonClicked, this, &ControlPanelPresenter::onPlayButtonClicked);
    connect(view, &IControlPanel::nextButtonClicked, this, &ControlPanelPresenter::onNextButtonClicked);
    connect(view, &IControlPanel::repeatButtonClicked, this, &ControlPanelPresenter::onRepeatButtonClicked);
    connect(view, &IControlPanel::volumeButtonClicked, this, &ControlPanelPresenter::onVolumeButtonClicked);
    connect(view, &IControlPanel::hoveredVolumeButton, this, &ControlPanelPresenter::onHoveredVolumeButton);
    connect(view, &IControlPanel::mouseLeavedWidget, this, &ControlPanelPresenter::onMouseLeavedWidget);
    // This one connection is kept by handle because setLayer cuts it while it writes the volume
    // itself.
    d->volumeConnection =
        connect(view, &IControlPanel::volumeChanged, this, &ControlPanelPresenter::onVolumeControlChanged);
}

ControlPanelPresenter::~ControlPanelPresenter()
{
    // The slots reach through d, which is destroyed before QObject's own destructor would cut the
    // connections, so they are cut here while d still exists.
    for (QMetaObject::Connection const& connection : d->layerConnections)
        disconnect(connection);
    if (d->view)
        disconnect(d->view, nullptr, this, nullptr);
    if (d->progress)
        d->progress->deleteLater();
}

void ControlPanelPresenter::setLayer(core::facade::Layers* layers, int layerId)
{
    // The old connections go first; otherwise binding again, even to the same layer, would deliver
    // each report twice.
    for (QMetaObject::Connection const& connection : d->layerConnections)
        disconnect(connection);
    d->layerConnections.clear();
    d->layers = layers;
    d->layerId = layers ? layerId : 0;
    if (d->progress)
        d->progress->setLayer(layers, d->layerId);
    // An ID whose layer does not exist stays stored and layer() returns it, but nothing is
    // connected. Unbinding also ends here, so the view keeps the values it last got.
    if (!d->bound() || !d->view)
        return;

    using core::facade::Layers;
    int const bound = d->layerId;
    // The ID is captured by value, so each connection answers only for the layer bound when it was
    // made.
    auto const follow = [this, bound, layers](auto signal, void (ControlPanelPresenter::*slot)()) {
        d->layerConnections.push_back(connect(layers, signal, this, [this, bound, slot](int id) {
            if (id == bound)
                (this->*slot)();
        }));
    };
    follow(&Layers::playbackPositionChanged, &ControlPanelPresenter::onPlaybackPositionChanged);
    follow(&Layers::pausedChanged, &ControlPanelPresenter::onPlaybackModeChanged);
    follow(&Layers::activeItemChanged, &ControlPanelPresenter::onPlayerActivatedItem);
    follow(&Layers::loopingModeChanged, &ControlPanelPresenter::onPlayerLoopingModeChanged);
    follow(&Layers::mutedChanged, &ControlPanelPresenter::onPlayerMuteModeChanged);
    follow(&Layers::volumeChanged, &ControlPanelPresenter::onPlayerVolumeChanged);
    follow(&Layers::playlistChanged, &ControlPanelPresenter::onPlayListChanged);
    // This call cuts the very connection it runs from, so nothing may follow it in the lambda.
    d->layerConnections.push_back(connect(layers, &Layers::layerGone, this, [this, bound](int id) {
        if (id == bound)
            setLayer(nullptr, 0);
    }));

    IControlPanel* const view = d->view;
    // Values are stored before the update calls below, since those show what was stored.
    d->pushTimes();
    view->setIsPaused(d->paused());
    view->setLoopingMode(layers->loopingMode(bound).value_or(0));
    view->setIsPlaylistMode(isPlaylistMode());
    view->updatePrevNextButtonsState();
    view->updatePlayButtonState();
    view->updateTimeLabel();
    view->updateRepeatButtonState();
    // Writing the volume may make the view emit volumeChanged. With the connection cut, that is
    // not taken for the user's move, which could unmute the layer.
    disconnect(d->volumeConnection);
    view->setIsMuted(d->muted());
    view->setVolume(float(layers->volume(bound).value_or(0.0)));
    d->volumeConnection =
        connect(view, &IControlPanel::volumeChanged, this, &ControlPanelPresenter::onVolumeControlChanged);
}

int ControlPanelPresenter::layer() const
{
    return d->layerId;
}

bool ControlPanelPresenter::isPlaylistMode() const
{
    return d->bound() && d->layers->playlist(d->layerId).size() > 1;
}

void ControlPanelPresenter::onPlaybackPositionChanged()
{
    if (!d->bound() || !d->view)
        return;
    // The duration is read again with each position report, so one that becomes known late still
    // reaches the panel.
    d->pushTimes();
    d->view->updateTimeLabel();
}

void ControlPanelPresenter::onPlaybackModeChanged()
{
    if (!d->bound() || !d->view)
        return;
    d->pushTimes();
    d->view->setIsPaused(d->paused());
    d->view->updatePlayButtonState();
}

void ControlPanelPresenter::onPlayerActivatedItem()
{
    if (!d->bound() || !d->view)
        return;
    d->pushTimes();
    d->view->setIsPaused(d->paused());
}

void ControlPanelPresenter::onPlayerLoopingModeChanged()
{
    if (!d->bound() || !d->view)
        return;
    d->view->setLoopingMode(d->layers->loopingMode(d->layerId).value_or(0));
    d->view->updateRepeatButtonState();
}

void ControlPanelPresenter::onPlayerMuteModeChanged()
{
    if (d->bound() && d->view)
        d->view->setIsMuted(d->muted());
}

void ControlPanelPresenter::onPlayerVolumeChanged()
{
    // The connection stays in place here; an echo from the view is stopped by the tolerance in
    // onVolumeControlChanged.
    if (d->bound() && d->view)
        d->view->setVolume(float(d->layers->volume(d->layerId).value_or(0.0)));
}

void ControlPanelPresenter::onPlayListChanged()
{
    if (!d->bound() || !d->view)
        return;
    d->view->setIsPlaylistMode(isPlaylistMode());
    d->view->updatePrevNextButtonsState();
}

void ControlPanelPresenter::onPrevButtonClicked()
{
    if (!d->bound())
        return;
    d->layers->playPreviousItem(d->layerId);
    if (d->view)
        d->view->updatePlayButtonState();
}

void ControlPanelPresenter::onNextButtonClicked()
{
    if (!d->bound())
        return;
    d->layers->playNextItem(d->layerId);
    if (d->view)
        d->view->updatePlayButtonState();
}

void ControlPanelPresenter::onPlayButtonClicked()
{
    if (!d->bound())
        return;
    // The choice follows the facade's state, not the one the view has stored.
    if (d->paused())
        d->layers->play(d->layerId);
    else
        d->layers->pause(d->layerId);
    if (d->view) {
        // Read back rather than assumed: if the player has not changed yet, the button keeps its
        // old state until pausedChanged arrives.
        d->view->setIsPaused(d->paused());
        d->view->updatePlayButtonState();
    }
}

void ControlPanelPresenter::onRepeatButtonClicked()
{
    if (!d->bound())
        return;
    // The facade picks the next mode, and the view is given whatever the facade then reports.
    d->layers->stepLoopingMode(d->layerId);
    if (d->view) {
        d->view->setLoopingMode(d->layers->loopingMode(d->layerId).value_or(0));
        d->view->updateRepeatButtonState();
    }
}

void ControlPanelPresenter::onVolumeButtonClicked()
{
    if (!d->bound() || !d->view)
        return;
    // Unlike play and pause, the toggle starts from the state the view shows, and the view gets
    // the new value without waiting for mutedChanged.
    bool const wasMuted = d->view->getIsMuted();
    d->layers->setMuted(d->layerId, !wasMuted);
    d->view->setIsMuted(!wasMuted);
}

void ControlPanelPresenter::onHoveredVolumeButton(bool isHovered)
{
    // Leaving the button does not close the slider, so the pointer can travel onto it;
    // onMouseLeavedWidget closes it.
    if (!isHovered || !d->view)
        return;
    d->view->setVolumeBarVisibility(true);
    d->view->updatePosition();
}

void ControlPanelPresenter::onMouseLeavedWidget()
{
    if (!d->view)
        return;
    d->view->setVolumeBarVisibility(false);
    d->view->updatePosition();
}

void ControlPanelPresenter::onVolumeControlChanged()
{
    if (!d->bound() || !d->view)
        return;
    double const value = d->view->getVolumeSliderValue();
    // Absorbs float rounding and echoes: 0.7 comes back from the view as about 0.69999999, which
    // differs by far less than 0.001 and is dropped, while a move from 0.50 to 0.55 passes.
    if (std::abs(value - d->layers->volume(d->layerId).value_or(0.0)) < 0.001)
        return;
    // Moving the slider of a muted layer unmutes it. This stands after the tolerance check so that
    // an echo cannot unmute.
    if (d->muted())
        d->layers->setMuted(d->layerId, false);
    d->layers->setVolume(d->layerId, value);
}

} // namespace ui::video::movie

#include "moc_control_panel_presenter.cpp"
