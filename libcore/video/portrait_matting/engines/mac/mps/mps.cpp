/*
 * Turns a video sample into a matte of the person in it. The constructor locates and parses the
 * weights, builds the network and, for a device context, the resources that shrink textures there;
 * a failure leaves `d` null and the reason in m_failure. matte() fills Impl::input by one of three
 * routes, chosen by the kind of sample, runs the network on it with the previous mask and wraps
 * the result for the CPU or the device. The input picture and the staging memory are reused by
 * successive calls, so calls on one object must not overlap.
 */
#include "libcore/video/portrait_matting/engines/mac/mps/mps.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/gl/bindable.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/interpolation/inter_area_downscaler.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "libcore/video/portrait_matting/engines/mac/mps/area_downscale.h"
#include "libcore/video/portrait_matting/engines/mac/mps/matter.h"
#include "libcore/video/portrait_matting/json_decoder.h"
#include "libcore/video/portrait_matting/matte.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/resources.h"

#include <opencv2/core.hpp>

#include <QDir>
#include <QFile>
#include <QOpenGLContext>

#include <chrono>
#include <cstring>
#include <new>

namespace core::video::portrait_matting::mac {

namespace {

// A copy and a downscale of a small picture take milliseconds; a device that has not done them by then is stuck.
constexpr std::chrono::seconds kDeviceWait(5);

QSize inputSizeOf(MPS::Model model)
{
    // Both sides have to be multiples of 16 or the Matter stays invalid: 112 = 7 * 16, 256 = 16 *
    // 16, 144 = 9 * 16.
    return model == MPS::Model::Small ? QSize(112, 112) : QSize(256, 144);
}

// The fourth input channel when there is no previous answer: no person anywhere.
QImage const& emptyAlpha()
{
    // One texel is enough: the sampling in Matter clamps to the edges, so each input pixel reads
    // this 0. The picture is made on the first call and shared afterwards.
    static QImage const alpha = [] {
        QImage made(1, 1, QImage::Format_Grayscale8);
        made.fill(0);
        return made;
    }();
    return alpha;
}

void downscale(uchar const* pixels, int bytesPerLine, QSize frame, QRect const& roi, QImage& target)
{
    // The requested region is first resolved against the frame's size, so the averaging works on
    // the resulting rectangle and fills the whole target.
    areaDownscale(pixels, bytesPerLine, metal::downscaleSourceRect(frame, roi), target);
}

} // namespace

// What a working engine holds. The device members stay null when the engine was built without a
// device context; frames then come in as images or OpenGL textures and the matte stays in main
// memory.
struct MPS::Impl
{
    Model model = Model::Large;
    Matter matter;
    // The network's input, reused by every call.
    QImage input;

    // On a Vulkan context: the downscaler, its target of the input size, and the memory it is read back into.
    std::shared_ptr<platform::metal::Device> device;
    // Also the switch for device textures: while it is null, fromMetalTexture() turns every frame
    // down.
    std::unique_ptr<metal::InterAreaDownscaler> downscaler;
    std::unique_ptr<metal::Texture> inputTexture;
    std::shared_ptr<platform::metal::Buffer> staging;

    // A frame given up is logged once.
    bool loggedFailure = false;

    // The decoder is used only while the Matter is built and is not kept, so the caller may
    // destroy it afterwards.
    Impl(Model model, IDecoder const& decoder)
        : model(model), matter(decoder, inputSizeOf(model)), input(inputSizeOf(model), QImage::Format_ARGB32)
    {}

    bool fromImage(QImage const& frame, QRect const& roi)
    {
        // A 32-bit frame is read in place, others are converted first. A null frame converts to a
        // null one, which fromImage32() rejects.
        if (frame.isNull() || frame.depth() != 32)
            return fromImage32(frame.convertToFormat(QImage::Format_ARGB32), roi);
        return fromImage32(frame, roi);
    }

    bool fromImage32(QImage const& frame, QRect const& roi)
    {
        if (frame.isNull())
            return false;
        downscale(frame.constBits(), frame.bytesPerLine(), frame.size(), roi, input);
        return true;
    }

