#pragma once

#include "libcore/media/pixel_format.h"

#include <QSize>

#include <memory>

namespace platform::media {
class SampleBuffer;
}

namespace core::media::decoder {

// Reads a JPEG picture's size and chroma layout from its header with TurboJPEG. The handle is made on first use.
// Thread rules: one thread at a time.
class JPEGHeaderParser
{
public:
    JPEGHeaderParser();
    ~JPEGHeaderParser();

    JPEGHeaderParser(JPEGHeaderParser const&) = delete;
    JPEGHeaderParser& operator=(JPEGHeaderParser const&) = delete;

    // (0, 0) when the header cannot be read.
    QSize parseDimensions(unsigned char* data, unsigned long size);
    // YV16 for YCbCr 4:2:2, I420 for YCbCr 4:2:0; Unknown for every other layout, for other colour spaces (grey,
    // CMYK, ...) and when the header cannot be read.
    PixelFormat parsePixelFormat(unsigned char* data, unsigned long size);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Wraps JPEG bytes into a sample buffer of subtype 'jpeg' with the picture's size.
// Thread rules: one thread at a time.
class JPEGSampleCreator
{
public:
    JPEGSampleCreator();
    ~JPEGSampleCreator();

    // The caller owns the one reference of the result; null when the bytes are no readable JPEG or a buffer
    // cannot be made. With copy false the bytes (from malloc) are taken over: the sample frees them, or they are
    // freed at once when no sample comes of them. With copy true they stay the caller's.
    platform::media::SampleBuffer* run(unsigned char* data, unsigned long size, bool copy);

private:
    JPEGHeaderParser m_parser;
};

} // namespace core::media::decoder
