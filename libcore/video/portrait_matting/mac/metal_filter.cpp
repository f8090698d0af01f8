/*
 * Replaces or blurs what lies behind the person in a frame by recording compute passes into one
 * command buffer. The constructor fetches the pipelines; after that blurBG and removeBG follow the
 * same path: begin checks the arguments, opens the command buffer and records the mask, its
 * adjustment and a readable copy of the frame, the operation records its own background, and
 * finish records the composition and commits. The recording order is the data flow, since each
 * pass reads what an earlier one wrote. Work images, buffers and the blur kernel live in Impl and
 * are reused, so two calls on one filter must not overlap. Only finish commits, so a call that
 * fails earlier submits nothing.
 */
#include "libcore/video/portrait_matting/mac/metal_filter.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/interpolation/inter_area_downscaler.h"
#include "libcore/video/metal/library.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "libcore/video/portrait_matting/cpu_filter.h"
#include "libcore/video/portrait_matting/matte.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/pipeline.h"
#include "platform/metal/resources.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace core::video::portrait_matting::mac {

namespace {

using platform::metal::Buffer;
using platform::metal::CommandBuffer;
using platform::metal::ComputeEncoder;
using platform::metal::ComputePipeline;
using platform::metal::Image;
using platform::metal::PixelFormat;

// The group side that dispatchOver divides by. The kernels must be declared with the same 16 by 16
// group, otherwise a dispatch would miss part of the image or run far past it.
constexpr int kThreadgroupSide = 16;

// The weights the kernels "mattingGaussianHorizontal" and "mattingGaussianVertical" read (their bytes of index 0):
// those of distances 0 to radius, the strongest blur's 301 at most.
constexpr int kMaxHalfTaps = 301;
// Passed whole to setBytes, so its layout is shared with the shader: 4 + 4 * 301 = 1208 bytes
// without padding.
struct GaussianKernel
{
    // The largest distance that has a weight: entries 0 to radius are in use and the rest stay
    // zero.
    std::int32_t radius = 0;
    float weights[kMaxHalfTaps] = {};
};
static_assert(sizeof(GaussianKernel) == 4 + 4 * kMaxHalfTaps, "The kernels read the weights as packed floats.");

// The bytes of index 0 for one morphology pass. Each pass works along one axis, so the horizontal
// and the vertical one get their own radius.
struct MorphologyParams
{
    std::int32_t radius = 0;
};

void logError(QString const& text)
{
    VZ_LOG(P7::Error, vz::log::Channel::Effects) << text;
}

// Counts groups, not pixels, and rounds up so that the last partial group is run too. For 1920 x
// 1080 that is 120 x 68 groups, which cover 1088 rows, so the kernels also run at positions up to
// 8 rows below the image.
void dispatchOver(ComputeEncoder& encoder, QSize size)
{
    encoder.dispatch(std::uint32_t((size.width() + kThreadgroupSide - 1) / kThreadgroupSide),
                     std::uint32_t((size.height() + kThreadgroupSide - 1) / kThreadgroupSide), 1);
}

// The back-end's image behind a texture sample; null for anything else.
std::shared_ptr<Image> textureImage(media::IVideoSample* sample)
{
    // The cast of a null sample gives null as well, so callers may pass an absent frame or
    // background.
    auto* const textureSample = dynamic_cast<media::TextureSample*>(sample);
    metal::Texture* const texture = textureSample ? metal::metalTexture(textureSample->texture()) : nullptr;
    return texture ? texture->nativeTexture() : nullptr;
}

} // namespace

// The pipelines are set once by the constructor; the work objects below them are replaced or
// overwritten by each call that needs them.
struct MetalFilter::Impl
{
    std::shared_ptr<platform::metal::Device> device;
    // True only when there is a device and every pipeline was made, so code behind this check uses
    // the pipelines without testing them.
    bool valid = false;
    std::shared_ptr<ComputePipeline> horizontalDilation;
    std::shared_ptr<ComputePipeline> verticalDilation;
    std::shared_ptr<ComputePipeline> horizontalErosion;
    std::shared_ptr<ComputePipeline> verticalErosion;
    std::shared_ptr<ComputePipeline> applyAlphaMask;
    std::shared_ptr<ComputePipeline> applyAlphaMaskRepeatedEdges;
    std::shared_ptr<ComputePipeline> downscale;
    std::shared_ptr<ComputePipeline> blurHorizontal;
    std::shared_ptr<ComputePipeline> blurVertical;

