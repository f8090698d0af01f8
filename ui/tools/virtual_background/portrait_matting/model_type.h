#pragma once

#include "core/facade/keying.h"

namespace ui::tools::virtual_background::portrait_matting {

// The matting engine's model choice is the keying facade's; None means no choice.
using ModelType = core::facade::MattingModel;

} // namespace ui::tools::virtual_background::portrait_matting
