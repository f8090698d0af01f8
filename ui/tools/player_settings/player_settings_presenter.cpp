#include "ui/tools/player_settings/player_settings_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/tools/player_settings/i_player_settings_view.h"
#include "ui/video/playlist/load_save_playlist_dialog.h"

#include <QObject>

#include <optional>

namespace ui::tools::player_settings {

class PlayerSettingsPresenter::Impl : public QObject
{
public:
    Impl(IPlayerSettingsView* view, core::facade::Facades* core)
        : view(view), core(core), layers(core ? &core->layers() : nullptr)
    {
        if (layers) {
            using core::facade::Layers;
            connect(layers, &Layers::selectionChanged, this, &Impl::updateActiveLayer, Qt::QueuedConnection);
            // Without a selection the layer worked on is the live scene's active one, which follows its layers.
            connect(layers, &Layers::layersChanged, this, &Impl::updateActiveLayer, Qt::QueuedConnection);
            // At once, so that the section's own switch shows its answer in the same turn.
            connect(layers, &Layers::playlistModeChanged, this, [this](int id, bool) {
                if (id == layerId)
                    onPlaylistTypeChanged();
            });
            connect(
                layers, &Layers::layerGone, this,
                [this](int id) {
                    if (id == layerId)
                        updateActiveLayer();
                },
                Qt::QueuedConnection);
        }
        updateActiveLayer();
    }

    // A layer that no scene holds any more (the selection keeps one that was removed) is no layer to work on: the
    // section then shows nothing, as without a selection and an active layer.
    void updateActiveLayer()
    {
        int const selected = layers ? layers->selectedLayer() : 0;
        std::optional<core::facade::LayerInfo> const info = selected ? layers->layer(selected) : std::nullopt;
        layerId = info && info->sceneId >= 0 ? selected : 0;
        onPlaylistTypeChanged();
    }

    // Shows what the layer is now: its playlist, or nothing, also when there is no layer to show. The same state
    // shown again is left as it is, so that a selection that changes elsewhere (an overlay object, a sound) neither
    // rebuilds the list nor folds the section.
    void onPlaylistTypeChanged()
    {
        std::optional<bool> const playlist = layers ? layers->isPlaylistLayer(layerId) : std::nullopt;
        int const wanted = playlist.value_or(false) ? layerId : 0;
        if (wanted == shown && contentKnown)
            return;
        contentKnown = true;
        shown = wanted;
        if (wanted)
            view->createContent(wanted);
        else
            view->removeContent();
    }

    bool isPlaylist() const { return layers && layers->isPlaylistLayer(layerId).value_or(false); }

    IPlayerSettingsView* const view;
    core::facade::Facades* const core;
    core::facade::Layers* const layers;
    int layerId = 0;
    // The playlist layer the view shows; 0 while it shows none.
    int shown = 0;
    bool contentKnown = false;
};

PlayerSettingsPresenter::PlayerSettingsPresenter(IPlayerSettingsView* view, core::facade::Facades* core)
    : d(std::make_unique<Impl>(view, core))
{}

PlayerSettingsPresenter::~PlayerSettingsPresenter() = default;

void PlayerSettingsPresenter::createPlaylist()
{
    if (!d->layerId || d->isPlaylist())
        return;
    d->layers->setAsPlaylist(d->layerId, true);
    d->onPlaylistTypeChanged();
}

void PlayerSettingsPresenter::removePlaylist()
{
    if (!d->layerId || !d->isPlaylist())
        return;
    d->layers->setAsPlaylist(d->layerId, false);
    d->onPlaylistTypeChanged();
}

void PlayerSettingsPresenter::showSettings()
{
    if (d->layerId && d->layers->layer(d->layerId))
        d->view->showSettings(d->layerId);
}

void PlayerSettingsPresenter::openMoreMenu()
{
    if (d->layerId)
        d->view->openMoreMenu();
}

void PlayerSettingsPresenter::openPlaylist()
{
    if (d->layerId)
        ui::video::playlist::LoadSavePlaylistDialog().execLoad(d->core, d->layerId);
}

void PlayerSettingsPresenter::savePlaylist()
{
    if (d->layerId)
        ui::video::playlist::LoadSavePlaylistDialog().execSave(d->core, d->layerId);
}

int PlayerSettingsPresenter::layer() const
{
    return d->layerId;
}

} // namespace ui::tools::player_settings
