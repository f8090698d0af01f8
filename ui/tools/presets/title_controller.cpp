/*
 * Keeps a row with an icon or play/pause button and a name in step with one layer. setLayer binds
 * the row: it replaces the signal connections, passes the layer to the notifier and redraws. Later
 * changes arrive as signals from the notifier, the facade and the theme manager, and the update
 * methods read the layer's state afresh through layerInfo instead of keeping a copy. Only the
 * highlight is held here, set by setLayerState and used by both updateIcon and updateTheme. Clicks
 * on the button go straight to the facade.
 */
#include "ui/tools/presets/title_controller.h"

#include "core/facade/layers.h"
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
    // Made without a parent; adding it to the view's layout below makes it a child of the view.
    m_playPause = new ui::controls::IconedButton(QStringLiteral("common_play_pause"));
    connect(m_playPause, &ui::controls::BaseButton::clicked, this, [this] { onPlayPauseClicked(); });
    if (option != WithoutSourceIcon)
        m_sourceIcon = new ui::controls::SvgIconWidget(QStringLiteral("tools/presets/sources"), m_view);
    m_name = new ui::controls::PlainText(m_view);
    m_name->setElidedText(true);

    if (m_sourceIcon) {
        // Queued, so the icon is redrawn from the event loop, when a setLayer in progress has
        // finished.
        connect(&m_notifier, &LayerInfoChangeNotifier::sourceChanged, this, &TitleController::updateIcon,
                Qt::QueuedConnection);
        updateIcon();
    }
    // setLayer does not write the name itself; a new one reaches the label through this signal.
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

// The view may already have been deleted along with the widgets around it, which the QPointer
// shows as null.
TitleController::~TitleController()
{
    ui::helpers::disconnectAll(m_layerConnections);
    if (m_view)
        m_view->deleteLater();
}

QWidget* TitleController::view() const
{
    return m_view;
}

void TitleController::setLayer(core::facade::Layers* layers, int layerId)
{
    // Without a facade the ID means nothing, so setLayer(nullptr, 7) followed by setLayer(nullptr,
    // 3) counts as the same empty row and the second call returns early.
    if (!layers)
        layerId = 0;
    if (layers == m_layers && layerId == m_layerId)
        return;
    ui::helpers::disconnectAll(m_layerConnections);
    m_layers = layers;
    m_layerId = layerId;
    m_notifier.setLayer(layers, layerId);
    // Reads the members just stored, so it has to come after them.
    std::optional<core::facade::LayerInfo> const info = layerInfo();
    if (info) {
        // Turns work without arguments into a handler that takes the changed layer's ID and
        // ignores the rest. The ID is compared when the handler runs: a change of layer 5 still
        // queued when the row has moved to layer 6 is dropped.
        auto const ofThisLayer = [this](auto&& work) {
            return [this, work](int changed, auto&&...) {
                if (changed == m_layerId)
                    work();
            };
        };
        m_layerConnections.push_back(connect(layers, &core::facade::Layers::hiddenChanged, this, ofThisLayer([this] {
                                                 updateIcon();
                                                 updateTheme();
                                             }),
                                             Qt::QueuedConnection));
        m_layerConnections.push_back(
            connect(layers, &core::facade::Layers::pausedChanged, this, [this](int changed, bool paused) {
                if (changed == m_layerId)
                    onPlaybackModeChanged(!paused);
            }));
        if (info->playlist) {
            // State 0 stands for paused and 1 for playing. The button is made visible by
            // updateIcon below, not here.
            m_playPause->activateState(info->paused ? 0 : 1);
            updatePlayPauseToolTip();
        } else {
            m_playPause->hide();
        }
    }
    // Also runs when no layer was found, which dims the row and selects the empty picture.
    updateIcon();
    updateTheme();
}

std::optional<core::facade::LayerInfo> TitleController::layerInfo() const
{
    return m_layers && m_layerId ? m_layers->layer(m_layerId) : std::nullopt;
}

void TitleController::setLayerState(VideoLayerState state)
{
    // Going from SelectedLive to SelectedNotLive leaves this true, so nothing is redrawn.
    bool const highlighted = state != VideoLayerState::NotSelected;
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateIcon();
    updateTheme();
}

bool TitleController::isDimmed() const
{
    std::optional<core::facade::LayerInfo> const info = layerInfo();
    return !info || info->hidden;
}

void TitleController::updateIcon()
{
    // A row without a source icon stops here, and its button stays hidden as the constructor left
    // it.
    if (!m_sourceIcon)
        return;
    // Dimming wins over the highlight. updateTheme applies the same rule to the name, so the two
    // must change together.
    VisualState const visual =
        isDimmed() ? VisualState::disabled : (m_highlighted ? VisualState::hover : VisualState::normal);
    std::optional<core::facade::LayerInfo> const info = layerInfo();
    int image = kEmptyImage;
    // The playlist test comes first, so a playlist with no active item still gets picture 0.
    // Otherwise a kind numbered 3 gives picture 4, and a negative active item keeps picture 1.
    if (info) {
        if (info->playlist)
            image = kPlaylistImage;
        else if (info->activeItem >= 0)
            image = static_cast<int>(info->kind) + 1;
    }
    m_sourceIcon->transToState(State(image, visual));
    // Exactly one of the two is visible, so they take turns in the same place.
    bool const playable = info && info->playlist;
    m_playPause->setVisible(playable);
    m_sourceIcon->setVisible(!playable);
}

void TitleController::updateTheme()
{
    auto const theme = ui::common::currentTheme();
    // Without a theme the label keeps its present colour and font.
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
    // The text names what a click will do, and it is read from the button, so activateState must
    // come first. The literal context is part of the translation lookup.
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
    std::optional<core::facade::LayerInfo> const info = layerInfo();
    if (!info)
        return;
    // Asks the facade instead of trusting the button's picture; the picture is set when
    // pausedChanged comes back.
    if (info->paused)
        m_layers->play(m_layerId);
    else
        m_layers->pause(m_layerId);
}

void TitleController::onPlaybackModeChanged(bool playing)
{
    m_playPause->activateState(playing ? 1 : 0);
    updatePlayPauseToolTip();
}

} // namespace ui::tools::presets

#include "moc_title_controller.cpp"
