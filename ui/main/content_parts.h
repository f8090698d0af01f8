#pragma once

// The parts the layouts and the scenes page are built from: the live preview (the OpenGL or the painter one, by
// the renderer mode), the tool strip over the picture, the scene's preset and the sound sources panel.

#include "ui/services.h"

#include <QString>

namespace core::facade {
class Facades;
}

namespace ui::video {
class ILiveRenderer;
class ShutterSoundPlayer;
} // namespace ui::video

namespace ui::video::tool_bar {
class ExpandableToolBar;
}

namespace ui::tools::audio {
class AudioSources;
}

namespace ui::main::content_parts {

// The live renderer mode picks the OpenGL preview (2) or the painter preview (any other); no parent, the caller
// places its widget().
ui::video::ILiveRenderer* createLiveRenderer(core::facade::Facades* core, int liveRendererMode,
                                             Services const& services);
// The tool strip at the right of the live view; whether it is out is kept in the services' settings (none: for
// this strip alone).
ui::video::tool_bar::ExpandableToolBar* createExpandableToolBar(core::facade::Facades* core, Services const& services,
                                                                QWidget* parent = nullptr);
// The scenes page's widget for a scene with content, named by its collection ID: its preset, live or edited while
// another scene is live, over the facades given (null: an empty preset).
QWidget* createSceneWidget(core::facade::Facades* core, int sceneId, bool live, Services const& services,
                           QWidget* parent = nullptr);
// The scenes page's sound sources panel, full (not the microphones alone), on the light background.
ui::tools::audio::AudioSources* createAudioSources(core::facade::Facades* core, QWidget* parent = nullptr);

} // namespace ui::main::content_parts