    // The blur kernel and the sigma it was made for.
    std::unique_ptr<GaussianKernel> kernel;
    // Means something only while kernel is set; ensureKernel tests the pointer first.
    double kernelSigma = 0.0;
    int kernelsMade = 0;

    // Work images, kept from call to call and remade when the size they follow changes. The kernels cannot read
    // the back-end's BGRA8 textures (no shader format names it), so the frame and the background are copied into
    // R8G8B8A8 images of the same bytes first, through device-side buffers.
    std::shared_ptr<Buffer> frameStaging;
    std::shared_ptr<Image> frameCopy;
    // A strong blur's frame area-averaged down (BGRA8, as the downscaler writes it), and its readable copy.
    std::shared_ptr<Image> reduced;
    std::shared_ptr<Buffer> reducedStaging;
    std::shared_ptr<Image> reducedCopy;
    std::shared_ptr<Image> blurPass;
    std::shared_ptr<Image> blurred;
    // The first holds the result of the horizontal pass, the second that of the vertical one,
    // which is the finished mask.
    std::shared_ptr<Image> morphology[2];
    // Used only for a matte whose own image cannot be read by the kernels.
    std::shared_ptr<Image> uploadedMask;
    std::shared_ptr<Buffer> backgroundStaging;
    std::shared_ptr<Image> backgroundCopy;
    // Keeps the size of the first frame that needed it. Later frames of other sizes can share it,
    // because every pixel is zero and removeBG passes the image's own size as its rectangle.
    std::shared_ptr<Image> transparent;

    std::shared_ptr<ComputePipeline> makePipeline(metal::Library* library, char const* name)
    {
        platform::metal::ShaderFunction const function =
            library ? library->function(QString::fromLatin1(name)) : platform::metal::ShaderFunction{};
        // The library has logged a function it does not have.
        if (!function)
            return nullptr;
        QString why;
        auto pipeline = ComputePipeline::create(device, function, &why);
        // The message ends in a full stop when the device gave no reason, and in a colon and the
        // reason otherwise. The null pipeline is still returned, and the constructor turns it into
        // an invalid filter.
        if (!pipeline) {
            logError(
                QStringLiteral("Failed creating a %1 compute kernel%2")
                    .arg(QString::fromLatin1(name), why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why));
        }
        return pipeline;
    }

    // The image, made anew unless it has that size and format already; null, with the reason, when the device
    // refuses it.
    std::shared_ptr<Image> const& ensureImage(std::shared_ptr<Image>& image, QSize size, PixelFormat format,
                                              QString* why)
    {
        // A failed creation leaves the slot null, so the next call tries again instead of using an
        // image of the wrong size.
        if (!image || image->size() != size || image->format() != format)
            image = Image::create(device, size, format, platform::metal::ImageStorage, why);
        return image;
    }

    // Compares for the exact size, so a smaller request also makes a new buffer. As with
    // ensureImage, the result is the slot itself, null after a failure.
    std::shared_ptr<Buffer> const& ensureBuffer(std::shared_ptr<Buffer>& buffer, std::size_t size, QString* why)
    {
        if (!buffer || buffer->size() != size)
            buffer = Buffer::create(device, size, why);
        return buffer;
    }

    // Makes the weights for a sigma unless the present ones are close enough. With a kernel made
    // for 12.0, a request for 12.0004 keeps it and one for 12.5 replaces it. The comparison is
    // with the sigma the kernel was made for, not the last one asked for, so many tiny steps
    // cannot drift away unnoticed.
    void ensureKernel(double sigma)
    {
        double const wanted = std::min(sigma, double(kMaxBlurSigma));
        if (kernel && std::abs(kernelSigma - wanted) < 0.001)
            return;
        std::vector<float> const half = gaussianHalfKernel(wanted);
        auto made = std::make_unique<GaussianKernel>();
        // Keeps the copy inside the fixed array. 301 weights, the centre included, give a radius
        // of 300.
        int const count = std::min(int(half.size()), kMaxHalfTaps);
        made->radius = count - 1;
        std::copy(half.begin(), half.begin() + count, made->weights);
        kernel = std::move(made);
        kernelSigma = wanted;
        ++kernelsMade;
    }

