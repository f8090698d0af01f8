#include "libcore/video/metal/image_converter/image_converter.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_native_sample.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/image_converter/image_converter_formats.h"
#include "libcore/video/metal/library.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/pipeline.h"
#include "platform/metal/resources.h"

#include <QImage>
#include <QTextStream>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace core::video::metal {

namespace {

using platform::metal::PixelFormat;

constexpr std::size_t kMaxSpareInputs = 4;

// The reasons a frame is refused, each logged once per converter.
enum Refusal : unsigned
{
    RefusedNotReady = 1u << 0,
    RefusedNoPixels = 1u << 1,
    RefusedSize = 1u << 2,
    RefusedFormat = 1u << 3,
    RefusedShortFrame = 1u << 4,
    RefusedOutput = 1u << 5,
    RefusedAllocation = 1u << 6,
};

// One triangle over the whole output for the painter's passVerticesShader (positions in clip space with y up, then
// texture coordinates, which the converter's functions do not read): no edge of it crosses the output, so that the
// rasteriser meets no partly covered tile. The shader's block holds four vertices; the last is not drawn.
constexpr float kWholeTarget[4][4] = {
    {-1.0f, 1.0f, 0.0f, 0.0f},
    {3.0f, 1.0f, 2.0f, 0.0f},
    {-1.0f, -3.0f, 0.0f, 2.0f},
    {-1.0f, -3.0f, 0.0f, 2.0f},
};

bool planeFormat(unsigned vulkanFormat, PixelFormat& format)
{
    switch (vulkanFormat) {
    case render::kConverterFormatBGRA8:
        format = PixelFormat::BGRA8;
        return true;
    case render::kConverterFormatRGBA8:
        format = PixelFormat::RGBA8;
        return true;
    case render::kConverterFormatR8:
        format = PixelFormat::R8;
        return true;
    case render::kConverterFormatRG8:
        format = PixelFormat::RG8;
        return true;
    default:
        return false;
    }
}

std::size_t alignedTo4(std::size_t bytes)
{
    return (bytes + 3) / 4 * 4;
}

// The bytes of a frame in main memory and what holds them while they are copied.
struct FrameBytes
{
    QSize size;
    media::PixelFormat format = media::PixelFormat::Unknown;
    std::uint8_t const* data = nullptr;
    std::size_t byteCount = 0;
    int stride = 0;
    // The planes a native capture buffer describes; empty otherwise.
    std::vector<media::Plane> planes;
    std::shared_ptr<media::INativeSample> native;
    QImage image;
};

FrameBytes fromNative(std::shared_ptr<media::INativeSample> const& native)
{
    FrameBytes bytes;
    bytes.native = native;
    bytes.size = native->size();
    bytes.format = native->format();
    bytes.data = native->buffer();
    bytes.byteCount = native->byteCount();
    bytes.stride = native->stride(-1);
    for (std::size_t plane = 0; plane < native->planeCount(); ++plane)
        bytes.planes.push_back(native->plane(int(plane)));
    return bytes;
}

// Where the frame's bytes are: a native capture buffer first, then a raw frame's pixel buffer or an image sample's
// picture. Nothing (a null data pointer) for any other frame.
FrameBytes frameBytes(render::IUploadFrame const& frame, media::IVideoSample const& sample)
{
    switch (sample.m_sampleType) {
    case media::VideoSampleType::RawFrame: {
        auto const* const raw = dynamic_cast<media::RawFrameSample const*>(&sample);
        if (!raw)
            return {};
        if (raw->nativeSample())
            return fromNative(raw->nativeSample());
        if (!raw->pixels())
            return {};
        FrameBytes bytes;
        bytes.size = QSize(frame.width(), frame.height());
        bytes.format = raw->format();
        bytes.data = raw->pixels();
        bytes.byteCount = raw->bufferSize();
        bytes.stride = raw->stride(-1);
        return bytes;
    }
    case media::VideoSampleType::Image: {
        auto const* const image = dynamic_cast<media::ImageSample const*>(&sample);
        if (!image)
            return {};
        if (image->nativeSample())
            return fromNative(image->nativeSample());
        if (image->image().isNull())
            return {};
        FrameBytes bytes;
        bytes.image = image->image().format() == QImage::Format_ARGB32_Premultiplied
                          ? image->image()
                          : image->image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        bytes.size = bytes.image.size();
        bytes.format = media::PixelFormat::ARGB32_Premultiplied;
        bytes.data = bytes.image.constBits();
        bytes.byteCount = std::size_t(bytes.image.sizeInBytes());
        bytes.stride = int(bytes.image.bytesPerLine());
        return bytes;
    }
    default:
        return {};
    }
}

// One input plane: where its rows start in the frame and how far apart they are.
struct PlaneSource
{
    QSize size;
    PixelFormat format = PixelFormat::RGBA8;
    std::uint8_t const* first = nullptr;
    std::size_t stride = 0;
    std::size_t rowBytes = 0;

