/*
 * Blurs the masked areas of a frame by drawing it through a shader that gets the frame's texture
 * and a mask texture. resetMask stores the rectangles; applyBlur has fillMask turn them into the
 * mask, draws into the kept sample and hands that sample out as a shared pointer. The sample's
 * reference count decides whether the next blur may reuse it. One read-write lock covers the mask
 * and the kept sample, so resetMask and setVisible wait for a running applyBlur.
 */
#include "libcore/video/gl/blur_painter.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/painter/painter.h"
#include "libcore/video/gl/shader.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/layer_transform.h"

#include <QOpenGLContext>
#include <QReadWriteLock>
#include <QtDebug>

#include <cmath>
#include <vector>

namespace core::gl {

namespace {

QString const kTextureSampler = QStringLiteral("textSampler");
QString const kMaskSampler = QStringLiteral("maskSampler");
QString const kBlurOffset = QStringLiteral("blurOffset");

} // namespace

struct BlurPainter::Impl
{
    Factory const* factory = nullptr;
    std::unique_ptr<Framebuffer> framebuffer;
    std::unique_ptr<Painter> painter;
    std::unique_ptr<Shader> shader;
    video::LayerTransform transform;
    mutable QReadWriteLock lock;
    std::list<QRectF> mask;
    std::shared_ptr<media::IVideoSample> cached;
};

BlurPainter::BlurPainter(Factory const* factory) : d(std::make_unique<Impl>())
{
    d->factory = factory;
    d->framebuffer = std::make_unique<Framebuffer>();
    d->painter = std::make_unique<Painter>(d->framebuffer.get());
    recompileShaders();
}

BlurPainter::~BlurPainter()
{
    d->shader.reset();
    d->mask.clear();
    d->cached.reset();
    // The painter was given the framebuffer's plain pointer, so it goes first.
    d->painter.reset();
    d->framebuffer.reset();
}

void BlurPainter::recompileShaders()
{
    Functions* const functions = getFunctions(QOpenGLContext::currentContext());
    auto shader = Shader::loadShaderFromFile(functions, QStringLiteral(":shaders/texture.vsh"),
                                             QStringLiteral(":shaders/filters/masked_blur.fsh"));
    if (!shader || !shader->compile()) {
        // Without a current context there is no function table to ask, so the logged code is
        // GL_NO_ERROR.
        GLenum const error = functions ? functions->glGetError() : GLenum(GL_NO_ERROR);
        qWarning() << "An error occurred when compiling blur shaders. Error code: " << error;
    }
    // A shader that did not compile stays, with no program, so that blurring draws nothing.
    d->shader = shader ? std::move(shader) : std::make_unique<Shader>(functions, QString(), QString());
}

void BlurPainter::resetMask(std::list<QRectF> const& mask)
{
    QWriteLocker locker(&d->lock);
    // Only the step from no mask to some mask drops the kept sample. Replacing one set of
    // rectangles with another keeps it, since applyBlur clears the target before drawing.
    if (d->mask.empty() && !mask.empty())
        d->cached.reset();
    d->mask = mask;
}

void BlurPainter::setVisible(bool visible)
{
    if (visible)
        return;
    QWriteLocker locker(&d->lock);
    d->cached.reset();
}

std::shared_ptr<media::IVideoSample> BlurPainter::cachedSample() const
{
    QReadLocker locker(&d->lock);
    // A caller that keeps this pointer raises the count to 2, so the next blur draws into a new
    // sample.
    return d->cached;
}

std::shared_ptr<media::IVideoSample> BlurPainter::applyBlur(std::shared_ptr<media::IVideoSample>& frame)
{
    if (!frame)
        return {};
    QReadLocker locker(&d->lock);
    if (d->mask.empty())
        return frame;

    // Both casts give null for other kinds of sample or texture, and the caller then gets null,
    // not the unblurred frame.
    auto* const sample = dynamic_cast<media::TextureSample*>(frame.get());
    auto* const frameTexture = sample ? dynamic_cast<Texture*>(sample->texture()) : nullptr;
    if (!frameTexture)
        return {};

    QSize const size = sample->size();
    int const width = size.width();
    int const height = size.height();

    // The target is the painter's own frame. It is reused only while nobody else holds it: a frame handed out
    // earlier may still be on its way to the preview, a recorder or a downloader, and must not change under them.
    if (!d->cached || d->cached->size() != size || d->cached.use_count() > 1) {
        // Passing zeros instead of null makes createSample build the texture and its storage at
        // once; 1920 by 1080 takes 8,294,400 bytes.
        std::vector<char> const zeros(std::size_t(width) * std::size_t(height) * 4, 0);
        d->cached.reset(d->factory->createSample(unsigned(width), unsigned(height), zeros.data()));
    }
    // The unchecked casts rest on createSample making a TextureSample around a Texture. If the
    // frame passed in is the kept sample itself, its count is at least 2, so source and target are
    // never the same texture.
    auto* const target = static_cast<Texture*>(static_cast<media::TextureSample*>(d->cached.get())->texture());

    auto const mask = d->factory->createTexture(size, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    fillMask(mask);

    // A reused target still holds the last result, and the draw blends over it.
    d->painter->clear(target, QColor(0, 0, 0, 0));

    d->shader->registerUniformAndTextureId(kTextureSampler, frameTexture->textureId());
    d->shader->registerUniformAndTextureId(kMaskSampler, mask->textureId());
    d->shader->registerUniformAndVec(kBlurOffset, {0.0023f, 0.0026f});
    QRectF const whole(0, 0, width, height);
    d->painter->drawFrame(target, {frameTexture, mask.get()}, whole, whole, d->transform, d->shader.get());
    // The mask texture is let go on return, so its id must not stay registered with the shader.
    d->shader->unregisterUniform(kTextureSampler);
    d->shader->unregisterUniform(kMaskSampler);
    d->shader->unregisterUniform(kBlurOffset);
    return d->cached;
}

// Reads the mask without locking and relies on the lock that applyBlur holds.
bool BlurPainter::fillMask(std::shared_ptr<Texture> const& texture) const
{
    if (!texture)
        return false;
    int const width = int(texture->width());
    int const height = int(texture->height());
    std::vector<unsigned char> bytes(std::size_t(width) * std::size_t(height), 0);
    for (QRectF const& rect : d->mask) {
        // In a frame 640 wide, x -0.25 and width 0.5 give w 320 and x0 -160, clipped to columns 0
        // to 159. The size is tested before clipping, so an area larger than the frame is skipped
        // whole, not cut down.
        int const w = int(rect.width() * width);
        int const h = int(rect.height() * height);
        if (w <= 0 || w > width || h <= 0 || h > height)
            continue;
        int const x0 = int(std::floor(rect.x() * width));
        int const y0 = int(std::floor(rect.y() * height));
        int const left = std::max(x0, 0);
        int const right = std::min(x0 + w, width);
        int const top = std::max(y0, 0);
        int const bottom = std::min(y0 + h, height);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                bytes[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 255;
    }
    Functions* const functions = texture->glFuncs();
    texture->bind();
    // Rows of one byte per pixel are not four-byte aligned for every width.
    if (functions)
        functions->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With alignment 4 a row of 639 bytes would be read as 640, shifting the rows after it.
    texture->loadData(GL_RED, width, height, GL_UNSIGNED_BYTE, bytes.data());
    // Back to 4, OpenGL's initial value, because the setting belongs to the context and affects
    // later uploads.
    if (functions)
        functions->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    texture->unbind();
    return true;
}

} // namespace core::gl