    // Records the copy of a BGRA8 image into an R8G8B8A8 work image of its size.
    std::shared_ptr<Image> readableCopy(std::shared_ptr<Image> const& source, std::shared_ptr<Buffer>& staging,
                                        std::shared_ptr<Image>& copy, CommandBuffer& commands)
    {
        QSize const size = source->size();
        QString why;
        // Four bytes per pixel with no row padding: 1920 x 1080 needs 8294400 bytes. The copy back
        // below relies on this by giving the width as the row length.
        if (!ensureBuffer(staging, std::size_t(size.width()) * std::size_t(size.height()) * 4, &why) ||
            !ensureImage(copy, size, PixelFormat::RGBA8, &why)) {
            logError(QStringLiteral("The matting filter cannot allocate its copy of a picture: ") + why);
            return nullptr;
        }
        QRect const whole(QPoint(0, 0), size);
        // A buffer has no pixel format, so the bytes pass through unchanged and the first channel
        // of the copy holds blue. The copy out of the buffer has to be recorded after the copy
        // into it.
        commands.copyImageToBuffer(source, whole, staging, 0);
        commands.copyBufferToImage(staging, 0, std::uint32_t(size.width()), copy, whole);
        return copy;
    }

    // The matte's mask on the device: its own R8 image where it has one the kernels can read, otherwise its mask in
    // main memory copied into a work image.
    std::shared_ptr<Image> maskOf(IMatte const& matte, CommandBuffer& commands)
    {
        // The mode alone decides the cast, so a matte may report MetalMode only if it is a
        // MetalMatte. An image that is missing, of another format, without storage usage or from
        // another device is not an error: the mask in main memory is used instead.
        if (matte.mode() == IMatte::MetalMode) {
            auto const& image = static_cast<MetalMatte const&>(matte).alphaMask();
            if (image && image->format() == PixelFormat::R8 && (image->usage() & platform::metal::ImageStorage) &&
                &image->device() == device.get())
                return image;
        }
        QImage const& mask = matte.mask();
        if (mask.isNull())
            return nullptr;
        QImage const gray =
            mask.format() == QImage::Format_Grayscale8 ? mask : mask.convertToFormat(QImage::Format_Grayscale8);
        QString why;
        // A new staging buffer each call: the one before may still be read by work in flight.
        auto const staging = Buffer::create(device, std::size_t(gray.width()) * std::size_t(gray.height()), &why);
        if (!staging || !ensureImage(uploadedMask, gray.size(), PixelFormat::R8, &why)) {
            logError(QStringLiteral("Failure to create an alpha texture: ") + why);
            return nullptr;
        }
        auto* const bytes = static_cast<std::uint8_t*>(staging->data());
        for (int y = 0; y < gray.height(); ++y)
            std::memcpy(bytes + std::size_t(y) * std::size_t(gray.width()), gray.constScanLine(y),
                        std::size_t(gray.width()));
        commands.copyBufferToImage(staging, 0, std::uint32_t(gray.width()), uploadedMask,
                                   QRect(QPoint(0, 0), gray.size()));
        return uploadedMask;
    }

    // The zero background, made once.
    std::shared_ptr<Image> transparentBackground(QSize size, CommandBuffer& commands)
    {
        if (transparent)
            return transparent;
        QString why;
        auto const staging = Buffer::create(device, std::size_t(size.width()) * std::size_t(size.height()) * 4, &why);
        auto image =
            staging ? Image::create(device, size, PixelFormat::RGBA8, platform::metal::ImageStorage, &why) : nullptr;
        if (!image) {
            logError(QStringLiteral("The matting filter cannot allocate its transparent background: ") + why);
            return nullptr;
        }
        // A new buffer's contents are not relied on to be zero.
        std::memset(staging->data(), 0, staging->size());
        commands.copyBufferToImage(staging, 0, std::uint32_t(size.width()), image, QRect(QPoint(0, 0), size));
        // Kept for later calls, which will not fill it again, so the copy recorded above has to be
        // committed. removeBG therefore goes straight on to finish, with no way to fail in
        // between.
        transparent = std::move(image);
        return transparent;
    }

