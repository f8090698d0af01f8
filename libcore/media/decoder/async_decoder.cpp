/*
 * Moves decoding off the caller's thread. Each buffer is copied into a bounded queue, from which
 * one worker thread feeds the wrapped decoder in order of arrival. When the queue is full the
 * oldest entry gives way, and an H.264 stream is then skipped up to a buffer from which decoding
 * can start again. The mutex guards the queue and the stopping and resynchronising flags, not the
 * decoder, which only the worker calls once it runs.
 */
#include "libcore/media/decoder/async_decoder.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/decoder/h264_nal_buffers.h"

#include <QTextStream>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace core::media::decoder {

namespace {

// The bytes come from malloc and nothing frees them automatically: whoever removes an entry must
// free it or pass it to a decoder that does.
struct Entry
{
    unsigned char* data = nullptr;
    unsigned int size = 0;
    unsigned long timestamp = 0;
};

} // namespace

struct AsyncDecoder::Impl
{
    std::unique_ptr<IDecoder> decoder;
    Codec codec = Codec::Unknown;
    bool takesOwnership = false;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::deque<Entry> queue;
    // Set when a buffer was dropped from an H.264 stream: what follows refers to pictures the decoder never saw.
    bool resynchronising = false;
    std::thread worker;

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            if (queue.empty()) {
                // A wake-up may be spurious, so the loop tests stopping and the queue again.
                wake.wait(lock);
                continue;
            }
            Entry entry = queue.front();
            queue.pop_front();
            if (resynchronising) {
                if (!startsDecodableRun(entry.data, entry.size)) {
                    std::free(entry.data);
                    continue;
                }
                resynchronising = false;
            }
            // Unlocked, so that decompress() need not wait for a decode; the entry has left the
            // queue and can no longer be dropped there.
            lock.unlock();
            decode(entry);
            lock.lock();
        }
    }

    void decode(Entry const& entry)
    {
        // An exception leaving the thread function would terminate the process, so a failure costs
        // one buffer only.
        try {
            decoder->decompress(entry.data, entry.size, entry.timestamp);
        } catch (std::exception const& failure) {
            VZ_LOG(P7::Error, vz::log::Channel::Media) << "Decoder failed: " << failure.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Media) << "Decoder failed";
        }
        if (!takesOwnership) {
            std::free(entry.data);
        }
    }
};

AsyncDecoder::AsyncDecoder(std::unique_ptr<IDecoder> decoder) : d(std::make_unique<Impl>())
{
    if (!decoder) {
        throw std::invalid_argument("AsyncDecoder needs a decoder");
    }
    // Read before the worker starts, so codec() never touches a decoder in use on another thread.
    d->codec = decoder->codec();
    d->takesOwnership = decoder->takesBufferOwnership();
    d->decoder = std::move(decoder);
    d->worker = std::thread([impl = d.get()] { impl->run(); });
}

AsyncDecoder::~AsyncDecoder()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    // The decoder may be in use until the join returns; entries still queued are then freed
    // without being decoded.
    d->worker.join();
    d->decoder.reset();
    for (Entry const& entry : d->queue) {
        std::free(entry.data);
    }
    d->queue.clear();
}

Codec AsyncDecoder::codec() const
{
    return d->codec;
}

void AsyncDecoder::decompress(unsigned char const* data, unsigned int size, unsigned long timestamp)
{
    // malloc, so that a decoder that takes the buffer over can free it. One byte at least, so that an empty
    // buffer is still a buffer the decoder can be handed.
    auto* const copy = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (!copy) {
        VZ_LOG(P7::Error, vz::log::Channel::Media) << "No memory for a buffer of " << size << " bytes to decode";
        return;
    }
    if (data && size) {
        std::memcpy(copy, data, size);
    }
    unsigned char* dropped = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->queue.size() >= std::size_t(maximalQueueLength)) {
            dropped = d->queue.front().data;
            d->queue.pop_front();
            if (d->codec == Codec::H264) {
                d->resynchronising = true;
            }
        }
        d->queue.push_back({copy, data ? size : 0, timestamp});
    }
    d->wake.notify_all();
    // Null unless the queue was full, which free accepts.
    std::free(dropped);
}

} // namespace core::media::decoder