    std::uint8_t const* row(std::size_t index) const { return first + index * stride; }
};

// How a frame reaches the GPU. Every input image is RGBA8, four of the frame's bytes a texel: the texels that the
// CPU rasterisers fetch fastest.
enum class InputLayout
{
    // RGB32: the frame is the output already; its rows are copied into the output with alpha made opaque.
    Opaque,
    // Each plane into an image of its own, row by row, a row's last texel filled up.
    Planes,
    // NV12: one image of a texel per pair of pixels, their two luma bytes and the U, V of their chroma, so that
    // a pixel takes one fetch; a frame of an odd width or height takes the chroma before at its last column or row.
    LumaPairsWithChroma,
};

InputLayout inputLayoutOf(media::PixelFormat format)
{
    switch (format) {
    case media::PixelFormat::RGB32:
        return InputLayout::Opaque;
    case media::PixelFormat::NV12:
        return InputLayout::LumaPairsWithChroma;
    default:
        return InputLayout::Planes;
    }
}

// The sizes of the input images, in texels.
std::vector<QSize> inputImageSizes(InputLayout layout, std::vector<PlaneSource> const& planes, QSize frameSize)
{
    std::vector<QSize> sizes;
    switch (layout) {
    case InputLayout::Opaque:
        break;
    case InputLayout::Planes:
        for (PlaneSource const& plane : planes)
            sizes.emplace_back(int(alignedTo4(plane.rowBytes) / 4), plane.size.height());
        break;
    case InputLayout::LumaPairsWithChroma:
        sizes.emplace_back((frameSize.width() + 1) / 2, frameSize.height());
        break;
    }
    return sizes;
}

// Pixels of four bytes, blue, green, red, alpha, with alpha made opaque.
void copyOpaque(std::uint8_t* target, std::uint8_t const* source, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, source + 4 * i, 4);
        pixel |= 0xff000000u;
        std::memcpy(target + 4 * i, &pixel, 4);
    }
}

// A row of NV12 as texels of a pair of pixels: Y0, Y1, U, V.
void pairLumaWithChroma(std::uint8_t* target, std::uint8_t const* luma, std::uint8_t const* chroma, int width)
{
    auto const pairs = std::size_t(width / 2);
    for (std::size_t i = 0; i < pairs; ++i) {
        std::uint16_t y;
        std::uint16_t uv;
        std::memcpy(&y, luma + 2 * i, 2);
        std::memcpy(&uv, chroma + 2 * i, 2);
        std::uint32_t const texel = std::uint32_t(y) | std::uint32_t(uv) << 16;
        std::memcpy(target + 4 * i, &texel, 4);
    }
    if (width % 2 == 1) {
        // The last column pairs with itself and the chroma before.
        std::uint8_t* const last = target + 4 * pairs;
        last[0] = last[1] = luma[width - 1];
        last[2] = chroma[2 * pairs - 2];
        last[3] = chroma[2 * pairs - 1];
    }
}

