#pragma once

namespace ui::tools::virtual_background::chromakey::yuv {

// What the YUV-ellipsoid keying block shows, in the engine's own values (0 to 200 each).
struct Settings
{
    double softness = 0.0;
    double spillReduction = 0.0;
};

} // namespace ui::tools::virtual_background::chromakey::yuv
