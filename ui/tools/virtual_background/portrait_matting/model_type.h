#pragma once

namespace ui::tools::virtual_background::portrait_matting {

// The matting engine's model choice, with the engine's numbers; None means no choice.
enum class ModelType : int
{
    None = 0,
    Automatic = 1,
    HighQuality = 2,
    LowQuality = 3,
};

} // namespace ui::tools::virtual_background::portrait_matting
