#pragma once

#include <QSharedPointer>

#include <memory>

namespace core::facade {
class Facades;
}
namespace core::video {
class ICore;
}
namespace core::video::paint {
class Paint;
}
namespace core::video::text {
class Text;
}
namespace core::video::time {
class Time;
}
namespace core::video::effects {
class Stack;
}
namespace core::video::lower_third {
class ILowerThirdModel;
}
namespace core::audio::microphone {
class IMicrophone;
}
namespace core::audio::player {
class IPlayer;
}

namespace ui::main {

// What the properties presenter asks of a view: open the editing panel of what the user selected, or put it away.
// Each opening call brings what its panel is built with. The presenter never deletes its view, hence the protected
// destructor.
class IPropertiesView
{
public:
    // Once, as the presenter is built.
    virtual void initialize(core::facade::Facades* core) = 0;
    virtual void selectedPaint(core::facade::Facades* core, QSharedPointer<core::video::paint::Paint> paint) = 0;
    virtual void selectedText(core::facade::Facades* core, QSharedPointer<core::video::text::Text> text) = 0;
    // A clock, a timer or a stopwatch.
    virtual void selectedTime(QSharedPointer<core::video::time::Time> time, core::video::ICore* videoCore) = 0;
    virtual void selectedEffects(core::facade::Facades* core, QSharedPointer<core::video::effects::Stack> stack) = 0;
    virtual void selectedLowerThird(std::shared_ptr<core::video::lower_third::ILowerThirdModel> model,
                                    core::video::ICore* videoCore) = 0;
    virtual void selectedMicrophone(core::facade::Facades* core,
                                    QSharedPointer<core::audio::microphone::IMicrophone> microphone) = 0;
    virtual void selectedAudioPlayer(core::facade::Facades* core,
                                     QSharedPointer<core::audio::player::IPlayer> player) = 0;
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
