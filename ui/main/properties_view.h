#pragma once

class QString;

namespace core::facade {
class Facades;
}

namespace ui::main {

// What the properties presenter asks of a view: open the editing panel of what the user selected, or put it away.
// An overlay object comes as the Objects facade's ID of it, a microphone as the Audio facade's ID. The presenter
// never deletes its view, hence the protected destructor.
class IPropertiesView
{
public:
    // Once, as the presenter is built.
    virtual void initialize(core::facade::Facades* core) = 0;
    virtual void selectedPaint(core::facade::Facades* core, int objectId) = 0;
    virtual void selectedText(core::facade::Facades* core, int objectId) = 0;
    // A clock, a timer or a stopwatch.
    virtual void selectedTime(core::facade::Facades* core, int objectId) = 0;
    virtual void selectedEffects(core::facade::Facades* core, int objectId) = 0;
    virtual void selectedLowerThird(core::facade::Facades* core, int objectId) = 0;
    virtual void selectedMicrophone(core::facade::Facades* core, QString const& microphoneId) = 0;
    // The mix's audio player.
    virtual void selectedAudioPlayer(core::facade::Facades* core) = 0;
    // A layer whose tool is the virtual background.
    virtual void selectedVirtualBackground(core::facade::Facades* core) = 0;
    // A layer whose tool is its layer settings.
    virtual void selectedLayer(core::facade::Facades* core) = 0;
    // Nothing selected, or the user started placing a new text.
    virtual void selectedNothing() = 0;

protected:
    ~IPropertiesView() = default;
};

} // namespace ui::main
