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

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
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

// Bytes that differ from pixel to pixel and from row to row, so a shifted or mirrored row shows. Four bytes of
// each draw: a 4K frame takes 33 million of them.
inline std::vector<std::uint8_t> patternBytes(std::size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; i += 4) {
        std::uint32_t const bits = std::uint32_t(generator());
        std::memcpy(bytes.data() + i, &bits, std::min<std::size_t>(4, count - i));
    }
    return bytes;
}

} // namespace gl_test
