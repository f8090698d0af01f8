#pragma once

namespace core::facade {
class Facades;
}

namespace ui::main {

// What the scenes page shows for the scene being edited.
struct VideoBoxState
{
    // The collection's ID of the scene; -1 for none.
    int scene = -1;
    // The scene is the one on air.
    bool isLive = false;
    // The scene has no source yet: the page shows the empty-scene prompt.
    bool isEmpty = false;

    bool operator==(VideoBoxState const& other) const
    {
        return scene == other.scene && isLive == other.isLive && isEmpty == other.isEmpty;
    }
    bool operator!=(VideoBoxState const& other) const { return !(*this == other); }
};

// The scenes page as its presenter drives it. The presenter never deletes its view.
class IScenesView
{
public:
    virtual ~IScenesView() = default;

    // Replaces the scene widget by one for the state.
    virtual void showVideoBox(VideoBoxState const& state) = 0;
    // Adds the audio sources panel below the scene widget; called once.
    virtual void showAudioSources(core::facade::Facades* core) = 0;
    // The properties panel in place of the scenes (edit mode), or the scenes again.
    virtual void showProperties() = 0;
    virtual void showScenes() = 0;
};

} // namespace ui::main
