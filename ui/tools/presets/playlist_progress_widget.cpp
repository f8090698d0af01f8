/*
 * Shows the progress of one layer's playlist as a row of small bars or as a single slider. Impl
 * puts both into the owner's layout, and updatePlaybackWidgets chooses between them by the
 * playlist's length and makes the bars anew. Facade signals, filtered by layer ID, lead to that
 * rebuild or to onPlaybackPositionChanged, which refills the bars from the facade's current state.
 * Clicks go the other way, from a bar through onItemClicked to the facade. These steps share the
 * map of bars, which has to match the widgets in the strip.
 */
#include "ui/tools/presets/playlist_progress_widget.h"

#include "core/facade/layers.h"
#include "ui/common/progress_widget.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/connections.h"
#include "ui/tools/common/progress_slider.h"

#include <QHBoxLayout>
#include <QPointer>

#include <map>
#include <vector>

namespace ui::tools::presets {

namespace {

// Playlists longer than this show one seek bar instead of a bar per item.
constexpr int kMaxBars = 10;

// One item's bar: a progress line that takes an equal share of the strip's width.
class PlaylistItemPlayback : public QWidget
{
public:
    explicit PlaylistItemPlayback(QString const& name, QWidget* parent = nullptr)
        : QWidget(parent), progress(new ui::common::ProgressWidget(this))
    {
        auto* const layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        progress->setTooltip(name);
        progress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(progress);
    }

    ui::common::ProgressWidget* const progress;
};

} // namespace

// As a QObject it is the context of the connections below, so they end with it.
class PlaylistProgressWidget::Impl : public QObject
{
public:
    Impl(PlaylistProgressWidget* owner, core::facade::Layers* layers, int layerId);
    ~Impl() override;

    void onItemActivated();
    void onPlaybackPositionChanged(double position);
    void updatePlaybackWidgets();
    void onItemClicked(ui::common::ProgressWidget* sender);

    PlaylistProgressWidget* owner;
    // A strip that outlives its layer, or the facade, only stops following.
    QPointer<core::facade::Layers> layers;
    int const layerId;
    QPointer<ui::tools::common::ProgressSlider> slider;
    ui::tools::common::ProgressSliderPresenter* presenter = nullptr;
    // Keyed by playlist item ID, so iteration follows the IDs and not the playlist's order. Empty
    // while the slider is shown.
    std::map<int, PlaylistItemPlayback*> bars;
    QHBoxLayout* barLayout = nullptr;
    std::vector<QMetaObject::Connection> barConnections;
};

PlaylistProgressWidget::Impl::Impl(PlaylistProgressWidget* owner, core::facade::Layers* layers, int layerId)
    : owner(owner), layers(layers), layerId(layerId)
{
    slider = new ui::tools::common::ProgressSlider(owner);
    presenter = new ui::tools::common::ProgressSliderPresenter(slider.data());
    presenter->setLayer(layers, layerId);

    auto* const layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 8_dpy, 0, 8_dpy);
    layout->setSpacing(0);
    layout->addWidget(slider);
    barLayout = new QHBoxLayout();
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(4_dpx);
    layout->addLayout(barLayout);

    if (layers) {
        using core::facade::Layers;
        // The signals carry the ID of the layer they concern, and other layers' are dropped. The
        // constructor's parameters hide the members of the same names, so the lambdas read the ID
        // through this.
        connect(layers, &Layers::activeItemChanged, this, [this](int layer) {
            if (layer == this->layerId)
                onItemActivated();
        });
        connect(layers, &Layers::playbackPositionChanged, this, [this](int layer, double position) {
            if (layer == this->layerId)
                onPlaybackPositionChanged(position);
        });
        connect(layers, &Layers::playlistChanged, this, [this](int layer) {
            if (layer == this->layerId)
                updatePlaybackWidgets();
        });
        connect(layers, &Layers::layerGone, this, [this](int layer) {
            if (layer == this->layerId)
                updatePlaybackWidgets();
        });
    }
    updatePlaybackWidgets();
}

