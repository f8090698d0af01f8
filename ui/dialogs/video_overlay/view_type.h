#pragma once

#include <QMetaType>

namespace ui::dialogs::video_overlay {

// The shape of the Overlay Mode live window's picture.
enum class ViewType : int
{
    Rectangular = 0,
    Oval = 1,
};

// What the live window shows: the live output, one scene chosen by its ID, or one camera by its name.
enum class VideoSourceType : int
{
    LiveSource = 0,
    PresetSource = 1,
    CameraSource = 2,
};

namespace view_type {

// What the source button of the live window's tool bar names.
enum class SelectionType : int
{
    Live = 0,
    Webcam = 1,
    Presets = 2,
};

} // namespace view_type

} // namespace ui::dialogs::video_overlay

Q_DECLARE_METATYPE(ui::dialogs::video_overlay::ViewType)
