#pragma once

namespace ui::tools::virtual_background::backgrounds {

// What a list entry wraps: a background to pick, or one the web service offers for download.
enum class ItemType
{
    Background = 0,
    Download = 1,
};

// What picking a background entry does: blur the layer's own background, make it transparent, or put a file there.
enum class BackgroundKind
{
    NoBackground = 0,
    Transparent = 1,
    File = 2,
};

enum class MediaType
{
    None = 0,
    Image = 1,
    Video = 2,
    Unsupported = 3,
};

} // namespace ui::tools::virtual_background::backgrounds
