#include "libcore/video/portrait_matting/i_filter.h"

namespace core::video::portrait_matting {

std::shared_ptr<IFilter> createFilter(render::IContext*)
{
    // The filters come with their own change.
    return {};
}

} // namespace core::video::portrait_matting