    // The mask grown or shrunk into the second morphology image; null, logged, when those images cannot be made.
    std::shared_ptr<Image> adjusted(std::shared_ptr<Image> const& mask, int adjustment, CommandBuffer& commands)
    {
        QSize const size = mask->size();
        QString why;
        if (!ensureImage(morphology[0], size, PixelFormat::R8, &why) ||
            !ensureImage(morphology[1], size, PixelFormat::R8, &why)) {
            logError(QStringLiteral("Failure to create an alpha texture"));
            return nullptr;
        }
        // The adjustment becomes a radius for each axis, derived from the mask's size and not the
        // frame's.
        QSize const radii = morphologyRadii(size, adjustment);
        // The sign chooses between growing and shrinking; begin does not call this for 0.
        bool const grow = adjustment > 0;
        MorphologyParams const across{radii.width()};
        MorphologyParams const down{radii.height()};
        ComputeEncoder encoder = commands.beginCompute();
        encoder.setPipeline(grow ? horizontalDilation : horizontalErosion);
        encoder.setBytes(0, &across, sizeof(across));
        // The mask may be the matte's own image, so it is only read; both results go into images
        // of the filter.
        encoder.setTexture(0, mask);
        encoder.setTexture(1, morphology[0]);
        dispatchOver(encoder, size);
        // The second pass reads what the first wrote, so the two cannot change places without
        // swapping their images and radii too.
        encoder.setPipeline(grow ? verticalDilation : verticalErosion);
        encoder.setBytes(0, &down, sizeof(down));
        encoder.setTexture(0, morphology[0]);
        encoder.setTexture(1, morphology[1]);
        dispatchOver(encoder, size);
        encoder.end();
        return morphology[1];
    }

    // Everything both operations share: the checks, the command buffer, the frame's copy, the mask and the output.
    struct Call
    {
        metal::RenderContext* context = nullptr;
        std::shared_ptr<CommandBuffer> commands;
        std::shared_ptr<Image> frame;
        std::shared_ptr<Image> frameCopy;
        // The matte's own image, the uploaded mask or the second morphology image, whichever the
        // last step in begin left here.
        std::shared_ptr<Image> mask;
        std::shared_ptr<media::TextureSample> output;
        // The image inside output's texture, held separately so that finish can bind it and read
        // its size.
        std::shared_ptr<Image> outputImage;
    };

    // Fills the call in the order the device will need it. On false the call may be half filled
    // and must be dropped; what was recorded is never committed.
    bool begin(Call& call, std::shared_ptr<media::IVideoSample> const& frame, std::shared_ptr<IMatte> const& matte,
               QRect const& region, int adjustment, render::IContext* context)
    {
        // A null context and one of another back-end both end up null here. The device has to
        // match because the pipelines and work images belong to it.
        call.context = dynamic_cast<metal::RenderContext*>(context);
        if (!valid || !call.context || call.context->device() != device || !matte || region.isEmpty())
            return false;
        // Only BGRA8 is taken, since readableCopy moves raw bytes and counts on four per pixel in
        // that order.
        call.frame = textureImage(frame.get());
        if (!call.frame || call.frame->format() != PixelFormat::BGRA8)
            return false;
        std::shared_ptr<metal::CommandQueue> const queue = call.context->commandQueue();
        call.commands = queue ? queue->createBuffer() : nullptr;
        if (!call.commands)
            return false;

        // Any upload of the mask is recorded here, before the morphology passes that read it.
        call.mask = maskOf(*matte, *call.commands);
        if (!call.mask)
            return false;
        if (adjustment != 0) {
            call.mask = adjusted(call.mask, adjustment, *call.commands);
            if (!call.mask)
                return false;
        }
        call.frameCopy = readableCopy(call.frame, frameStaging, frameCopy, *call.commands);
        if (!call.frameCopy)
            return false;

        auto const* const factory = dynamic_cast<metal::RenderFactory const*>(call.context->factory().get());
        if (!factory)
            return false;
        // The output has the size of the whole frame, whatever the region is.
        QSize const size = call.frame->size();
        // Held by a unique_ptr so that the early return below frees it; release() then hands it to
        // the sample.
        std::unique_ptr<metal::Texture> texture(
            factory->createTexture(unsigned(size.width()), unsigned(size.height()), false, nullptr));
        if (!texture || !texture->nativeTexture())
            return false;
        call.outputImage = texture->nativeTexture();
        call.output = std::make_shared<media::TextureSample>(texture.release(), true);
        // The result takes the frame's place in time.
        call.output->m_startTime = frame->m_startTime;
        call.output->m_endTime = frame->m_endTime;
        return true;
    }

