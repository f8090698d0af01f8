#pragma once

#include <QPoint>

#include <memory>

class QWidget;

namespace core::video::box {
class IBox;
class ICollection;
} // namespace core::video::box

namespace ui::tools::presets {

// Opens the create-source menu of one scene and carries out the choice: the chosen sources replace the playlist of
// the scene's first layer while that playlist is empty, else they go to a new layer, and start playing. Made on the
// stack, set up, run once with execMenu and dropped.
class VideoBoxMenuBuilder
{
public:
    VideoBoxMenuBuilder();
    ~VideoBoxMenuBuilder();
    VideoBoxMenuBuilder(VideoBoxMenuBuilder const&) = delete;
    VideoBoxMenuBuilder& operator=(VideoBoxMenuBuilder const&) = delete;

    void setBox(core::video::box::IBox* box);
    core::video::box::IBox* box() const;
    void setBoxCollection(core::video::box::ICollection* collection);
    core::video::box::ICollection* boxCollection() const;
    void setParentWidget(QWidget* parent);
    QWidget* parentWidget() const;

    // Shows the menu at the global position and returns once it has closed: true when a menu was shown, false when
    // the scene or the collection is missing (nothing is shown then).
    bool execMenu(QPoint const& position);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::presets
