#pragma once

#include "libcore/media/decoder/i_decoder.h"

#include <memory>

namespace core::media::decoder {

// Runs a decoder on a thread of its own: decompress copies the bytes, queues them and returns at once. At most
// maximalQueueLength buffers wait; a producer that outruns the decoder loses the oldest first, which keeps the
// latency of a live camera bounded. After such a loss an H.264 stream would decode into damaged pictures until its
// next key frame, so the buffers that follow are skipped until one brings an IDR slice or a parameter set.
//
// Thread rules: decompress may be called from any one producer thread at a time; the wrapped decoder runs only on
// the worker thread, so it never sees two calls at once, and its callbacks come from there (or from the threads
// it has itself). One lock guards the queue; the wrapped decoder is never called under it.
class AsyncDecoder : public IDecoder
{
public:
    static constexpr int maximalQueueLength = 33;

    // Takes over the decoder and starts the worker. A null decoder throws std::invalid_argument.
    explicit AsyncDecoder(std::unique_ptr<IDecoder> decoder);
    // Stops and joins the worker (a buffer being decoded is finished first), deletes the wrapped decoder and frees
    // the buffers that still wait, undecoded.
    ~AsyncDecoder() override;

    AsyncDecoder(AsyncDecoder const&) = delete;
    AsyncDecoder& operator=(AsyncDecoder const&) = delete;

    Codec codec() const override;
    void decompress(unsigned char const* data, unsigned int size, unsigned long timestamp) override;
    // The caller's buffer is copied.
    bool takesBufferOwnership() const override { return false; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::decoder
