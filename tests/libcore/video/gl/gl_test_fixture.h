#pragma once

// A created offscreen context, current and registered on the test's thread, for the OpenGL tests; and the
// helpers that read pixels back through Qt's own function table, apart from the code under test.

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"

#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace gl_test {

class GlContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_context = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("test"));
        ASSERT_TRUE(m_context->create(static_cast<QOpenGLContext*>(nullptr)));
        ASSERT_TRUE(m_context->makeCurrent());
        core::gl::registerContext(m_context.get(), QThread::currentThread());
        m_functions = m_context->functions();
        ASSERT_NE(m_functions, nullptr);
        ASSERT_GT(m_functions->version(), 0);
    }

    void TearDown() override
    {
        core::gl::unregisterContext(QThread::currentThread());
        if (m_context)
            m_context->doneCurrent();
        m_context.reset();
    }

    // Qt's own table of the current context, to look at what the code under test did.
    static QOpenGLFunctions* qt() { return QOpenGLContext::currentContext()->functions(); }

    std::unique_ptr<core::gl::OffscreenContext> m_context;
    core::gl::Functions* m_functions = nullptr;
};

// Bytes that differ from pixel to pixel and from row to row, so a shifted or mirrored row shows. Eight bytes of
// each step of a SplitMix64 generator: a 4K frame takes 33 million of them, and the library's Mersenne twister,
// not inlined in a debug build, spent seconds a run on them.
inline std::vector<std::uint8_t> patternBytes(std::size_t count, unsigned seed)
{
    std::vector<std::uint8_t> bytes(count);
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < count; i += 8) {
        state += 0x9e3779b97f4a7c15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        std::size_t const left = count - i;
        std::memcpy(bytes.data() + i, &z, left < 8 ? left : 8);
    }
    return bytes;
}

} // namespace gl_test