    // Records the composition and submits everything. Needs a call that begin accepted and a
    // background whose commands are already in the same command buffer. It does not wait, so the
    // returned sample's pixels are written by the device later.
    std::shared_ptr<media::IVideoSample> finish(Call& call, QRect const& region,
                                                std::shared_ptr<Image> const& background, QRect const& backgroundRect,
                                                BackgroundEdge edge)
    {
        MixTextureParams const params =
            mixTextureParams(region, call.outputImage->size(), background->size(), backgroundRect);
        ComputeEncoder encoder = call.commands->beginCompute();
        // The edge mode decides what is read outside the background: its repeated border pixels
        // for a blur, transparency for a replacement.
        encoder.setPipeline(edge == BackgroundEdge::Repeated ? applyAlphaMaskRepeatedEdges : applyAlphaMask);
        encoder.setBytes(0, &params, sizeof(params));
        encoder.setTexture(0, background);
        encoder.setTexture(1, call.mask);
        encoder.setTexture(2, call.frameCopy);
        encoder.setTexture(3, call.outputImage);
        // Runs over the whole output, not only the region, which reaches the kernel through the
        // parameters. The output is a new texture, so pixels outside the region need a value too.
        dispatchOver(encoder, call.outputImage->size());
        encoder.end();
        call.commands->commit();
        return call.output;
    }
};

