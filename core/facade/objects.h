#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

namespace core {
class Core;
}

namespace core::facade {

class Layers;

// What the user has selected for editing.
enum class SelectedKind
{
    Nothing,
    // A layer, with no object or sound selected over it.
    Layer,
    // The overlay objects of a scene.
    Text,
    Drawing,
    // A clock, a timer or a stopwatch.
    Time,
    Effects,
    LowerThird,
    // An overlay object of a kind that has no editor.
    OtherObject,
    Microphone,
    // The mix's audio player.
    AudioPlayer,
    // A sound source of a kind that has no editor (a video layer's sound, say).
    OtherSound,
};

// The tool a selected layer is edited with.
enum class LayerTool
{
    Settings,
    VirtualBackground,
};

// The selection as plain values.
struct Selection
{
    SelectedKind kind = SelectedKind::Nothing;
    // The Layers facade's ID of the selected layer, also while an object or a sound is selected over it; 0 for none.
    int layerId = 0;
    // This facade's ID of the selected overlay object; 0 unless an object is selected.
    int objectId = 0;
    // The ID the Audio facade names the selected microphone by; empty unless a microphone is selected.
    QString microphoneId;

    bool operator==(Selection const& other) const
    {
        return kind == other.kind && layerId == other.layerId && objectId == other.objectId &&
               microphoneId == other.microphoneId;
    }
    bool operator!=(Selection const& other) const { return !(*this == other); }
};

// The interface's way to what the user selected: the layer, the overlay object (a text, a drawing, a clock, an
// effect stack, a lower third) or the sound source, the tool a selected layer is edited with, and the placing of a
// new text, which takes the selection's panel away.
//
// An overlay object is named by an ID this facade hands out the first time it shows the object: an integer above
// 0, never reused within a run, which holds the object weakly. Once the engine has let the object go, its ID answers
// nothing and every command with it is refused (false) without effect.
//
// Interface thread only; what the engine reports from its own threads reaches the signals queued, as plain values.
class Objects : public QObject
{
    Q_OBJECT

public:
    // The layers facade names the layers; it outlives this one.
    Objects(core::Core& root, Layers& layers, QObject* parent = nullptr);
    ~Objects() override;

    Selection selection() const;
    // Drops the object and sound selection: the selected layer (the live scene's active one when none is chosen)
    // becomes the selection, edited with its settings.
    void selectActiveLayer();

    // Whether the object is drawn; false for an ID that names no living object.
    bool isObjectVisible(int objectId) const;
    bool setObjectVisible(int objectId, bool visible);
    // Readies a lower third's fields for its editor; false for an ID that names no living lower third.
    bool prepareLowerThird(int objectId);

    LayerTool layerTool() const;
    void setLayerTool(LayerTool tool);

    // Whether a press on the picture places a new text now.
    bool isPlacingText() const;
    // Ends the placing of a text, if one is being placed; any other mouse mode is left alone.
    void stopPlacingText();

    // What the hot keys act on: the scene of the selection, else the one the overlay window shows; -1 for none.
    int targetScene() const;
    // The scene's first overlay object of the kind, by its ID; 0 for none or an unknown scene.
    int firstObject(int sceneId, SelectedKind kind) const;
    // Whether any effect of an effect stack object is on; false for an ID that names no living effect stack.
    bool anyEffectEnabled(int objectId) const;
    // Switches every effect of the stack on or off; false, with nothing changed, for an ID that names no living
    // effect stack.
    bool setAllEffectsEnabled(int objectId, bool enabled);
    // The source menu's object entries.
    // Starts a new overlay object of the kind on the scene the user works on (a text is placed by the next press on
    // the picture); refused for a kind that is no overlay object's.
    bool createObject(SelectedKind kind);

signals:
    // The selection changed, or the engine reported it once more (a click on what is selected already).
    void selectionChanged(core::facade::Selection const& selection);
    void layerToolChanged(core::facade::LayerTool tool);
    // The mouse switched to placing a new text.
    void placingTextStarted();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::Selection)
Q_DECLARE_METATYPE(core::facade::LayerTool)
