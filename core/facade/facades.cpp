/*
 * Builds the whole set of facades over one engine root and hands out references to them. Impl
 * holds each facade by value, so they are made together in the constructor and go together with
 * the Facades object, and a reference from an accessor lasts no longer than that. Some facades are
 * built on others, which makes the order of the fields matter. The main window's showing and
 * hiding go straight to the engine root.
 */
#include "core/facade/facades.h"

#include "core/core/core.h"
#include "core/facade/audio.h"
#include "core/facade/audio_player.h"
#include "core/facade/backgrounds.h"
#include "core/facade/calls.h"
#include "core/facade/cameras.h"
#include "core/facade/effect_catalog.h"
#include "core/facade/effects.h"
#include "core/facade/gallery.h"
#include "core/facade/keying.h"
#include "core/facade/layers.h"
#include "core/facade/messaging.h"
#include "core/facade/objects.h"
#include "core/facade/outputs.h"
#include "core/facade/preview.h"
#include "core/facade/projects.h"
#include "core/facade/scenes.h"
#include "core/facade/service.h"
#include "core/facade/settings.h"
#include "core/facade/sources.h"
#include "core/facade/streaming.h"
#include "core/facade/telemetry.h"
#include "core/facade/templates.h"

namespace core::facade {

// Holding the facades behind a pointer lets the header get by with forward declarations, so code
// that includes it does not depend on every facade's definition.
class Facades::Impl
{
public:
    // Members are initialised in the order they are declared below, whatever the order written
    // here. A facade that is passed to another one must therefore be declared above it.
    explicit Impl(core::Core& engineRoot)
        : root(engineRoot), scenes(engineRoot), layers(engineRoot), outputs(engineRoot), audio(engineRoot),
          effects(engineRoot, layers), settings(engineRoot), service(engineRoot), preview(engineRoot),
          objects(engineRoot, layers), telemetry(engineRoot), sources(engineRoot), projects(engineRoot),
          audioPlayer(engineRoot), effectCatalog(engineRoot, objects), keying(engineRoot, layers),
          backgrounds(engineRoot), cameras(engineRoot), streaming(engineRoot), templates(engineRoot),
          gallery(engineRoot), messaging(engineRoot), calls(engineRoot)
    {}

    // Borrowed, not owned. The facades are all constructed from it, so it has to outlive them.
    core::Core& root;
    Scenes scenes;
    // Declared before effects, objects and keying, which receive a reference to it. Destruction
    // runs in reverse order, so it is still there while those three are torn down.
    Layers layers;
    Outputs outputs;
    Audio audio;
    Effects effects;
    Settings settings;
    Service service;
    Preview preview;
    // The middle of a chain: it is built from layers, and effectCatalog is built from it.
    Objects objects;
    Telemetry telemetry;
    Sources sources;
    Projects projects;
    AudioPlayer audioPlayer;
    // After the objects facade, which names its stacks.
    EffectCatalog effectCatalog;
    Keying keying;
    Backgrounds backgrounds;
    Cameras cameras;
    Streaming streaming;
    Templates templates;
    // The media gallery.
    Gallery gallery;
    Messaging messaging;
    // After the messaging facade, whose contacts it calls.
    Calls calls;
};

Facades::Facades(core::Core& root) : d(std::make_unique<Impl>(root)) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Facades::~Facades() = default;

// A const method can return a mutable facade because constness stops at the pointer d and does not
// reach into Impl. The other accessors rely on the same thing.
Scenes& Facades::scenes() const
{
    return d->scenes;
}

Layers& Facades::layers() const
{
    return d->layers;
}

Outputs& Facades::outputs() const
{
    return d->outputs;
}

Audio& Facades::audio() const
{
    return d->audio;
}

Effects& Facades::effects() const
{
    return d->effects;
}

Settings& Facades::settings() const
{
    return d->settings;
}

Service& Facades::service() const
{
    return d->service;
}

Preview& Facades::preview() const
{
    return d->preview;
}

Objects& Facades::objects() const
{
    return d->objects;
}

Telemetry& Facades::telemetry() const
{
    return d->telemetry;
}

Sources& Facades::sources() const
{
    return d->sources;
}

Projects& Facades::projects() const
{
    return d->projects;
}

AudioPlayer& Facades::audioPlayer() const
{
    return d->audioPlayer;
}

EffectCatalog& Facades::effectCatalog() const
{
    return d->effectCatalog;
}

Keying& Facades::keying() const
{
    return d->keying;
}

Backgrounds& Facades::backgrounds() const
{
    return d->backgrounds;
}

Cameras& Facades::cameras() const
{
    return d->cameras;
}

Gallery& Facades::gallery() const
{
    return d->gallery;
}

Messaging& Facades::messaging() const
{
    return d->messaging;
}

Calls& Facades::calls() const
{
    return d->calls;
}

Streaming& Facades::streaming() const
{
    return d->streaming;
}

Templates& Facades::templates() const
{
    return d->templates;
}

// Not null, since it is the address of the reference given at construction. The caller does not
// own it.
core::Core* Facades::engine() const
{
    return &d->root;
}

void Facades::onMainWindowShown()
{
    d->root.onMainWindowShown();
}

void Facades::onMainWindowHidden()
{
    d->root.onMainWindowHidden();
}

} // namespace core::facade
