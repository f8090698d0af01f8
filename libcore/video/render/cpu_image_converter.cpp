/*
 * Turns frames in main memory into 32-bit image samples. getCpuImageConverter picks a colour
 * converter for the pixel format and wraps it in a CpuImageConverter. Its run() first checks frame
 * and target, with readableLayout settling the source stride, then fits the target's image to the
 * frame and lets the colour converter write into it. The result goes to the callback or waits in
 * m_readySample until checkUploaded() takes it.
 */
#include "libcore/video/render/cpu_image_converter.h"

#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"
#include "libcore/video/render/cpu_color_converters.h"

#include <QImage>

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace core::video::render {

namespace {

// The QImage::Format value of the samples this back-end makes.
constexpr unsigned int argb32PremultipliedTexture = QImage::Format_ARGB32_Premultiplied;
// The value travels through ConverterFormat as a plain number, and run() casts it back to
// QImage::Format.
static_assert(argb32PremultipliedTexture == 6, "The software back-end's texture format is ARGB32 premultiplied.");

std::string formatName(media::PixelFormat format)
{
    return media::formatToString(format).toStdString() + " (" + std::to_string(int(format)) + ")";
}

bool isPlanar420(media::PixelFormat format)
{
    return format == media::PixelFormat::I420 || format == media::PixelFormat::NV12;
}

// Whether the converter reads its planes where the pixel buffers of the format put them.
bool matchesBufferPlanes(CpuSourceLayout const& layout, std::vector<media::BufferPlane> const& planes)
{
    // The counts must agree before the loop, which indexes both plane lists with the same i.
    if (std::size_t(layout.planeCount) != planes.size()) {
        return false;
    }
    for (std::size_t i = 0; i < planes.size(); ++i) {
        CpuSourcePlane const& plane = layout.planes[i];
        if (plane.offset != planes[i].offset || unsigned(plane.stride) != planes[i].stride ||
            unsigned(plane.rows) != planes[i].rows) {
            return false;
        }
    }
    return true;
}

// Where the converter reads the frame, checked against what the frame says it holds, so that no conversion
// reads past the frame's memory.
CpuSourceLayout readableLayout(ICpuColorConverter const& converter, IUploadFrame const& frame, int& stride)
{
    int const width = frame.width();
    int const height = frame.height();
    // The stride goes back to the caller because convert() must be given the same one that the
    // checked layout was computed from.
    stride = frame.stride(-1);
    CpuSourceLayout layout = converter.sourceLayout(stride, width, height);
    std::size_t const available = frame.bufferSize();
    // The reported stride is tried first and replaced only if the frame is too small for it. A
    // tightly packed 4 x 4 I420 frame holds 16 + 4 + 4 = 24 bytes, on average 6 per row. Read with
    // a stride of 6, luma alone would span 24 bytes and leave no room for chroma; with the luma
    // stride of 4 all three planes fit.
    if (layout.byteCount() > available && isPlanar420(frame.format()) &&
        std::int64_t(stride) == std::int64_t(media::calculateStride(frame.format(), unsigned(width)))) {
        // Pixel buffers report the average row of all planes for the 4:2:0 formats, which is no plane's stride;
        // their planes lie as planeLayout places them.
        std::vector<media::BufferPlane> const planes = media::planeLayout(frame.format(), width, height);
        if (!planes.empty() && planes.front().stride <= unsigned(std::numeric_limits<int>::max())) {
            int const lumaStride = int(planes.front().stride);
            CpuSourceLayout const packed = converter.sourceLayout(lumaStride, width, height);
            // The luma stride is adopted only if every plane lies where the buffer format puts it
            // and the frame is large enough. Otherwise the first layout stays and the size check
            // below throws.
            if (matchesBufferPlanes(packed, planes) && packed.byteCount() <= available) {
                stride = lumaStride;
                layout = packed;
            }
        }
    }
    if (layout.byteCount() > available) {
        throw std::invalid_argument(
            "Cannot convert a frame of " + std::to_string(width) + "x" + std::to_string(height) + " pixels (" +
            formatName(frame.format()) + ") with a stride of " + std::to_string(stride) + " bytes: it needs " +
            std::to_string(layout.byteCount()) + " bytes and holds " + std::to_string(available) + ".");
    }
    // A frame that describes its planes must have them where the converter reads them.
    int const planeCount = frame.planeCount();
    // A plane count of 0 leaves nothing to compare, so the size check alone decides. Planes beyond
    // those the converter reads are ignored.
    if (planeCount > 0) {
        if (planeCount < layout.planeCount) {
            throw std::invalid_argument("Cannot convert a frame in " + formatName(frame.format()) + " that has " +
                                        std::to_string(planeCount) + " of the " + std::to_string(layout.planeCount) +
                                        " planes it needs.");
        }
        std::uint8_t const* const base = frame.data();
        for (int i = 0; i < layout.planeCount; ++i) {
            CpuSourcePlane const& expected = layout.planes[std::size_t(i)];
            media::Plane const actual = frame.plane(i);
            // convert() gets one pointer and one stride, so a plane lying elsewhere would be read
            // from the wrong place. Extra rows are allowed, but they must not move the next plane:
            // with a stride of 1920 and 1080 rows, U is expected at byte 2073600, and luma padded
            // to 1088 rows would put it at 2088960, which is refused.
            if (actual.data != base + expected.offset || actual.bytesPerRow != std::uint64_t(expected.stride) ||
                actual.height < std::uint64_t(expected.rows)) {
                throw std::invalid_argument("Cannot convert a frame in " + formatName(frame.format()) + ": plane " +
                                            std::to_string(i) + " is not where its first plane and stride place it.");
            }
        }
    }
    return layout;
}

} // namespace

CpuImageConverter::CpuImageConverter(ConverterFormat const& format, std::shared_ptr<ICpuColorConverter> colorConverter,
                                     media::IVideoSampleCallback* callback)
    : IConverter(format), m_colorConverter(std::move(colorConverter)), m_callback(callback)
{
    // The member is tested because the parameter has already been moved from.
    if (!m_colorConverter) {
        throw std::invalid_argument("A converter needs a colour converter.");
    }
}

CpuImageConverter::~CpuImageConverter() = default;

void CpuImageConverter::init() {}

void CpuImageConverter::run(std::shared_ptr<IUploadFrame> const& frame, std::shared_ptr<media::IVideoSample>& target)
{
    if (!frame) {
        throw std::invalid_argument("There is no frame to convert.");
    }
    // The cast gives null both for a missing target and for another kind of sample; the message
    // below tells them apart.
    auto* const sample = dynamic_cast<media::ImageSample*>(target.get());
    if (!sample) {
        throw std::invalid_argument(target ? "The software back-end converts into image samples only."
                                           : "There is no sample to convert into.");
    }
    if (!supportsFormat(frame->format())) {
        throw std::invalid_argument("Cannot convert a frame in " + formatName(frame->format()) +
                                    " with a converter for " + formatName(m_format.getFormat()) + ".");
    }
    std::uint8_t const* const source = frame->data();
    int stride = 0;
    // Called for its checks and for the stride it sets; the returned layout is not needed here. It
    // has to come before the target's image is touched, so that a refused frame leaves the target
    // unchanged.
    readableLayout(*m_colorConverter, *frame, stride);
    if (!source) {
        throw std::invalid_argument("Cannot convert a frame in " + formatName(frame->format()) +
                                    " that has no pixels.");
    }

    int const width = frame->width();
    int const height = frame->height();
    auto const textureFormat = QImage::Format(m_format.inputTextureFormat(0));
    // This is a reference to the sample's own image, so the assignments below change the sample.
    // An image that already has the right size and format is reused.
    QImage& image = sample->image();
    if (image.size() != QSize(width, height)) {
        image = QImage(width, height, textureFormat);
    } else if (image.format() != textureFormat) {
        image.convertTo(textureFormat);
    }
    // bits() gives the sample its own pixels first when they are shared with another image or not writable.
    std::uint8_t* const destination = image.bits();
    if (image.isNull() || !destination) {
        throw std::runtime_error("Cannot allocate a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " image to convert into.");
    }
    // bytesPerLine() is read after bits(), since the private copy bits() may make can have a
    // different stride from the shared or wrapped image.
    m_colorConverter->convert(source, stride, destination, int(image.bytesPerLine()), width, height);

    m_readySample = target;
    if (m_callback) {
        // The sample is moved out before the call, so a callback that calls checkUploaded() gets
        // null and the sample is delivered only once. The local pointer keeps it alive during the
        // callback.
        std::shared_ptr<media::IVideoSample> const converted = std::move(m_readySample);
        m_readySample.reset();
        m_callback->onSampleConverted(converted);
    }
}

std::shared_ptr<media::IVideoSample> CpuImageConverter::checkUploaded()
{
    // There is one slot, so without a callback each result must be fetched before the next run()
    // replaces it. Null means that nothing is waiting.
    std::shared_ptr<media::IVideoSample> ready = std::move(m_readySample);
    m_readySample.reset();
    return ready;
}

bool CpuImageConverter::canUploadMore() const
{
    return true;
}

bool CpuImageConverter::hasPendingUploads() const
{
    // Also false while a sample waits for checkUploaded(), because its conversion is already
    // finished.
    return false;
}

CpuImageConverter* getCpuImageConverter(media::PixelFormat format, media::IVideoSampleCallback* callback)
{
    std::shared_ptr<ICpuColorConverter> converter;
    switch (format) {
    case media::PixelFormat::ARGB32:
        converter = std::make_shared<ARGB32toARGBConverter>();
        break;
    case media::PixelFormat::BGRX:
        converter = std::make_shared<BGRXtoARGBConverter>();
        break;
    case media::PixelFormat::VUY2:
    case media::PixelFormat::UYVY:
        converter = std::make_shared<UYVYtoARGB32Converter>();
        break;
    case media::PixelFormat::I420:
        converter = std::make_shared<I420toARGB32Converter>();
        break;
    case media::PixelFormat::NV12:
        converter = std::make_shared<NV12toARGB32Converter>();
        break;
    case media::PixelFormat::UYVA:
        converter = std::make_shared<UYVAtoARGB32Converter>();
        break;
    default:
        return nullptr;
    }
    // The requested format is stored with the converter, and run() tests each frame's format
    // before converting. The caller takes over the returned object.
    return new CpuImageConverter(ConverterFormat(format, argb32PremultipliedTexture), std::move(converter), callback);
}

} // namespace core::video::render