// Where an input image's texels are written: its first row and the distance between rows in bytes.
struct InputRows
{
    std::uint8_t* first = nullptr;
    std::size_t pitch = 0;
};

// Writes the frame's texels as the layout has them, each input image's into its rows (RGB32: the output's).
void fillInputs(InputLayout layout, std::vector<PlaneSource> const& planes, QSize frameSize,
                std::vector<InputRows> const& inputs)
{
    switch (layout) {
    case InputLayout::Opaque: {
        PlaneSource const& plane = planes.front();
        InputRows const& rows = inputs.front();
        for (std::size_t row = 0; row < std::size_t(plane.size.height()); ++row)
            copyOpaque(rows.first + row * rows.pitch, plane.row(row), std::size_t(plane.size.width()));
        break;
    }
    case InputLayout::Planes: {
        for (std::size_t i = 0; i < planes.size(); ++i) {
            PlaneSource const& plane = planes[i];
            InputRows const& target = inputs[i];
            auto const rows = std::size_t(plane.size.height());
            if (plane.stride == target.pitch) {
                std::memcpy(target.first, plane.first, target.pitch * (rows - 1) + plane.rowBytes);
            } else {
                for (std::size_t row = 0; row < rows; ++row)
                    std::memcpy(target.first + row * target.pitch, plane.row(row), plane.rowBytes);
            }
        }
        break;
    }
    case InputLayout::LumaPairsWithChroma: {
        PlaneSource const& luma = planes[0];
        PlaneSource const& chroma = planes[1];
        InputRows const& target = inputs.front();
        auto const chromaRows = std::size_t(chroma.size.height());
        for (std::size_t row = 0; row < std::size_t(frameSize.height()); ++row)
            pairLumaWithChroma(target.first + row * target.pitch, luma.row(row),
                               chroma.row(std::min(row / 2, chromaRows - 1)), frameSize.width());
        break;
    }
    }
}

// The rows of each input image in staging memory, tightly packed one image after the other (RGB32: the output's
// rows, of the plane's bytes); the offset of each image's first texel in offsets.
std::vector<InputRows> stagingRows(InputLayout layout, std::vector<PlaneSource> const& planes, QSize frameSize,
                                   std::uint8_t* staging, std::vector<std::size_t>* offsets)
{
    std::vector<InputRows> rows;
    offsets->clear();
    if (layout == InputLayout::Opaque) {
        rows.push_back({staging, planes.front().rowBytes});
        offsets->push_back(0);
        return rows;
    }
    std::size_t offset = 0;
    for (QSize const size : inputImageSizes(layout, planes, frameSize)) {
        std::size_t const pitch = 4 * std::size_t(size.width());
        rows.push_back({staging + offset, pitch});
        offsets->push_back(offset);
        offset += pitch * std::size_t(size.height());
    }
    return rows;
}

// False when the frame's bytes do not hold the plane.
bool placePlane(render::ConverterFormat const& format, FrameBytes const& bytes, int plane, PlaneSource& source)
{
    source.size = format.inputTextureSize(bytes.size, plane);
    if (source.size.width() <= 0 || source.size.height() <= 0 ||
        !planeFormat(format.inputTextureFormat(plane), source.format))
        return false;
    source.rowBytes = std::size_t(source.size.width()) * std::size_t(platform::metal::bytesPerPixel(source.format));
    auto const rows = std::size_t(source.size.height());

    if (std::size_t(plane) < bytes.planes.size() && bytes.planes[std::size_t(plane)].data) {
        // A plane the capture buffer describes itself.
        media::Plane const& described = bytes.planes[std::size_t(plane)];
        source.first = described.data;
        source.stride = std::size_t(described.bytesPerRow);
        return source.stride >= source.rowBytes && described.height >= rows;
    }

    std::size_t offset = 0;
    std::vector<media::BufferPlane> layout;
    try {
        layout = media::planeLayout(bytes.format, bytes.size.width(), bytes.size.height());
    } catch (std::invalid_argument const&) {
        return false;
    }
    if (!layout.empty()) {
        // A planar frame of the system's own pixel buffers: its planes lie as the format's layout places them.
        if (std::size_t(plane) >= layout.size())
            return false;
        offset = layout[std::size_t(plane)].offset;
        source.stride = layout[std::size_t(plane)].stride;
    } else {
        offset = format.inputTextureByteOffset(bytes.size, plane);
        int const stride = format.inputTextureLineStride(bytes.size, plane);
        int const frameStride = stride == -1 ? bytes.stride : stride;
        source.stride = frameStride > 0 ? std::size_t(frameStride) : source.rowBytes;
    }
    if (!bytes.data || source.stride < source.rowBytes)
        return false;
    std::size_t const span = source.stride * (rows - 1) + source.rowBytes;
    if (offset > bytes.byteCount || span > bytes.byteCount - offset)
        return false;
    source.first = bytes.data + offset;
    return true;
}

} // namespace

