#include "ui/tools/presets/title_controller.h"

#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/info.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/connections.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace ui::tools::presets {

using ui::common::State;
using ui::common::VisualState;

namespace {

// Pictures of the source icon: 0 a playlist, 1 nothing to show, then one per source kind at its number plus one.
constexpr int kPlaylistImage = 0;
constexpr int kEmptyImage = 1;

} // namespace

TitleController::TitleController(Option option)
{
    m_view = new QWidget();
    m_view->setMinimumWidth(50_dpx);
    m_playPause = new ui::controls::IconedButton(QStringLiteral("common_play_pause"));
    connect(m_playPause, &ui::controls::BaseButton::clicked, this, [this] { onPlayPauseClicked(); });
    if (option != WithoutSourceIcon)
        m_sourceIcon = new ui::controls::SvgIconWidget(QStringLiteral("tools/presets/sources"), m_view);
    m_name = new ui::controls::PlainText(m_view);
    m_name->setElidedText(true);

    if (m_sourceIcon) {
        connect(&m_notifier, &LayerInfoChangeNotifier::sourceChanged, this, &TitleController::updateIcon,
                Qt::QueuedConnection);
        updateIcon();
    }
    connect(&m_notifier, &LayerInfoChangeNotifier::nameChanged, this, &TitleController::retranslateUI,
            Qt::QueuedConnection);
    if (auto* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &TitleController::updateTheme,
                Qt::QueuedConnection);

    auto* const layout = new QHBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8_dpx);
    if (m_sourceIcon)
        layout->addWidget(m_sourceIcon, 0);
    layout->addWidget(m_playPause, 0);
    layout->addWidget(m_name, 1, Qt::AlignVCenter);
    // Only a playlist layer has anything to play or pause.
    m_playPause->hide();

    updateName();
    updatePlayPauseToolTip();
    updateTheme();
}

TitleController::~TitleController()
{
    ui::helpers::disconnectAll(m_layerConnections);
    if (m_view)
        m_view->deleteLater();
    m_layer.reset();
}

QWidget* TitleController::view() const
{
    return m_view;
}

void TitleController::setLayer(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    if (layer == m_layer)
        return;
    ui::helpers::disconnectAll(m_layerConnections);
    m_layer = layer;
    m_notifier.setLayer(layer);
    if (m_layer) {
        m_layerConnections.push_back(connect(m_layer.data(), &core::video::layer::ILayer::hiddenChanged, this,
                                             &TitleController::updateIcon, Qt::QueuedConnection));
        m_layerConnections.push_back(connect(m_layer.data(), &core::video::layer::ILayer::hiddenChanged, this,
                                             &TitleController::updateTheme, Qt::QueuedConnection));
        if (m_layer->isPlaylist()) {
            auto* const player = m_layer->player();
            m_layerConnections.push_back(connect(
                player, &core::video::player::IPlayer::playbackModeChanged, this,
                [this](bool playing) { onPlaybackModeChanged(playing); }, Qt::DirectConnection));
            m_playPause->activateState(player->isPaused() ? 0 : 1);
            updatePlayPauseToolTip();
        } else {
            m_playPause->hide();
        }
    }
    updateIcon();
    updateTheme();
}

void TitleController::setLayerState(VideoLayerState state)
{
    bool const highlighted = state != VideoLayerState::NotSelected;
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateIcon();
    updateTheme();
}

bool TitleController::isDimmed() const
{
    return !m_layer || m_layer->isHidden();
}

void TitleController::updateIcon()
{
    if (!m_sourceIcon)
        return;
    VisualState const visual =
        isDimmed() ? VisualState::disabled : (m_highlighted ? VisualState::hover : VisualState::normal);
    int image = kEmptyImage;
    if (m_layer) {
        if (m_layer->isPlaylist()) {
            image = kPlaylistImage;
        } else {
            auto* const player = m_layer->player();
            int const active = player->activatedItem();
            auto const playlist = player->playlist();
            auto const info = active >= 0 && playlist ? playlist->item(active) : nullptr;
            if (info)
                image = static_cast<int>(info->type()) + 1;
        }
    }
    m_sourceIcon->transToState(State(image, visual));
    bool const playable = m_layer && m_layer->isPlaylist();
    m_playPause->setVisible(playable);
    m_sourceIcon->setVisible(!playable);
}

void TitleController::updateTheme()
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    VisualState const visual =
        isDimmed() ? VisualState::disabled : (m_highlighted ? VisualState::hover : VisualState::normal);
    m_name->setTextColor(theme->text().color(State(0, visual)));
    m_name->setFont(theme->textFont());
}

void TitleController::updateName()
{
    m_name->setText(m_notifier.name());
}

void TitleController::updatePlayPauseToolTip()
{
    m_playPause->setToolTip(m_playPause->activatedStateId() == 1 ? QCoreApplication::translate("AudioTab", "Pause")
                                                                 : QCoreApplication::translate("AudioTab", "Play"));
}

void TitleController::retranslateUI()
{
    updateName();
    updatePlayPauseToolTip();
}

void TitleController::onPlayPauseClicked()
{
    if (!m_layer)
        return;
    auto* const player = m_layer->player();
    if (player->isPaused())
        player->play();
    else
        player->pause();
}

void TitleController::onPlaybackModeChanged(bool playing)
{
    m_playPause->activateState(playing ? 1 : 0);
    updatePlayPauseToolTip();
}

} // namespace ui::tools::presets

#include "moc_title_controller.cpp"
