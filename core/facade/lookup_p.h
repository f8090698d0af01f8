#pragma once

#include "core/core/core.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"

namespace core::facade::detail {

// The engine's scene collection, which every facade that names scenes reaches through the video engine; null while
// there is none.
inline core::video::box::ICollection* collectionOf(core::Core& root)
{
    core::video::ICore* const video = root.videoCore();
    return video ? video->boxCollection() : nullptr;
}

// The scene of the collection's ID; null for a negative, unknown or removed one.
inline core::video::box::IBox* sceneOf(core::Core& root, int sceneId)
{
    core::video::box::ICollection* const boxes = sceneId >= 0 ? collectionOf(root) : nullptr;
    return boxes ? boxes->boxByID(sceneId) : nullptr;
}

} // namespace core::facade::detail
