#pragma once

// The media files a preset refers to, for packing them into a package.

#include "libcore/info/records.h"

#include <QSet>
#include <QString>

namespace core::info {

// The files of image and movie sources, the documents of presentation and PDF sources (empty paths of sources left
// out), every layer's background file path (also when empty) and the package path of every effect of every effect
// stack. Each path once, in no particular order. Reads only the record; any thread.
QSet<QString> collectPresetMediaFiles(PresetInfo const& preset);

} // namespace core::info
