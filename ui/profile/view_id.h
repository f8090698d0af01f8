#pragma once

namespace ui::profile {

// The entries of the profile menu, in their order.
enum class ViewId : int
{
    notLogined = 0,
    myProjects = 1,
    myGallery = 2,
    assetStore = 3,
    plugins = 4,
};

} // namespace ui::profile
