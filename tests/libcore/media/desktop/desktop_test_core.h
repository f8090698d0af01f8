#pragma once

// A video engine for the capture manager's tests: a real software render context, a render type and resolution
// the test sets, and the resolution signal the manager follows.

#include "libcore/settings/types/resolution.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/render/cpu_engine.h"
#include "tests/support/neutral_core.h"

#include <atomic>
#include <memory>

namespace desktop_test {

class DesktopCore : public test_support::NeutralCore
{
public:
    explicit DesktopCore(core::video::RenderType type = core::video::RenderType::Software)
        : m_type(type), m_context(m_engine.createContext(0))
    {}

    core::video::RenderType renderType() const override { return m_type; }
    core::video::render::IContext* uiContext() const override { return m_context.get(); }
    core::video::resolution::Type resolutionType() const override { return m_resolution; }
    std::uint32_t fps() const override { return m_fps; }

    void changeResolution(core::video::resolution::Type type)
    {
        m_resolution = type;
        emit resolutionTypeChanged();
    }
    void setFps(std::uint32_t fps) { m_fps = fps; }

private:
    core::video::RenderType const m_type;
    core::video::render::CpuEngine m_engine;
    std::shared_ptr<core::video::render::IContext> m_context;
    std::atomic<core::video::resolution::Type> m_resolution{core::video::resolution::Type::P720};
    std::atomic<std::uint32_t> m_fps{25};
};

} // namespace desktop_test
