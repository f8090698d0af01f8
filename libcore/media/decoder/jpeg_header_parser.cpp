#include "libcore/media/decoder/jpeg_header_parser.h"

#include "platform/media/block_buffer.h"
#include "platform/media/sample_buffer.h"

#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>

namespace core::media::decoder {

namespace pm = platform::media;

struct JPEGHeaderParser::Impl
{
    tjhandle handle = nullptr;

    struct Header
    {
        int width = 0;
        int height = 0;
        int subsampling = -1;
        int colourSpace = -1;
    };

    bool read(unsigned char* data, unsigned long size, Header* header)
    {
        if (!data || size == 0) {
            return false;
        }
        if (!handle && !(handle = tjInitDecompress())) {
            return false;
        }
        return tjDecompressHeader3(handle, data, size, &header->width, &header->height, &header->subsampling,
                                   &header->colourSpace) == 0 &&
               header->width > 0 && header->height > 0;
    }
};

JPEGHeaderParser::JPEGHeaderParser() : d(std::make_unique<Impl>()) {}

JPEGHeaderParser::~JPEGHeaderParser()
{
    if (d->handle) {
        tjDestroy(d->handle);
    }
}

QSize JPEGHeaderParser::parseDimensions(unsigned char* data, unsigned long size)
{
    Impl::Header header;
    if (!d->read(data, size, &header)) {
        return QSize(0, 0);
    }
    return QSize(header.width, header.height);
}

PixelFormat JPEGHeaderParser::parsePixelFormat(unsigned char* data, unsigned long size)
{
    Impl::Header header;
    if (!d->read(data, size, &header) || header.colourSpace != TJCS_YCbCr) {
        return PixelFormat::Unknown;
    }
    switch (header.subsampling) {
    case TJSAMP_422:
        return PixelFormat::YV16;
    case TJSAMP_420:
        return PixelFormat::I420;
    default:
        return PixelFormat::Unknown;
    }
}

JPEGSampleCreator::JPEGSampleCreator() = default;

JPEGSampleCreator::~JPEGSampleCreator() = default;

pm::SampleBuffer* JPEGSampleCreator::run(unsigned char* data, unsigned long size, bool copy)
{
    auto dropBytes = [&] {
        if (!copy) {
            std::free(data);
        }
    };
    QSize const dimensions = m_parser.parseDimensions(data, size);
    if (dimensions.isEmpty()) {
        dropBytes();
        return nullptr;
    }
    unsigned char* bytes = data;
    if (copy) {
        bytes = static_cast<unsigned char*>(std::malloc(size));
        if (!bytes) {
            return nullptr;
        }
        std::memcpy(bytes, data, size);
    }
    pm::Ref<pm::BlockBuffer> block;
    try {
        block = pm::Ref<pm::BlockBuffer>::adopt(
            pm::BlockBuffer::createWithSegments({{bytes, std::size_t(size), [bytes] { std::free(bytes); }}}));
    } catch (std::exception const&) {
        std::free(bytes);
        return nullptr;
    }
    try {
        return pm::SampleBuffer::createForBlockBuffer(
            block.get(), {pm::codec_format::JPEG, dimensions.width(), dimensions.height()}, pm::MediaTime::invalid());
    } catch (std::exception const&) {
        return nullptr;
    }
}

} // namespace core::media::decoder
