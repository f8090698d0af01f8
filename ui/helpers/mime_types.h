#pragma once

#include <QString>

// The MIME types of the program's own drag-and-drop payloads; the screens that drag and drop them write and read
// the bytes.
namespace ui::mimetypes {

// A scene (box) dragged in the live view.
QString videoBoxID();
// An effect, by its hash.
QString effectHash();
// A layer, as its exported settings.
QString exportedLayerData();

namespace im {
// A messaging contact.
QString contactID();
} // namespace im

} // namespace ui::mimetypes
