#pragma once

#include <memory>

namespace core {
class Core;
}

namespace core::facade {

class Scenes;
class Layers;
class Outputs;
class Audio;
class Effects;
class Settings;
class Service;
class Preview;
class Objects;
class Telemetry;
class Sources;
class Projects;
class AudioPlayer;
class EffectCatalog;
class Keying;
class Backgrounds;
class Cameras;
class Streaming;
class Templates;

// The media gallery.
class Gallery;
class Messaging;
class Calls;

// What the interface holds of the engine: one facade per area, each taking plain values on the interface thread and
// applying them where the engine applies them. The application's assembly makes one for its engine root and hands it
// to the windows it builds; a widget test makes one for the engine root it made.
//
// engine() is the engine root itself, for the benches and tests that look at the engine after acting through a
// facade; the interface cannot use it, as the root's header is not among what it sees. The window's showing and
// hiding tell the engine whether anyone looks at its previews.
//
// Interface thread only. The engine root outlives it.
class Facades
{
public:
    explicit Facades(core::Core& root);
    ~Facades();

    Facades(Facades const&) = delete;
    Facades& operator=(Facades const&) = delete;

    Scenes& scenes() const;
    Layers& layers() const;
    Outputs& outputs() const;
    Audio& audio() const;
    Effects& effects() const;
    Settings& settings() const;
    Service& service() const;
    Preview& preview() const;
    Objects& objects() const;
    Telemetry& telemetry() const;
    Sources& sources() const;
    Projects& projects() const;
    // The background-music player of the mix and its list.
    AudioPlayer& audioPlayer() const;

    // The effects catalogue as the effects panel browses it, and the effect stacks of objects.
    EffectCatalog& effectCatalog() const;

    // A layer's chroma key and portrait-matting effect with their settings, and the matting engine they share.
    Keying& keying() const;

    // The background library of the virtual backgrounds: local and downloadable backgrounds, downloads, favourites
    // and thumbnails.
    Backgrounds& backgrounds() const;

    // Each camera's formats, the format it opens in and its video delay.
    Cameras& cameras() const;

    // The streaming services' accounts, their stored stream descriptions and the description editors' requests.
    Streaming& streaming() const;

    // The template presets the templates page lists and applies.
    Templates& templates() const;
    // The media gallery's albums of snapshots, recordings and the user's files.
    Gallery& gallery() const;
    // Messaging: contacts, conversations and each contact's call.
    Messaging& messaging() const;
    // The video calls: each contact's call line, the invitations that ring and the program's picture for a call
    // window.
    Calls& calls() const;

    core::Core* engine() const;
    void onMainWindowShown();
    void onMainWindowHidden();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade
