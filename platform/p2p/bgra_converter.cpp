/*
 * Converts mapped video frames to tightly packed BGRA in memory the caller owns. `convert` checks
 * the size, has `prepare` supply a converter for the input's format, and runs it; the converter is
 * kept until the format changes.
 */
#include "platform/p2p/bgra_converter.h"

namespace platform::p2p {

BgraConverter::~BgraConverter()
{
    if (converter_)
        gst_video_converter_free(converter_);
}

bool BgraConverter::prepare(GstVideoInfo const& info)
{
    if (converter_ && gst_video_info_is_equal(&from_, &info))
        return true;
    if (converter_)
        gst_video_converter_free(converter_);
    // The same picture as BGRA: the converter changes neither its rate nor its interlacing.
    gst_video_info_set_format(&to_, GST_VIDEO_FORMAT_BGRA, guint(GST_VIDEO_INFO_WIDTH(&info)),
                              guint(GST_VIDEO_INFO_HEIGHT(&info)));
    to_.fps_n = info.fps_n;
    to_.fps_d = info.fps_d;
    to_.par_n = info.par_n;
    to_.par_d = info.par_d;
    to_.interlace_mode = info.interlace_mode;
    converter_ = gst_video_converter_new(&info, &to_, nullptr);
    // Stored even when creation failed; the null `converter_` then makes the next call try again.
    from_ = info;
    return converter_ != nullptr;
}

bool BgraConverter::convert(GstVideoFrame* input, uint8_t* target)
{
    GstVideoInfo const& info = input->info;
    int const width = GST_VIDEO_INFO_WIDTH(&info);
    int const height = GST_VIDEO_INFO_HEIGHT(&info);
    // Keeps the byte count, four per pixel, within a signed 32-bit integer.
    if (!target || width <= 0 || height <= 0 || int64_t(width) * height > int64_t(INT32_MAX / 4))
        return false;
    if (!prepare(info))
        return false;
    // The target, with no copy of its own, as the converter's output.
    std::size_t const size = std::size_t(width) * std::size_t(height) * 4;
    // `target` must hold width * height * 4 bytes. With no destroy callback given, releasing the
    // buffer below leaves that memory to the caller.
    GstBuffer* const wrapped = gst_buffer_new_wrapped_full(GstMemoryFlags(0), target, size, 0, size, nullptr, nullptr);
    GstVideoFrame output;
    bool const mapped = gst_video_frame_map(&output, &to_, wrapped, GST_MAP_WRITE);
    if (mapped) {
        gst_video_converter_frame(converter_, input, &output);
        gst_video_frame_unmap(&output);
    }
    gst_buffer_unref(wrapped);
    return mapped;
}

} // namespace platform::p2p