class ImageConverter::Impl
{
public:
    // What one conversion writes its frame into, kept for a later conversion of that frame size: input images
    // mapped into main memory where the device makes them, which the CPU writes and the draw reads in place; else
    // staging memory, copied into the converter's input images (RGB32: into the output) on the device.
    struct Inputs
    {
        QSize frameSize;
        std::vector<std::shared_ptr<platform::metal::Image>> mapped;
        std::shared_ptr<platform::metal::Buffer> staging;
    };

    // One conversion in flight.
    struct UploadSample
    {
        std::unique_ptr<Inputs> inputs;
        std::shared_ptr<media::IVideoSample> output;
        std::shared_ptr<platform::metal::CommandBuffer> commandBuffer;
        bool queueComplete = false;
    };

    Impl(RenderContext* context, render::ConverterFormat const& format, media::IVideoSampleCallback* callback)
        : context(context), format(format), callback(callback)
    {}

    void refuse(unsigned reason, QString const& text);
    // The input images of frames of that size; false (logged) when they cannot be made.
    bool makeInputImages(QSize frameSize, std::vector<PlaneSource> const& planes);
    std::unique_ptr<Inputs> takeInputs(QSize frameSize, std::vector<PlaneSource> const& planes);
    // Under the lock.
    void recycle(std::unique_ptr<Inputs> inputs);
    void completed(platform::metal::CommandBuffer& buffer);

    RenderContext* const context;
    render::ConverterFormat const format;
    std::shared_ptr<CommandQueue> queue;
    std::shared_ptr<platform::metal::Device> device;
    InputLayout const layout = inputLayoutOf(format.getFormat());
    // Every pixel of the output is opaque: RGB32 (its alpha made so) and the formats without an alpha plane.
    bool const opaqueOutput = layout == InputLayout::Opaque ||
                              format.converterFunctionName() == QLatin1String("convertFromUYVY") ||
                              format.converterFunctionName() == QLatin1String("convertFromNV12");
    std::shared_ptr<platform::metal::RenderPipeline> pipeline;
    bool ready = false;
    unsigned logged = 0;
    // The input images every conversion copies its frame into and draws from, for frames of imagesFrameSize: one
    // set is enough, as the device runs command buffers one after the other and each begins with a full barrier,
    // so that a conversion's copy waits for the draw before it. The render task thread's; a conversion in flight
    // keeps the set it took when the frame size changes.
    QSize imagesFrameSize;
    std::vector<std::shared_ptr<platform::metal::Image>> images;

    mutable std::mutex mutex;
    std::condition_variable handlersDone;
    media::IVideoSampleCallback* callback;
    std::deque<std::shared_ptr<UploadSample>> pending;
    // Committed buffers whose completion handler has not finished.
    int outstanding = 0;
    std::vector<std::unique_ptr<Inputs>> spare;
};