// Returns early, leaving the filter invalid, when the engine is null, of another back-end or
// without a device.
MetalFilter::MetalFilter(render::IEngine* engine) : d(std::make_unique<Impl>())
{
    auto* const metalEngine = dynamic_cast<metal::RenderEngine*>(engine);
    if (!metalEngine || !metalEngine->device())
        return;
    d->device = metalEngine->device();
    metal::Library* const library = metalEngine->library();
    d->valid = true;
    // Each name must match a function in the library exactly; one that is not found makes the
    // whole filter invalid, even for the operation that would not use it.
    std::pair<std::shared_ptr<ComputePipeline>*, char const*> const pipelines[] = {
        {&d->horizontalDilation, "horizontalDilation"},
        {&d->verticalDilation, "verticalDilation"},
        {&d->horizontalErosion, "horizontalErosion"},
        {&d->verticalErosion, "verticalErosion"},
        {&d->applyAlphaMask, "applyAlphaMask"},
        {&d->applyAlphaMaskRepeatedEdges, "applyAlphaMaskRepeatedEdges"},
        {&d->downscale, "interAreaDownscale"},
        {&d->blurHorizontal, "mattingGaussianHorizontal"},
        {&d->blurVertical, "mattingGaussianVertical"},
    };
    // Goes on after a failure so that the log names every kernel that could not be made.
    for (auto const& [pipeline, name] : pipelines) {
        *pipeline = d->makePipeline(library, name);
        if (!*pipeline)
            d->valid = false;
    }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
MetalFilter::~MetalFilter() = default;

bool MetalFilter::isValid() const
{
    return d->valid;
}

int MetalFilter::blurKernelsMade() const
{
    return d->kernelsMade;
}

// The background is the frame itself: reduced first when the plan asks for it, then blurred along
// one axis and the other, and stretched back over the frame by finish.
std::shared_ptr<media::IVideoSample> MetalFilter::blurBG(std::shared_ptr<media::IVideoSample> const& frame,
                                                         std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                         unsigned int sigma, int adjustment, render::IContext* context)
{
    if (!d->valid)
        return {};
    // The plan may lower the sigma along with the picture's size, so the kernel is made for
    // plan.sigma and not for the argument. This happens before begin, so a call refused there can
    // still have replaced the kernel and raised the count.
    BlurPlan const plan = blurPlan(std::min(sigma, kMaxBlurSigma));
    d->ensureKernel(plan.sigma);
    Impl::Call call;
    if (!d->begin(call, frame, matte, region, adjustment, context))
        return {};
    // Without a reduction this is the size at which the frame is blurred directly; the blur images
    // follow it, so alternating between weak and strong blurs remakes them.
    QSize const size = plan.reducedSize(call.frame->size());
    QString why;
    if (!d->ensureImage(d->blurPass, size, PixelFormat::RGBA8, &why) ||
        !d->ensureImage(d->blurred, size, PixelFormat::RGBA8, &why) ||
        (plan.factor > 1 && !d->ensureImage(d->reduced, size, PixelFormat::BGRA8, &why))) {
        logError(QStringLiteral("The matting filter cannot allocate its blurred frame: ") + why);
        return {};
    }
    // With a factor of 1 the blur reads the frame's copy directly and the reduced images are not
    // touched.
    std::shared_ptr<Image> source = call.frameCopy;
    if (plan.factor > 1) {
        // The area average, as the main-memory filter's OpenCV resize makes it, into BGRA8 bytes again.
        metal::DownscaleParams const params = metal::downscaleParams(QRect(QPoint(0, 0), call.frameCopy->size()), size);
        ComputeEncoder encoder = call.commands->beginCompute();
        encoder.setPipeline(d->downscale);
        encoder.setBytes(0, &params, sizeof(params));
        encoder.setTexture(0, call.frameCopy);
        encoder.setTexture(1, d->reduced);
        dispatchOver(encoder, size);
        // The compute encoder has to end before the copies in readableCopy are recorded, as they
        // are not compute commands.
        encoder.end();
        source = d->readableCopy(d->reduced, d->reducedStaging, d->reducedCopy, *call.commands);
        if (!source)
            return {};
    }
    // The horizontal pass writes blurPass and the vertical one reads it, with the same weights. An
    // image cannot serve as both source and target here, since neighbours would be read after they
    // had changed.
    ComputeEncoder encoder = call.commands->beginCompute();
    encoder.setPipeline(d->blurHorizontal);
    encoder.setBytes(0, d->kernel.get(), sizeof(GaussianKernel));
    encoder.setTexture(0, source);
    encoder.setTexture(1, d->blurPass);
    dispatchOver(encoder, size);
    encoder.setPipeline(d->blurVertical);
    encoder.setBytes(0, d->kernel.get(), sizeof(GaussianKernel));
    encoder.setTexture(0, d->blurPass);
    encoder.setTexture(1, d->blurred);
    dispatchOver(encoder, size);
    encoder.end();
    // The rectangle is in the pixels of the blurred image, which may be smaller than the frame.
    // Repeated edges keep the border from fading towards transparency.
    return d->finish(call, region, d->blurred, QRect(QPoint(0, 0), size), BackgroundEdge::Repeated);
}

// Validity is checked by begin. A background then takes one of two ways: a usable texture is
// copied and placed to cover the frame, anything else is replaced by the zero image.
std::shared_ptr<media::IVideoSample> MetalFilter::removeBG(std::shared_ptr<media::IVideoSample> const& frame,
                                                           std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                           std::shared_ptr<media::IVideoSample> const& background,
                                                           int adjustment, render::IContext* context)
{
    Impl::Call call;
    if (!d->begin(call, frame, matte, region, adjustment, context))
        return {};
    std::shared_ptr<Image> const picture = textureImage(background.get());
    // A texture of another format or device counts as no background, so the result is transparent
    // there and not empty.
    if (picture && picture->format() == PixelFormat::BGRA8 && &picture->device() == d->device.get()) {
        std::shared_ptr<Image> const copy =
            d->readableCopy(picture, d->backgroundStaging, d->backgroundCopy, *call.commands);
        // Unlike an unusable background, a failed copy ends the call with an empty result.
        if (!copy)
            return {};
        return d->finish(call, region, copy, coverRect(call.frame->size(), background->size()),
                         BackgroundEdge::Transparent);
    }
    std::shared_ptr<Image> const none = d->transparentBackground(call.frame->size(), *call.commands);
    if (!none)
        return {};
    return d->finish(call, region, none, QRect(QPoint(0, 0), none->size()), BackgroundEdge::Transparent);
}

} // namespace core::video::portrait_matting::mac
