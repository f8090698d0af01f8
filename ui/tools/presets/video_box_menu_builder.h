#pragma once

#include "ui/services.h"

#include <QPoint>

#include <memory>

class QWidget;

namespace core::facade {
class Facades;
}

namespace ui::tools::presets {

// Opens the create-source menu of one scene, named by its collection ID, and carries out the choice through the
// layers facade of the facades it is made with: the chosen sources replace the playlist of the scene's first layer
// while that playlist is empty, else they go to a new layer, and start playing. Made on the stack, set up, run once
// with execMenu and dropped.
class VideoBoxMenuBuilder
{
public:
    // The facades are not owned and outlive the builder; null means no engine, and no menu is shown. The services
    // go to the menu; with the hidden features' video playlist hidden, "New playlist" adds nothing.
    VideoBoxMenuBuilder(core::facade::Facades* core, Services const& services);
    ~VideoBoxMenuBuilder();
    VideoBoxMenuBuilder(VideoBoxMenuBuilder const&) = delete;
    VideoBoxMenuBuilder& operator=(VideoBoxMenuBuilder const&) = delete;

    // -1 until set.
    void setScene(int sceneId);
    int scene() const;
    void setParentWidget(QWidget* parent);
    QWidget* parentWidget() const;

    // Shows the menu at the global position and returns once it has closed: true when a menu was shown, false when
    // the scene is unknown or gone, or the interface has no engine (nothing is shown then).
    bool execMenu(QPoint const& position);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::presets
