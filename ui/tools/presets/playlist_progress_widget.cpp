#include "ui/tools/presets/playlist_progress_widget.h"

#include "libcore/video/player/i_player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/info.h"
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

class PlaylistProgressWidget::Impl : public QObject
{
public:
    Impl(PlaylistProgressWidget* owner, core::video::player::IPlayer* player);
    ~Impl() override;

    void onItemActivated(int itemId);
    void onPlaybackPositionChanged(float position);
    void onItemAdded() { updatePlaybackWidgets(); }
    void onItemDeleted() { updatePlaybackWidgets(); }
    void updatePlaybackWidgets();
    void onItemClicked(ui::common::ProgressWidget* sender);

    PlaylistProgressWidget* owner;
    // The layer owns the player; a strip that outlives it only stops following.
    QPointer<core::video::player::IPlayer> player;
    QPointer<ui::tools::common::ProgressSlider> slider;
    ui::tools::common::ProgressSliderPresenter* presenter = nullptr;
    std::map<int, PlaylistItemPlayback*> bars;
    QHBoxLayout* barLayout = nullptr;
    std::vector<QMetaObject::Connection> barConnections;
};

PlaylistProgressWidget::Impl::Impl(PlaylistProgressWidget* owner, core::video::player::IPlayer* player)
    : owner(owner), player(player)
{
    slider = new ui::tools::common::ProgressSlider(owner);
    presenter = new ui::tools::common::ProgressSliderPresenter(slider.data());
    presenter->setPlayer(player);

    auto* const layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 8_dpy, 0, 8_dpy);
    layout->setSpacing(0);
    layout->addWidget(slider);
    barLayout = new QHBoxLayout();
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(4_dpx);
    layout->addLayout(barLayout);

    if (player) {
        connect(player, &core::video::player::IPlayer::itemActivated, this, &Impl::onItemActivated);
        connect(player, &core::video::player::IPlayer::playbackPositionChanged, this, &Impl::onPlaybackPositionChanged);
        if (auto const playlist = player->playlist()) {
            connect(playlist.data(), &core::video::player::PlayList::itemAdded, this, &Impl::onItemAdded);
            connect(playlist.data(), &core::video::player::PlayList::itemDeleted, this, &Impl::onItemDeleted);
            connect(playlist.data(), &core::video::player::PlayList::itemMoved, this, &Impl::updatePlaybackWidgets);
        }
    }
    updatePlaybackWidgets();
}

PlaylistProgressWidget::Impl::~Impl()
{
    presenter->setPlayer(nullptr);
    if (slider)
        slider->deleteLater();
    delete presenter;
}

void PlaylistProgressWidget::Impl::updatePlaybackWidgets()
{
    ui::helpers::disconnectAll(barConnections);
    // Row signals may still be on their way to a bar, so it goes later; it leaves the strip at once.
    for (auto const& [id, bar] : bars) {
        bar->hide();
        bar->deleteLater();
    }
    bars.clear();

    auto const playlist = player ? player->playlist() : nullptr;
    int const count = playlist ? playlist->count() : 0;
    if (count > kMaxBars) {
        if (slider)
            slider->show();
        return;
    }
    if (slider)
        slider->hide();
    if (!playlist)
        return;
    for (int const id : playlist->orderedIdentifiers()) {
        auto const info = playlist->item(id);
        auto* const bar = new PlaylistItemPlayback(info ? info->name() : QString(), owner);
        ui::common::ProgressWidget* const progress = bar->progress;
        barConnections.push_back(connect(progress, &ui::common::ProgressWidget::clicked, this,
                                         [this, progress] { onItemClicked(progress); }));
        bars[id] = bar;
        barLayout->addWidget(bar);
    }
}

void PlaylistProgressWidget::Impl::onItemActivated(int)
{
    updatePlaybackWidgets();
    onPlaybackPositionChanged(0.0f);
}

void PlaylistProgressWidget::Impl::onPlaybackPositionChanged(float position)
{
    for (auto const& [id, bar] : bars)
        bar->progress->setProgress(0.0);
    if (!player)
        return;
    int const active = player->activatedItem();
    if (!player->shuffle()) {
        auto const playlist = player->playlist();
        for (int const id : playlist ? playlist->orderedIdentifiers() : std::vector<int>()) {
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
        if (id != -1 && player)
            player->activateItem(id);
        return;
    }
}

PlaylistProgressWidget::PlaylistProgressWidget(core::video::player::IPlayer* player, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, player))
{}

PlaylistProgressWidget::~PlaylistProgressWidget() = default;

} // namespace ui::tools::presets

#include "moc_playlist_progress_widget.cpp"