    // The region of an OpenGL texture, read on the calling thread's current context.
    bool fromGlTexture(gl::Texture* texture, QRect const& roi)
    {
        // The texture can only be read through a context that is current on this thread; without
        // one the frame is given up.
        QOpenGLContext* const current = QOpenGLContext::currentContext();
        gl::Functions* const functions = current ? gl::getFunctions(current) : nullptr;
        QSize const size(int(texture->width()), int(texture->height()));
        if (!functions || size.isEmpty())
            return false;
        // Only the region is read back, not the whole texture, so the downscale below takes all of
        // `pixels` as its source.
        QRect const region = metal::downscaleSourceRect(size, roi);
        QImage pixels(region.size(), QImage::Format_ARGB32);
        {
            gl::Framebuffer framebuffer;
            gl::Bind bound(&framebuffer);
            texture->bind();
            framebuffer.attachTexture(texture);
            // Rows of 4-byte pixels are multiples of 4 already, so this alignment adds no padding
            // and the rows land exactly on the QImage's scan lines.
            functions->glPixelStorei(GL_PACK_ALIGNMENT, 4);
            functions->glReadPixels(region.x(), region.y(), region.width(), region.height(), GL_BGRA, GL_UNSIGNED_BYTE,
                                    pixels.bits());
            framebuffer.detachTexture();
            texture->unbind();
        }
        downscale(pixels.constBits(), pixels.bytesPerLine(), pixels.size(), QRect(QPoint(0, 0), pixels.size()), input);
        return true;
    }

    // The region of a Vulkan texture, brought down on the device and read back; waits for the device.
    bool fromMetalTexture(metal::Texture* texture, metal::RenderContext* context, QRect const& roi)
    {
        // Holding the native image in a shared pointer lets the command buffer keep it alive even
        // if the sample is released before the device is done.
        std::shared_ptr<platform::metal::Image> const source = texture->nativeTexture();
        // The downscaler, its target and the staging memory belong to the device the engine was
        // built with, so a context on another device cannot use them.
        if (!downscaler || !source || !context || context->device() != device)
            return false;
        std::shared_ptr<platform::metal::Image> const target = inputTexture->nativeTexture();
        auto buffer = context->commandQueue()->createBuffer();
        downscaler->interpolate(texture, roi, inputTexture.get(), buffer);
        buffer->copyImageToBuffer(target, QRect(QPoint(0, 0), target->size()), staging, 0);
        buffer->keepAlive(source);
        buffer->keepAlive(target);
        buffer->keepAlive(staging);
        buffer->commit();
        if (!buffer->waitUntilCompleted(kDeviceWait)) {
            // Later copies into the staging memory could race with this one.
            QString why;
            // The command buffer keeps the old memory alive for the device, while later frames get
            // a fresh block of the same size. If there is none to be had, dropping the downscaler
            // ends this route for good; samples that come as images still work.
            staging = platform::metal::Buffer::create(device, staging->size(), &why);
            if (!staging)
                downscaler.reset();
            return false;
        }
        // The end of the wait does not mean success: a command buffer can also finish with an
        // error, and the staging memory would then not hold this frame.
        if (buffer->status() != platform::metal::CommandStatus::Completed)
            return false;
        // The staging rows are packed without gaps: at 256 x 144 a row takes 1024 bytes, so row 2
        // starts at byte 2048 and the whole picture takes 147456.
        int const rowBytes = input.width() * 4;
        for (int y = 0; y < input.height(); ++y)
            std::memcpy(input.scanLine(y), static_cast<uchar const*>(staging->data()) + std::size_t(y) * rowBytes,
                        std::size_t(rowBytes));
        return true;
    }