void ImageConverter::Impl::refuse(unsigned reason, QString const& text)
{
    if (logged & reason)
        return;
    logged |= reason;
    VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
        << "core::video::metal::ImageConverter: " << text << " (" << format.converterFunctionName()
        << "); further frames refused for the same reason are not logged";
}

bool ImageConverter::Impl::makeInputImages(QSize frameSize, std::vector<PlaneSource> const& planes)
{
    if (frameSize == imagesFrameSize)
        return true;
    imagesFrameSize = QSize();
    images.clear();
    QString why;
    for (QSize const size : inputImageSizes(layout, planes, frameSize)) {
        auto image =
            platform::metal::Image::create(device, size, PixelFormat::RGBA8, platform::metal::ImageSampled, &why);
        if (!image) {
            images.clear();
            refuse(RefusedAllocation, QStringLiteral("cannot allocate the input of a %1x%2 frame: %3")
                                          .arg(frameSize.width())
                                          .arg(frameSize.height())
                                          .arg(why));
            return false;
        }
        images.push_back(std::move(image));
    }
    imagesFrameSize = frameSize;
    return true;
}

std::unique_ptr<ImageConverter::Impl::Inputs> ImageConverter::Impl::takeInputs(QSize frameSize,
                                                                               std::vector<PlaneSource> const& planes)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = spare.begin(); it != spare.end(); ++it) {
            if ((*it)->frameSize == frameSize) {
                std::unique_ptr<Inputs> inputs = std::move(*it);
                spare.erase(it);
                return inputs;
            }
        }
    }
    auto inputs = std::make_unique<Inputs>();
    inputs->frameSize = frameSize;
    if (layout != InputLayout::Opaque && device->mapsImages()) {
        for (QSize const size : inputImageSizes(layout, planes, frameSize)) {
            QString why;
            auto image = platform::metal::Image::create(
                device, size, PixelFormat::RGBA8, platform::metal::ImageSampled | platform::metal::ImageMapped, &why);
            if (!image) {
                inputs->mapped.clear();
                break;
            }
            inputs->mapped.push_back(std::move(image));
        }
        if (!inputs->mapped.empty())
            return inputs;
    }
    std::size_t total = 0;
    for (QSize const size : inputImageSizes(layout, planes, frameSize))
        total += 4 * std::size_t(size.width()) * std::size_t(size.height());
    if (layout == InputLayout::Opaque)
        total = planes.front().rowBytes * std::size_t(frameSize.height());
    QString why;
    inputs->staging = platform::metal::Buffer::create(device, total, &why);
    if (!inputs->staging) {
        refuse(RefusedAllocation, QStringLiteral("cannot allocate the input of a %1x%2 frame: %3")
                                      .arg(frameSize.width())
                                      .arg(frameSize.height())
                                      .arg(why));
        return nullptr;
    }
    return inputs;
}

void ImageConverter::Impl::recycle(std::unique_ptr<Inputs> inputs)
{
    if (!inputs)
        return;
    // Only the newest frame size is worth keeping.
    QSize const size = inputs->frameSize;
    spare.erase(std::remove_if(spare.begin(), spare.end(),
                               [size](std::unique_ptr<Inputs> const& kept) { return kept->frameSize != size; }),
                spare.end());
    if (spare.size() < kMaxSpareInputs)
        spare.push_back(std::move(inputs));
}

void ImageConverter::Impl::completed(platform::metal::CommandBuffer& buffer)
{
    std::vector<std::shared_ptr<UploadSample>> released;
    {
        std::lock_guard<std::mutex> lock(mutex);
        while (!pending.empty()) {
            std::shared_ptr<UploadSample> conversion = std::move(pending.front());
            pending.pop_front();
            bool const mine = conversion->commandBuffer.get() == &buffer;
            if (callback) {
                if (mine)
                    callback->onSampleConverted(conversion->output);
                if (conversion->queueComplete)
                    callback->onQueueCompleted();
            }
            recycle(std::move(conversion->inputs));
            released.push_back(std::move(conversion));
            if (mine && callback)
                break;
        }
        --outstanding;
        handlersDone.notify_all();
    }
    // The samples and the buffers go once the lock is free.
}

