#pragma once

#include "libcore/video/interfaces/render/i_context.h"

namespace core::video::render {

class CpuFactory;

// A context of the software back-end: nothing to bind, so any thread may draw with it; it only owns the factory.
class CpuContext : public IContext
{
public:
    CpuContext();
    ~CpuContext() override;

    CpuContext(CpuContext const&) = delete;
    CpuContext& operator=(CpuContext const&) = delete;

    int adapterId() const override;
    void moveToThread(QThread* thread) override;
    bool isHealthy() const override;
    std::shared_ptr<IFactory> factory() const override;
    Type type() const override;

private:
    std::shared_ptr<CpuFactory> m_factory;
};

} // namespace core::video::render
