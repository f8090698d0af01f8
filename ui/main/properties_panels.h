#pragma once

// The editing panels the properties views show, each built here and nowhere else. A kind whose tool panel does not
// exist yet gets a themed empty panel that names what it will edit; the views do not depend on which.

#include "ui/services.h"

#include <functional>
#include <memory>

class QString;
class QWidget;

namespace core::facade {
class Facades;
}

namespace ui::main::properties_panels {

// The panels of a selected overlay object (by the Objects facade's ID) or audio source (a microphone by the Audio
// facade's ID, the mix's audio player).
QWidget* makeDrawPanel(core::facade::Facades* core, int objectId, QWidget* parent);
QWidget* makeTextPanel(core::facade::Facades* core, int objectId, QWidget* parent);
QWidget* makeTimePanel(core::facade::Facades* core, Services const& services, int objectId, QWidget* parent);
QWidget* makeLowerThirdPanel(core::facade::Facades* core, Services const& services, int objectId, QWidget* parent);
// The effects panel keeps its split and answers in the interface settings of the services and opens the
// application's effect store window.
QWidget* makeEffectsPanel(core::facade::Facades* core, Services const& services, int objectId, QWidget* parent);
QWidget* makeMicrophonePanel(core::facade::Facades* core, QString const& microphoneId, QWidget* parent);
QWidget* makeAudioPlaylistPanel(core::facade::Facades* core, QWidget* parent);

// The virtual background panel of a layer, built without a parent: it asks to be closed through requestClose,
// called on the UI thread; activate switches its work on or off while it is shown.
QWidget* makeVirtualBackgroundPanel(core::facade::Facades* core, std::function<void()> requestClose);
void activateVirtualBackgroundPanel(QWidget* panel, bool active);

// The tools of the selected layer (Layers::selectedLayer), top to bottom in the tools list.
QWidget* makeLayerSettingsPanel(core::facade::Facades* core, QWidget* parent);
QWidget* makePlayerSettingsPanel(core::facade::Facades* core, Services const& services, QWidget* parent);
QWidget* makeColorAdjustPanel(core::facade::Facades* core, Services const& services, QWidget* parent);
QWidget* makeVirtualBackgroundExpandablePanel(core::facade::Facades* core, QWidget* parent);

} // namespace ui::main::properties_panels
