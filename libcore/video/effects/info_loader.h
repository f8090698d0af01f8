#pragma once

#include "libcore/video/effects/info.h"

class QByteArray;
class QString;

namespace core::video::effects::vzv2 {
struct Info;
} // namespace core::video::effects::vzv2

namespace core::video::effects {

// Describes effect bytes of any package format the program reads; std::runtime_error with one line per format
// that refused them.
Info generateInfoFromData(QByteArray const& data);
// The same for a file; the record's path is the argument. std::runtime_error when the file cannot be opened or
// is no effect.
Info generateInfoFromFile(QString const& path);

} // namespace core::video::effects

// The category of a vzv2 effect: its subcategory's name, else its category's name, else none (-1). Never fails.
core::video::effects::CategoryType chooseCategory(core::video::effects::vzv2::Info const& info);
