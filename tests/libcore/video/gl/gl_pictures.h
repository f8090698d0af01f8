#pragma once

// Pictures in and out of textures for the OpenGL drawing tests, and their comparison with what the software
// back-end draws.

#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/painter/filter_fragment_func.h"
#include "libcore/video/gl/texture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace gl_pictures {

// A GPU filter of the test's own that takes no layer effects.
class NoLayerEffects : public core::gl::IPainterFilter
{
public:
    void processChromakey(core::video::chromakey::IChromakey const&, bool) override {}
    void processPalette(core::video::Palette const&, bool) override {}
    void processOpacity(int, bool) override {}
    void processRoundedCorners(float, QRectF, bool) override {}
    void disableChromakey() override {}
    void disablePalette() override {}
    void disableOpacity() override {}
    void disableRoundedCorners() override {}
};

inline std::string rgbaText(QRgb c)
{
    return "(" + std::to_string(qRed(c)) + ", " + std::to_string(qGreen(c)) + ", " + std::to_string(qBlue(c)) + ", " +
           std::to_string(qAlpha(c)) + ")";
}

// Both colours premultiplied, channel by channel.
inline testing::AssertionResult colourNear(QRgb actual, QRgb expected, int tolerance)
{
    int const worst =
        std::max({std::abs(qRed(actual) - qRed(expected)), std::abs(qGreen(actual) - qGreen(expected)),
                  std::abs(qBlue(actual) - qBlue(expected)), std::abs(qAlpha(actual) - qAlpha(expected))});
    if (worst > tolerance)
        return testing::AssertionFailure() << rgbaText(actual) << ", expected " << rgbaText(expected);
    return testing::AssertionSuccess();
}

// A texture holding the picture's straight (not premultiplied) colours, top row first.
inline std::unique_ptr<core::gl::Texture> uploadPicture(QImage const& picture)
{
    QImage const rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    auto texture = std::make_unique<core::gl::Texture>(GL_RGBA, 0, true);
    texture->bind();
    texture->loadData(GL_RGBA, rgba.width(), rgba.height(), GL_UNSIGNED_BYTE, rgba.constBits());
    texture->unbind();
    return texture;
}

// A target of that size, cleared to transparent by the first draw.
inline std::unique_ptr<core::gl::Texture> clearedTarget(QSize size)
{
    auto target = std::make_unique<core::gl::Texture>(GL_RGBA, 0, true);
    target->setSize(size.width(), size.height());
    target->setClearColor(QColor(0, 0, 0, 0));
    target->setNeedClearing(true);
    return target;
}

// The target's premultiplied pixels, top row first.
inline QImage readTexture(core::gl::Functions* functions, core::gl::Framebuffer* framebuffer, core::gl::Texture* target)
{
    QImage image(QSize(int(target->width()), int(target->height())), QImage::Format_RGBA8888_Premultiplied);
    framebuffer->bind();
    framebuffer->attachTexture(target);
    functions->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    functions->glReadPixels(0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    framebuffer->detachTexture();
    framebuffer->unbind();
    EXPECT_EQ(functions->glGetError(), GLenum(GL_NO_ERROR));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace gl_pictures