ImageConverter::ImageConverter(RenderContext* context, render::ConverterFormat const& format,
                               media::IVideoSampleCallback* callback)
    : IConverter(format), d(std::make_shared<Impl>(context, format, callback))
{}

ImageConverter::~ImageConverter()
{
    std::deque<std::shared_ptr<Impl::UploadSample>> taken;
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        taken.swap(d->pending);
        d->callback = nullptr;
        d->handlersDone.wait(lock, [this] { return d->outstanding == 0; });
    }
    taken.clear();
}

void ImageConverter::init()
{
    if (d->ready)
        return;
    if (!d->context || !d->context->engine()) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
            << "core::video::metal::ImageConverter::Impl::init: failed to create compute pipeline state "
            << "error: no render context";
        return;
    }
    d->queue = d->context->commandQueue();
    d->device = d->context->device();
    if (d->layout == InputLayout::Opaque) {
        d->ready = d->queue != nullptr;
        return;
    }
    Library* const library = d->context->engine()->library();
    platform::metal::ShaderFunction const vertex =
        library ? library->function(QStringLiteral("passVerticesShader")) : platform::metal::ShaderFunction{};
    platform::metal::ShaderFunction const fragment =
        library ? library->function(d->format.converterFunctionName()) : platform::metal::ShaderFunction{};
    QString why;
    d->pipeline =
        platform::metal::RenderPipeline::create(d->device, vertex, fragment, platform::metal::Blending::None, &why);
    if (!d->pipeline) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
            << "core::video::metal::ImageConverter::Impl::init: failed to create compute pipeline state "
            << "error: " << why;
    }
    d->ready = d->pipeline != nullptr;
}

