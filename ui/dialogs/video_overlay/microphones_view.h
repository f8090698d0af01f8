#pragma once

#include "ui/services.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::audio {
class AudioSources;
}

namespace ui::dialogs::video_overlay::microphones {

// The Overlay Mode strip's audio-inputs list: the main window's sound sources panel in its compact form (the
// microphones alone, on the list's own ground), 300 points wide and at most 300 high. Its audio settings button
// brings the main window to the front on the settings' audio page; editing a source there brings the main window
// to the front. It is made without a parent, for the strip's balloon to hold.
//
// Without the application among the services it opens no window. Interface thread only; the facades and the services
// outlive it.
class View : public QWidget
{
    Q_OBJECT

public:
    View(core::facade::Facades* core, ui::Services const& services);
    ~View() override;

    ui::tools::audio::AudioSources* sources() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay::microphones
