/*
 * Picks the decoder for a codec, and the async functions wrap the same choice in an AsyncDecoder,
 * so both forms support the same codecs. The callback goes to the inner decoder, so in the async
 * form its calls do not come from the thread that calls decompress.
 */
#include "libcore/media/decoder/decoder_factory.h"

#include "libcore/media/decoder/async_decoder.h"
#include "libcore/media/decoder/g711_decoder.h"
#include "libcore/media/decoder/h264_decoder.h"
#include "libcore/media/decoder/hw_jpeg_decoder.h"

namespace core::media::decoder {

namespace {

constexpr unsigned int kAudioRate = 44100;
constexpr unsigned int kAudioChannels = 2;

std::unique_ptr<IDecoder> onWorker(std::unique_ptr<IDecoder> decoder)
{
    // AsyncDecoder throws on a null decoder; passing null on here lets the async functions answer
    // an unsupported codec as the plain ones do.
    if (!decoder) {
        return {};
    }
    return std::make_unique<AsyncDecoder>(std::move(decoder));
}

} // namespace

std::unique_ptr<IDecoder> createVideoDecoder(Codec codec, Callback* callback, bool keepNativeLayout)
{
    switch (codec) {
    case Codec::JPEG:
        return std::make_unique<HwJpegDecoder>(callback, keepNativeLayout);
    case Codec::H264:
        return std::make_unique<H264Decoder>(callback);
    // An audio codec such as PCMU ends here too.
    default:
        return {};
    }
}

std::unique_ptr<IDecoder> createAudioDecoder(Codec codec, Callback* callback)
{
    if (codec == Codec::PCMU) {
        return std::make_unique<G711Decoder>(callback, kAudioRate, kAudioChannels);
    }
    return {};
}

std::unique_ptr<IDecoder> createAsyncVideoDecoder(Codec codec, Callback* callback, bool keepNativeLayout)
{
    return onWorker(createVideoDecoder(codec, callback, keepNativeLayout));
}

std::unique_ptr<IDecoder> createAsyncAudioDecoder(Codec codec, Callback* callback)
{
    return onWorker(createAudioDecoder(codec, callback));
}

} // namespace core::media::decoder