    // The mask on the device as a new R8 image; null when it cannot be made.
    std::shared_ptr<platform::metal::Image> upload(QImage const& mask, metal::RenderContext* context)
    {
        QString why;
        auto image =
            platform::metal::Image::create(device, mask.size(), platform::metal::PixelFormat::R8,
                                           platform::metal::ImageSampled | platform::metal::ImageStorage, &why);
        std::size_t const length = std::size_t(mask.width()) * std::size_t(mask.height());
        // Skipped when the image could not be made, so that `why` keeps the first reason.
        auto bytes = image ? platform::metal::Buffer::create(device, length, &why) : nullptr;
        if (!image || !bytes) {
            logOnce(QStringLiteral("no device image for the mask: ") + why);
            return nullptr;
        }
        // QImage pads its scan lines to multiples of 4 bytes, while the copy below expects rows of
        // exactly the mask's width; copying row by row holds for any width.
        for (int y = 0; y < mask.height(); ++y)
            std::memcpy(static_cast<uchar*>(bytes->data()) + std::size_t(y) * std::size_t(mask.width()),
                        mask.constScanLine(y), std::size_t(mask.width()));
        auto buffer = context->commandQueue()->createBuffer();
        buffer->copyBufferToImage(bytes, 0, std::uint32_t(mask.width()), image, QRect(QPoint(0, 0), mask.size()));
        // This function returns without waiting for the device, so the command buffer has to hold
        // both objects until the copy is done.
        buffer->keepAlive(bytes);
        buffer->keepAlive(image);
        // The filters' later command buffers on the same queue run after the copy.
        buffer->commit();
        return image;
    }

