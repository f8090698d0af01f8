#pragma once

#include "libcore/media/decoder/i_decoder.h"

#include <memory>

namespace core::media::decoder {

class Callback;

// The decoders by codec; null for a codec that has none. keepNativeLayout is the JPEG decoder's: true keeps the
// picture's own YUV layout where the render back-end converts it (OpenGL), false gives BGRA frames.
// H.264 and JPEG.
std::unique_ptr<IDecoder> createVideoDecoder(Codec codec, Callback* callback, bool keepNativeLayout);
// G.711 µ-law, to interleaved float stereo at 44100 Hz.
std::unique_ptr<IDecoder> createAudioDecoder(Codec codec, Callback* callback);
// The same decoders, each on a worker thread of its own (AsyncDecoder).
std::unique_ptr<IDecoder> createAsyncVideoDecoder(Codec codec, Callback* callback, bool keepNativeLayout);
std::unique_ptr<IDecoder> createAsyncAudioDecoder(Codec codec, Callback* callback);

} // namespace core::media::decoder
