/*
 * Sets up the back-end under the software type and gives out contexts independent of each other,
 * each with its own factory.
 */
#include "libcore/video/render/cpu_engine.h"

#include "libcore/video/render/cpu_context.h"

namespace core::video::render {

CpuEngine::CpuEngine() : IEngine(Type::Software) {}

CpuEngine::~CpuEngine() = default;

int CpuEngine::mainAdapterId()
{
    return 0;
}

std::shared_ptr<IContext> CpuEngine::createContext(int)
{
    return std::make_shared<CpuContext>();
}

} // namespace core::video::render