void ImageConverter::run(std::shared_ptr<render::IUploadFrame> const& frame,
                         std::shared_ptr<media::IVideoSample>& output)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (int(d->pending.size()) >= kMaxPendingConversions)
            return;
    }
    auto* const sample = dynamic_cast<media::IVideoSample*>(frame.get());
    auto* const target = dynamic_cast<media::TextureSample*>(output.get());
    Texture* const texture = target ? metalTexture(target->texture()) : nullptr;
    if (!sample || !texture)
        return;
    output->m_startTime = frame->startTime();
    output->m_endTime = frame->endTime();
    if (!d->ready || !d->queue) {
        d->refuse(RefusedNotReady, QStringLiteral("the converter has no kernel"));
        return;
    }

    FrameBytes const bytes = frameBytes(*frame, *sample);
    if (!bytes.data) {
        d->refuse(RefusedNoPixels, QStringLiteral("a frame without pixels in main memory is not converted"));
        return;
    }
    auto const limit = int(d->device->maxImageDimension());
    QSize const frameSize = bytes.size;
    if (frameSize.width() <= 0 || frameSize.height() <= 0 || frameSize.width() > limit || frameSize.height() > limit) {
        d->refuse(RefusedSize, QStringLiteral("a frame of %1x%2 pixels is not converted (the device takes 1 to %3)")
                                   .arg(frameSize.width())
                                   .arg(frameSize.height())
                                   .arg(limit));
        return;
    }
    if (!supportsFormat(bytes.format)) {
        d->refuse(RefusedFormat, QStringLiteral("a frame in %1 is not converted").arg(int(bytes.format)));
        return;
    }
    std::vector<PlaneSource> planes(std::size_t(d->format.inputTextureCount()));
    for (int plane = 0; plane < d->format.inputTextureCount(); ++plane) {
        if (!placePlane(d->format, bytes, plane, planes[std::size_t(plane)])) {
            d->refuse(RefusedShortFrame, QStringLiteral("a %1x%2 frame does not hold plane %3 of its format")
                                             .arg(frameSize.width())
                                             .arg(frameSize.height())
                                             .arg(plane));
            return;
        }
    }

    if (texture->size() != frameSize)
        texture->setSize(frameSize);
    std::shared_ptr<platform::metal::Image> const outputImage = texture->nativeTexture();
    if (!outputImage || outputImage->size() != frameSize || outputImage->format() != PixelFormat::BGRA8 ||
        !(outputImage->usage() & platform::metal::ImageRenderTarget)) {
        d->refuse(RefusedOutput, QStringLiteral("the output texture cannot be drawn into"));
        return;
    }

    auto conversion = std::make_shared<Impl::UploadSample>();
    conversion->inputs = d->takeInputs(frameSize, planes);
    if (!conversion->inputs)
        return;
    Impl::Inputs& inputs = *conversion->inputs;
    if (inputs.mapped.empty() && !d->makeInputImages(frameSize, planes))
        return;
    conversion->output = output;

    // Mapped input images are written in place; nothing in flight reads them, as a set is reused only once its
    // conversion has completed.
    std::vector<std::size_t> offsets;
    std::vector<InputRows> rows;
    if (!inputs.mapped.empty()) {
        for (auto const& image : inputs.mapped)
            rows.push_back({static_cast<std::uint8_t*>(image->data()), image->rowPitch()});
    } else {
        rows = stagingRows(d->layout, planes, frameSize, static_cast<std::uint8_t*>(inputs.staging->data()), &offsets);
    }
    fillInputs(d->layout, planes, frameSize, rows);

    std::shared_ptr<platform::metal::CommandBuffer> const buffer = d->queue->createBuffer();
    conversion->commandBuffer = buffer;
    std::vector<std::shared_ptr<platform::metal::Image>> const& images =
        inputs.mapped.empty() ? d->images : inputs.mapped;
    if (d->layout == InputLayout::Opaque) {
        buffer->copyBufferToImage(inputs.staging, 0, std::uint32_t(frameSize.width()), outputImage,
                                  QRect(QPoint(0, 0), frameSize));
    } else {
        if (inputs.mapped.empty()) {
            for (std::size_t i = 0; i < images.size(); ++i) {
                QSize const size = images[i]->size();
                buffer->copyBufferToImage(inputs.staging, offsets[i], std::uint32_t(size.width()), images[i],
                                          QRect(QPoint(0, 0), size));
            }
        }
        // The whole output, without clearing: every pixel is drawn.
        platform::metal::RenderEncoder encoder = buffer->beginRender(outputImage, std::nullopt);
        encoder.setPipeline(d->pipeline);
        encoder.setVertexBytes(0, kWholeTarget, sizeof kWholeTarget);
        for (std::size_t i = 0; i < images.size(); ++i)
            encoder.setFragmentTexture(unsigned(i), images[i]);
        encoder.drawTriangleStrip(3);
        encoder.end();
    }
    if (inputs.staging)
        buffer->keepAlive(inputs.staging);
    // As the work just recorded leaves it: later draws of the frame need no blending.
    if (d->opaqueOutput)
        texture->markOpaque();
    std::shared_ptr<Impl> const impl = d;
    buffer->addCompletedHandler([impl](platform::metal::CommandBuffer& done) { impl->completed(done); });
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->pending.push_back(std::move(conversion));
        ++d->outstanding;
    }
    buffer->commit();
}

std::shared_ptr<media::IVideoSample> ImageConverter::checkUploaded()
{
    return {};
}

bool ImageConverter::canUploadMore() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return int(d->pending.size()) < kMaxPendingConversions;
}

bool ImageConverter::hasPendingUploads() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return !d->pending.empty();
}

bool ImageConverter::completeQueue()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->pending.empty()) {
        if (d->callback)
            d->callback->onQueueCompleted();
    } else {
        d->pending.back()->queueComplete = true;
    }
    return true;
}

void ImageConverter::setCallback(media::IVideoSampleCallback* callback)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->callback = callback;
}

bool ImageConverter::isReady() const
{
    return d->ready;
}

} // namespace core::video::metal
