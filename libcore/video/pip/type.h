#pragma once

#include <QMetaType>

namespace core::video::pip {

// The picture-in-picture mode of a box. The values are what the store, the preset files and the remote-control API
// carry: 0 "free_pip", 1 "vertically_splitted", 2 "horizontally_splitted", 3 "cross_splitted", 4 "global".
enum Type : int
{
    FreePip = 0,
    VerticallySplitted = 1,
    HorizontallySplitted = 2,
    CrossSplitted = 3,
    Global = 4,
};

} // namespace core::video::pip

// Carried by the signals that report a box's mode, also queued across threads.
Q_DECLARE_METATYPE(core::video::pip::Type)
