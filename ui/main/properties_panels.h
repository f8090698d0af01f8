#pragma once

// The editing panels the properties views show, each built here and nowhere else. Until the tool panels of each
// kind exist, every one is a themed empty panel that names what it will edit; the views do not depend on which.

#include <QSharedPointer>

#include <functional>
#include <memory>

class QString;
class QWidget;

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

namespace ui::main::properties_panels {

// The panels of a selected object or audio source.
QWidget* makeDrawPanel(core::facade::Facades* core, QSharedPointer<core::video::paint::Paint> const& paint,
                       QWidget* parent);
QWidget* makeTextPanel(core::facade::Facades* core, QSharedPointer<core::video::text::Text> const& text,
                       QWidget* parent);
QWidget* makeTimePanel(QSharedPointer<core::video::time::Time> const& time, core::video::ICore* videoCore,
                       QWidget* parent);
QWidget* makeLowerThirdPanel(std::shared_ptr<core::video::lower_third::ILowerThirdModel> const& model,
                             core::video::ICore* videoCore, QWidget* parent);
QWidget* makeEffectsPanel(core::facade::Facades* core, QSharedPointer<core::video::effects::Stack> const& stack,
                          QWidget* parent);
QWidget* makeMicrophonePanel(core::facade::Facades* core,
                             QSharedPointer<core::audio::microphone::IMicrophone> const& microphone, QWidget* parent);
QWidget* makeAudioPlaylistPanel(core::facade::Facades* core, QSharedPointer<core::audio::player::IPlayer> const& player,
                                QWidget* parent);

// The virtual background panel of a layer, built without a parent: it asks to be closed through requestClose,
// called on the UI thread; activate switches its work on or off while it is shown.
QWidget* makeVirtualBackgroundPanel(core::facade::Facades* core, std::function<void()> requestClose);
void activateVirtualBackgroundPanel(QWidget* panel, bool active);

// The tools of the selected layer, top to bottom in the tools list.
QWidget* makeLayerSettingsPanel(core::video::ICore* videoCore, QWidget* parent);
QWidget* makePlayerSettingsPanel(core::video::ICore* videoCore, QWidget* parent);
QWidget* makeColorAdjustPanel(core::video::ICore* videoCore, QWidget* parent);
QWidget* makeVirtualBackgroundExpandablePanel(core::facade::Facades* core, QWidget* parent);

// The name a panel made here shows while it is a stand-in; empty for any other widget.
QString placeholderTitle(QWidget* panel);

} // namespace ui::main::properties_panels