// Runs before the owner's QWidget part deletes its children. The presenter lets go of the layer
// and is deleted at once, ahead of the slider it was made on.
PlaylistProgressWidget::Impl::~Impl()
{
    presenter->setLayer(nullptr, 0);
    if (slider)
        slider->deleteLater();
    delete presenter;
}

void PlaylistProgressWidget::Impl::updatePlaybackWidgets()
{
    ui::helpers::disconnectAll(barConnections);
    // Row signals may still be on their way to a bar, so it goes later; it leaves the strip at once.
    for (auto const& [id, bar] : bars) {
        // A hidden widget takes no room in a layout, so the new bars share the full width while
        // the old ones wait for deletion.
        bar->hide();
        bar->deleteLater();
    }
    bars.clear();

    QList<core::facade::PlaylistItem> const playlist =
        layers ? layers->playlist(layerId) : QList<core::facade::PlaylistItem>();
    // Ten items still get bars; with eleven the map stays empty, so position changes and clicks
    // find nothing to act on.
    if (playlist.size() > kMaxBars) {
        if (slider)
            slider->show();
        return;
    }
    if (slider)
        slider->hide();
    for (core::facade::PlaylistItem const& item : playlist) {
        int const id = item.id;
        auto* const bar = new PlaylistItemPlayback(item.name, owner);
        ui::common::ProgressWidget* const progress = bar->progress;
        barConnections.push_back(connect(progress, &ui::common::ProgressWidget::clicked, this,
                                         [this, progress] { onItemClicked(progress); }));
        bars[id] = bar;
        barLayout->addWidget(bar);
    }
}

void PlaylistProgressWidget::Impl::onItemActivated()
{
    // The new bars must exist before they are filled; position 0 then marks the earlier items as
    // full without waiting for a position signal.
    updatePlaybackWidgets();
    onPlaybackPositionChanged(0.0);
}

void PlaylistProgressWidget::Impl::onPlaybackPositionChanged(double position)
{
    // Starting from zero covers a jump backwards. With items 4, 7 and 9 and item 7 active at 0.3,
    // item 4 becomes 1.0, the loop stops at 7, which gets 0.3, and 9 stays at 0.
    for (auto const& [id, bar] : bars)
        bar->progress->setProgress(0.0);
    // A layer found here also means the facade is alive, so it is used below without another
    // check.
    std::optional<core::facade::LayerInfo> const layer = layers ? layers->layer(layerId) : std::nullopt;
    if (!layer)
        return;
    int const active = layer->activeItem;
    // In shuffled play the place in the list does not tell what has been played, so only the
    // active bar is filled.
    if (!layers->isShuffled(layerId)) {
        for (core::facade::PlaylistItem const& item : layers->playlist(layerId)) {
            int const id = item.id;
            if (id == active)
                break;
            auto const found = bars.find(id);
            if (found != bars.end())
                found->second->progress->setProgress(1.0);
        }
    }
    auto const found = bars.find(active);
    if (found != bars.end())
        found->second->progress->setProgress(position);
}

void PlaylistProgressWidget::Impl::onItemClicked(ui::common::ProgressWidget* sender)
{
    for (auto const& [id, bar] : bars) {
        if (bar->progress != sender)
            continue;
        if (id != -1 && layers)
            layers->activateItem(layerId, id);
        // Nothing of the loop may be used after activateItem: if it emits activeItemChanged at
        // once, the handler clears the map being walked.
        return;
    }
}

PlaylistProgressWidget::PlaylistProgressWidget(core::facade::Layers* layers, int layerId, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, layers, layerId))
{}

// Defined here because unique_ptr needs the complete Impl to delete it.
PlaylistProgressWidget::~PlaylistProgressWidget() = default;

} // namespace ui::tools::presets

#include "moc_playlist_progress_widget.cpp"
