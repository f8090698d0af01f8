#pragma once

// What the transfer and engine tests share: the OpenGL registry with the back-end's factory installed, a "UI
// Shared" context registered for and current on the test's thread (Mesa under Xvfb), frames of random pixels, and
// a read-back that does not go through the classes under test.

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/texture.h"

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace gl_transfer_test {

// The base of every suite here, which makes the "UI Shared" context once per suite (each suite runs in a process
// of its own, started by gl_test_main.cpp with the registry in place) and destroys it before the application
// object goes.
class GlTest : public ::testing::Test
{
public:
    static core::gl::OffscreenContext* shared() { return s_shared; }
    static core::gl::Functions* functions() { return s_shared ? s_shared->functions() : nullptr; }

    // Drains OpenGL's error flags; the first code seen, 0 when there was none.
    static unsigned int takeErrors()
    {
        unsigned int first = 0;
        for (int i = 0; i < 16; ++i) {
            GLenum const error = functions()->glGetError();
            if (error == GL_NO_ERROR)
                break;
            if (!first)
                first = error;
        }
        return first;
    }

    static void SetUpTestSuite()
    {
        core::gl::Factory::install();
        auto context = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("UI Shared"));
        if (!context->create(static_cast<QOpenGLContext*>(nullptr)))
            return;
        core::gl::registerContext(context.get(), QThread::currentThread());
        context->makeCurrent();
        s_shared = context.release();
    }

    static void TearDownTestSuite()
    {
        if (s_shared)
            s_shared->makeCurrent();
        delete s_shared;
        s_shared = nullptr;
        core::gl::unregisterContext(QThread::currentThread());
    }

protected:
    void SetUp() override
    {
        ASSERT_NE(s_shared, nullptr) << "no OpenGL context under Xvfb";
        ASSERT_TRUE(s_shared->makeCurrent());
        takeErrors();
    }

private:
    static inline core::gl::OffscreenContext* s_shared = nullptr;
};

// Deterministic random bytes, alpha included: the transfers must move every bit, premultiplied or not.
inline QImage randomImage(int width, int height, QImage::Format format, std::uint32_t seed)
{
    QImage image(width, height, format);
    std::uint32_t state = seed;
    int const rowBytes = image.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        auto* const line = image.scanLine(y);
        for (int x = 0; x < rowBytes; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = static_cast<std::uint8_t>(state >> 24);
        }
    }
    return image;
}

// The texture's pixels as BGRA bytes, top row first, read straight into client memory with the context current
// on the calling thread.
inline QImage readBack(core::gl::Texture& texture)
{
    core::gl::Functions* const functions = core::gl::getFunctions(QOpenGLContext::currentContext());
    QImage image(static_cast<int>(texture.width()), static_cast<int>(texture.height()),
                 QImage::Format_ARGB32_Premultiplied);
    core::gl::Framebuffer framebuffer;
    framebuffer.bind();
    texture.bind();
    framebuffer.attachTexture(&texture);
    functions->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    functions->glReadPixels(0, 0, image.width(), image.height(), GL_BGRA, GL_UNSIGNED_BYTE, image.bits());
    framebuffer.detachTexture();
    texture.unbind();
    framebuffer.unbind();
    return image;
}

// Whether two images hold the same bytes in their width x 4 bytes of each row; the first differing pixel in
// the message otherwise.
inline ::testing::AssertionResult sameBytes(QImage const& actual, QImage const& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", expected "
                                             << expected.width() << "x" << expected.height();
    int const width = expected.width();
    for (int y = 0; y < expected.height(); ++y) {
        auto const* const a = reinterpret_cast<std::uint32_t const*>(actual.constScanLine(y));
        auto const* const e = reinterpret_cast<std::uint32_t const*>(expected.constScanLine(y));
        // A whole row at once; pixel by pixel only to name the first that differs.
        if (std::memcmp(a, e, std::size_t(width) * 4) == 0)
            continue;
        for (int x = 0; x < width; ++x) {
            if (a[x] != e[x])
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << a[x] << ", expected " << e[x];
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace gl_transfer_test
