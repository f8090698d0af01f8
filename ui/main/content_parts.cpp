/*
 * Builds widgets for the main content, each call allocating a new object and keeping no pointer to
 * it. A Qt parent, where one is passed, owns the result; otherwise the caller must see to its
 * lifetime. ContentWidget calls in again on each rebuild of its live cell and discards the old
 * widgets, so nothing here may be cached.
 */
#include "ui/main/content_parts.h"

#include "core/facade/facades.h"
#include "ui/common/types/dpi.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/tools/audio/audio_sources.h"
#include "ui/tools/presets/video_preset.h"
#include "ui/video/live_gl_renderer.h"
#include "ui/video/live_renderer.h"
#include "ui/video/tool_bar/expandable_tool_bar.h"

namespace ui::main::content_parts {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

ui::video::ILiveRenderer* createLiveRenderer(core::facade::Facades* core, int liveRendererMode,
                                             Services const& services)
{
    // Mode 1, the value ContentWidget holds when it has no settings, falls through to the painter
    // preview.
    if (liveRendererMode == 2)
        return new ui::video::LiveGLRenderer(core, services);
    return new ui::video::LiveRenderer(core, services);
}

ui::video::tool_bar::ExpandableToolBar* createExpandableToolBar(core::facade::Facades* core, Services const& services,
                                                                QWidget* parent)
{
    // Settings are optional in the services, so they are tested before the call and the strip may
    // receive null.
    return new ui::video::tool_bar::ExpandableToolBar(
        core, services.settings ? services.settings->mainWidgetSettings() : nullptr, parent);
}

QWidget* createSceneWidget(core::facade::Facades* core, int sceneId, bool live, Services const& services,
                           QWidget* parent)
{
    using ui::tools::presets::VideoPresetType;
    // The flag picks only the preset's type; the scene ID is passed on unchecked.
    return new ui::tools::presets::VideoPreset(core, sceneId, live ? VideoPresetType::Live : VideoPresetType::Preview,
                                               services, parent);
}

ui::tools::audio::AudioSources* createAudioSources(core::facade::Facades* core, QWidget* parent)
{
    auto* const panel = new ui::tools::audio::AudioSources(core, ui::tools::audio::AudioSources::Config{}, parent);
    // The room the layouts keep for the panel at least.
    panel->setMinimumSize(int(DPIX(200)), int(DPIY(200)));
    return panel;
}

} // namespace ui::main::content_parts
