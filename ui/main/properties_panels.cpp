#include "ui/main/properties_panels.h"

#include "core/facade/facades.h"
#include "ui/settings/settings.h"
#include "ui/tools/audio/device_settings.h"
#include "ui/tools/audio/playlist_settings.h"
#include "ui/tools/clock/time_view.h"
#include "ui/tools/color_adjust_widget.h"
#include "ui/tools/draw/draw_widget.h"
#include "ui/tools/draw/text_widget.h"
#include "ui/tools/effects/effects_main_widget.h"
#include "ui/tools/layer_settings/layer_settings.h"
#include "ui/tools/player_settings/player_settings.h"
#include "ui/tools/titles/lower_third_widget.h"
#include "ui/tools/virtual_background/expandable_panel.h"
#include "ui/tools/virtual_background/replace_background.h"

namespace ui::main::properties_panels {

QWidget* makeDrawPanel(core::facade::Facades* core, int objectId, QWidget* parent)
{
    return new tools::draw::DrawWidget(core, objectId, parent);
}

QWidget* makeTextPanel(core::facade::Facades* core, int objectId, QWidget* parent)
{
    return new tools::draw::TextWidget(core, objectId, parent);
}

QWidget* makeTimePanel(core::facade::Facades* core, Services const& services, int objectId, QWidget* parent)
{
    return new tools::clock::TimeView(
        core, objectId, services.settings ? services.settings->propertyWidgetSettings() : nullptr, parent);
}

QWidget* makeLowerThirdPanel(core::facade::Facades* core, Services const& services, int objectId, QWidget* parent)
{
    return new tools::lower_third::LowerThirdWidget(
        core, objectId, services.settings ? services.settings->propertyWidgetSettings() : nullptr, services.shortcuts,
        parent);
}

QWidget* makeEffectsPanel(core::facade::Facades* core, Services const& services, int objectId, QWidget* parent)
{
    return new tools::EffectsMainWidget(core, objectId, services, parent);
}

QWidget* makeMicrophonePanel(core::facade::Facades* core, QString const& microphoneId, QWidget* parent)
{
    return new tools::audio::DeviceSettings(core, microphoneId, parent);
}

QWidget* makeAudioPlaylistPanel(core::facade::Facades* core, QWidget* parent)
{
    return new ui::tools::audio::PlaylistSettings(core, parent);
}

QWidget* makeVirtualBackgroundPanel(core::facade::Facades* core, std::function<void()> requestClose)
{
    auto* const panel = new tools::virtual_background::ReplaceBackground(core, {true, true});
    if (requestClose)
        QObject::connect(panel, &tools::virtual_background::ReplaceBackground::requestClose, panel,
                         [requestClose = std::move(requestClose)] { requestClose(); });
    return panel;
}

void activateVirtualBackgroundPanel(QWidget* panel, bool active)
{
    if (auto* const background = qobject_cast<tools::virtual_background::ReplaceBackground*>(panel))
        background->activate(active);
}

QWidget* makeLayerSettingsPanel(core::facade::Facades* core, QWidget* parent)
{
    return new tools::layer_settings::LayerSettings(core, parent);
}

QWidget* makePlayerSettingsPanel(core::facade::Facades* core, Services const& services, QWidget* parent)
{
    return new tools::player_settings::PlayerSettings(core, services, parent);
}

QWidget* makeColorAdjustPanel(core::facade::Facades* core, Services const& services, QWidget* parent)
{
    return new tools::ColorAdjustWidget(core, services, parent);
}

QWidget* makeVirtualBackgroundExpandablePanel(core::facade::Facades* core, QWidget* parent)
{
    return new tools::virtual_background::ExpandablePanel(core, parent);
}

} // namespace ui::main::properties_panels
