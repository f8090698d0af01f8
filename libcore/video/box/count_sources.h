#pragma once

#include "libcore/settings/types/source_type.h"

namespace core::video {
class ICore;
}

namespace core::video::box {

// The source descriptors in the playlists of every layer of every box, the global box included. They read the
// scene model without a lock: UI thread only, where every change of boxes and playlists happens.
int countSources(ICore* core);
// Those of one kind that are usable: a phone that reports an error does not count.
int countActiveSourcesWithType(ICore* core, source::info::Type type);

} // namespace core::video::box
