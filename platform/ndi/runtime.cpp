// The runtime table of our own NDI runtime, and the one symbol the library exports.

#include "platform/ndi/runtime_api.h"
#include "platform/ndi/runtime_objects.h"

#include <new>

namespace platform::ndi {

namespace {

bool initialize()
{
    // The network threads write with MSG_NOSIGNAL; nothing process-wide is needed.
    return true;
}

void destroy() {}

// Returns null both when memory runs out and when the object could not set itself up, so the
// caller has one failure to test for.
Finder* findCreate(FindSettings const* settings)
{
    auto* finder = new (std::nothrow) Finder(settings);
    if (finder != nullptr && !finder->ok()) {
        delete finder;
        return nullptr;
    }
    return finder;
}

// A null finder reports zero sources, so a caller looping up to count does nothing.
Source const* findSources(Finder* finder, std::uint32_t* count)
{
    if (finder == nullptr) {
        if (count != nullptr) {
            *count = 0;
        }
        return nullptr;
    }
    return finder->current(count);
}

// The destructor joins the finder's thread, so this returns once that thread has ended. Source
// pointers handed out earlier end with the finder.
void findDestroy(Finder* finder)
{
    delete finder;
}

Receiver* recvCreate(RecvSettings const* settings)
{
    auto* receiver = new (std::nothrow) Receiver(settings);
    if (receiver != nullptr && !receiver->ok()) {
        delete receiver;
        return nullptr;
    }
    return receiver;
}

int recvConnections(Receiver* receiver)
{
    return receiver != nullptr ? receiver->connections() : 0;
}

bool recvCaptureMetadata(Receiver* receiver, MetadataFrame* frame, std::uint32_t timeoutMs)
{
    return receiver != nullptr && receiver->captureMetadata(frame, timeoutMs);
}

// Releases the buffer that captureMetadata allocated with new[]. The receiver plays no part, and
// the pointer is cleared so that a second call deletes null, which does nothing.
void recvFreeMetadata(Receiver*, MetadataFrame* frame)
{
    if (frame != nullptr) {
        delete[] frame->data;
        frame->data = nullptr;
    }
}

void recvDestroy(Receiver* receiver)
{
    delete receiver;
}

// The sync fetches from this receiver on each capture, so destroy the sync before the receiver.
FrameSync* framesyncCreate(Receiver* receiver)
{
    return receiver != nullptr ? new (std::nothrow) FrameSync(receiver) : nullptr;
}

// The requested format is ignored: the picture comes as the sender sent it. A null sync clears the
// frame, which the caller sees as null data.
void framesyncCaptureVideo(FrameSync* sync, VideoFrame* frame, FrameFormat)
{
    if (sync != nullptr) {
        sync->captureVideo(frame);
    } else if (frame != nullptr) {
        *frame = VideoFrame{};
    }
}

void framesyncFreeVideo(FrameSync* sync, VideoFrame* frame)
{
    if (sync != nullptr) {
        sync->freeVideo(frame);
    }
}

void framesyncCaptureAudio(FrameSync* sync, AudioFrame* frame, int sampleRate, int channels, int samples)
{
    if (sync != nullptr) {
        sync->captureAudio(frame, sampleRate, channels, samples);
    } else if (frame != nullptr) {
        *frame = AudioFrame{};
    }
}

void framesyncFreeAudio(FrameSync* sync, AudioFrame* frame)
{
    if (sync != nullptr) {
        sync->freeAudio(frame);
    }
}

// Drops the buffers still lent out, so frames captured from this sync must not be read afterwards.
void framesyncDestroy(FrameSync* sync)
{
    delete sync;
}

Sender* sendCreate(SendSettings const* settings)
{
    auto* sender = new (std::nothrow) Sender(settings);
    if (sender != nullptr && !sender->ok()) {
        delete sender;
        return nullptr;
    }
    return sender;
}

void sendAddConnectionMetadata(Sender* sender, MetadataFrame const* metadata)
{
    if (sender != nullptr) {
        sender->addConnectionMetadata(metadata);
    }
}

int sendConnections(Sender* sender, std::uint32_t timeoutMs)
{
    return sender != nullptr ? sender->connections(timeoutMs) : 0;
}

void sendVideoAsync(Sender* sender, VideoFrame const* frame)
{
    if (sender != nullptr) {
        sender->sendVideoAsync(frame);
    }
}

void sendAudio(Sender* sender, AudioFrameInterleaved32f const* frame)
{
    if (sender != nullptr) {
        sender->sendAudio(frame);
    }
}

void sendDestroy(Sender* sender)
{
    delete sender;
}

// The entries are positional and must follow the member order of Runtime. An entry left out at the
// end would become a null pointer that a caller then jumps through.
Runtime const table = {
    RuntimeVersion,
    &initialize,
    &destroy,
    &findCreate,
    &findSources,
    &findDestroy,
    &recvCreate,
    &recvConnections,
    &recvCaptureMetadata,
    &recvFreeMetadata,
    &recvDestroy,
    &framesyncCreate,
    &framesyncCaptureVideo,
    &framesyncFreeVideo,
    &framesyncCaptureAudio,
    &framesyncFreeAudio,
    &framesyncDestroy,
    &audioToInterleaved16s,
    &sendCreate,
    &sendAddConnectionMetadata,
    &sendConnections,
    &sendVideoAsync,
    &sendAudio,
    &sendDestroy,
};

} // namespace

} // namespace platform::ndi

// Only an exact version match gets the table: with RuntimeVersion 1, asking for 2 returns null. C
// linkage keeps the name unmangled for lookup at load time, and the visibility attribute exports
// it even from a library built with hidden symbols.
extern "C" __attribute__((visibility("default"))) platform::ndi::Runtime const* vz_ndi_runtime(std::uint32_t version)
{
    return version == platform::ndi::RuntimeVersion ? &platform::ndi::table : nullptr;
}
