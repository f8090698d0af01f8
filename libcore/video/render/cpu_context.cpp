/*
 * Builds the software back-end's one factory in the constructor and passes it this context as a
 * raw pointer; the other methods give constants or do nothing.
 */
#include "libcore/video/render/cpu_context.h"

#include "libcore/video/render/cpu_factory.h"

namespace core::video::render {

CpuContext::CpuContext() : m_factory(std::make_shared<CpuFactory>(this)) {}

CpuContext::~CpuContext() = default;

int CpuContext::adapterId() const
{
    return 0;
}

void CpuContext::moveToThread(QThread*) {}

bool CpuContext::isHealthy() const
{
    return true;
}

std::shared_ptr<IFactory> CpuContext::factory() const
{
    return m_factory;
}

Type CpuContext::type() const
{
    return Type::Software;
}

} // namespace core::video::render