    void logOnce(QString const& why)
    {
        // The flag is never cleared, so a failure that repeats with every frame leaves one line in
        // the log, and a later failure of another kind adds none.
        if (loggedFailure)
            return;
        loggedFailure = true;
        VZ_LOG(P7::Error, vz::log::Channel::Effects)
            << "core::video::portrait_matting::mac::MPS: a frame gets no matte: " << why;
    }
};

MPS::MPS(render::IContext* context, Model model)
{
    // The checks run from the cheapest to the dearest: file, weight tree, network, device. Each
    // failing step records its reason and returns before `d` is set, so a half-built engine is not
    // seen from outside.
    QString const found = installedWeights(model);
    if (found.isEmpty()) {
        m_failure = Failure::MissingWeights;
        m_failureText = missingWeightsText(model);
        return;
    }

    std::unique_ptr<Impl> impl;
    {
        // The decoder lives only while the network is built.
        JSONDecoder decoder;
        if (!decoder.parse(found)) {
            m_failure = Failure::DamagedWeights;
            m_failureText = QStringLiteral("The portrait-matting model file %1 is damaged: it does not decipher or "
                                           "holds no weight tree.")
                                .arg(QDir::toNativeSeparators(found));
            return;
        }
        impl = std::make_unique<Impl>(model, decoder);
    }
    // The tree could be read but did not give a network, for example because a weight is absent or
    // has the wrong shape.
    if (!impl->matter.isValid()) {
        m_failure = Failure::DamagedWeights;
        m_failureText = QStringLiteral("The portrait-matting model file %1 is damaged: its weights do not make the "
                                       "network.")
                            .arg(QDir::toNativeSeparators(found));
        return;
    }

    // With no context, or one of another type, this block is skipped and the engine is still
    // valid, working without device resources.
    if (context && context->type() == render::Type::Metal) {
        auto* const metalContext = dynamic_cast<metal::RenderContext*>(context);
        if (!metalContext || !metalContext->engine()) {
            m_failure = Failure::UnsupportedDevice;
            m_failureText = QStringLiteral("The portrait matting cannot run on this Vulkan context.");
            return;
        }
        impl->device = metalContext->device();
        impl->downscaler = std::make_unique<metal::InterAreaDownscaler>(metalContext->engine());
        impl->inputTexture = std::make_unique<metal::Texture>(impl->device, inputSizeOf(model), false);
        QString why;
        QSize const input = inputSizeOf(model);
        // Four bytes per pixel of the network's input, the size fromMetalTexture() reads back.
        impl->staging =
            platform::metal::Buffer::create(impl->device, std::size_t(input.width()) * input.height() * 4, &why);
        if (!impl->downscaler->isValid() || !impl->inputTexture->nativeTexture() || !impl->staging) {
            m_failure = Failure::UnsupportedDevice;
            m_failureText = QStringLiteral("The portrait matting cannot run on this Vulkan device: %1").arg(why);
            return;
        }
    }
    d = std::move(impl);
}

MPS::~MPS() = default;

bool MPS::isValid() const
{
    return d != nullptr;
}

MPS::Failure MPS::failure() const
{
    // A working engine reports no failure whatever m_failure holds.
    return d ? Failure::None : m_failure;
}

QString MPS::failureText() const
{
    return d ? QString() : m_failureText;
}

QString MPS::weightsName(Model model)
{
    return model == Model::Small ? QStringLiteral("matting_weights_112_112")
                                 : QStringLiteral("matting_weights_256_144");
}

QString MPS::weightsResource(Model model)
{
    return QStringLiteral(":/mac/") + weightsName(model);
}

QString MPS::weightsFolder()
{
    return misc::mattingWeightsFolder();
}

QString MPS::installedWeights(Model model)
{
    // The built-in resource wins over a file in the weights folder; an empty result means that
    // neither exists.
    QString const resource = weightsResource(model);
    if (QFile::exists(resource))
        return resource;
    QString const file = weightsFolder() + QLatin1Char('/') + weightsName(model);
    return QFile::exists(file) ? file : QString();
}

QString MPS::missingWeightsText(Model model)
{
    QString const folder = weightsFolder();
    QString const file = folder + QLatin1Char('/') + weightsName(model);
    // The four texts go in with one arg() call, so a percent sign followed by a digit inside a
    // path is not taken for a placeholder.
    return QStringLiteral("The background needs the portrait-matting model file %1, which is not "
                          "installed. Put it in %2. (Looked for %3 and %4.)")
        .arg(weightsName(model), QDir::toNativeSeparators(folder), weightsResource(model),
             QDir::toNativeSeparators(file));
}

std::shared_ptr<IMatte> MPS::matte(std::shared_ptr<media::IVideoSample> const& sample, QRect const& roi,
                                   std::shared_ptr<IMatte> const& previous, render::IContext* context)
{
    if (!d || !sample)
        return {};
    // Stays null for any other kind of context; device textures are then refused and the result is
    // a CpuMatte.
    auto* const metalContext =
        context && context->type() == render::Type::Metal ? dynamic_cast<metal::RenderContext*>(context) : nullptr;
    try {
        bool taken = false;
        if (sample->m_sampleType == media::VideoSampleType::Texture) {
            auto* const textureSample = dynamic_cast<media::TextureSample*>(sample.get());
            media::ITexture* const texture = textureSample ? textureSample->texture() : nullptr;
            // The device texture is tried first, then an OpenGL one. A texture of neither kind
            // leaves `taken` false and the call returns nothing.
            if (metal::Texture* const metalTexture = metal::metalTexture(texture)) {
                taken = d->fromMetalTexture(metalTexture, metalContext, roi);
            } else if (auto* const glTexture = dynamic_cast<gl::Texture*>(texture)) {
                taken = d->fromGlTexture(glTexture, roi);
            }
        } else {
            // The context's factory is asked first; only if it has no image does the sample's own
            // picture serve.
            QImage const* image = context ? context->factory()->imageOf(sample.get()) : nullptr;
            if (!image) {
                if (auto* const imageSample = dynamic_cast<media::ImageSample*>(sample.get()))
                    image = &imageSample->image();
            }
            taken = image && d->fromImage(*image, roi);
        }
        if (!taken)
            return {};

        // The caller's previous answer, from this engine on any back-end, is the network's fourth channel.
        QImage const* alpha = &emptyAlpha();
        // The mask may come from another model or size, since Matter samples it to fit. Without a
        // usable one the network sees the empty alpha, as for a first frame.
        if (previous && (previous->mode() == IMatte::MetalMode || previous->mode() == IMatte::CpuMode) &&
            !previous->mask().isNull())
            alpha = &previous->mask();
        QImage mask;
        if (!d->matter.run(d->input, *alpha, mask))
            return {};
        // Both conditions are needed: an engine built without a device has nothing to upload with,
        // even if this call brings a device context.
        if (metalContext && d->device) {
            auto image = d->upload(mask, metalContext);
            if (!image)
                return {};
            // The matte keeps the mask in main memory beside the device image, so the next call
            // can read it as the previous answer without a copy back from the device.
            return std::make_shared<MetalMatte>(std::move(image), std::move(mask));
        }
        return std::make_shared<CpuMatte>(std::move(mask));
    } catch (std::bad_alloc const&) {
        // Running out of memory or an OpenCV error costs this frame only: the engine stays valid
        // and the next call tries again.
        d->logOnce(QStringLiteral("out of memory"));
    } catch (cv::Exception const& e) {
        d->logOnce(QString::fromStdString(e.what()));
    }
    return {};
}

} // namespace core::video::portrait_matting::mac
