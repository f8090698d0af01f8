// The program's runtime with a note of what the output sends: the timecode of every picture and block, and how
// bright or loud it was. The runtime's receivers time their sound themselves, so what the output stamps on its
// sound can only be seen where it is sent. It can also hold picture sends at a gate, as a network thread slow to
// take the previous picture holds them in the real runtime. Loaded by the engine as its runtime (VEZMORA_NDI_RUNTIME
// names this library); it loads the real one from VZ_NDI_REAL_RUNTIME and passes every call on.

#include "platform/ndi/runtime_api.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct Sent
{
    bool video;
    std::int64_t timecode;
    float level;
};

std::mutex sentMutex;
std::vector<Sent> sent;
platform::ndi::Runtime table;
platform::ndi::Runtime const* real = nullptr;

void record(Sent const& entry)
{
    std::lock_guard<std::mutex> lock(sentMutex);
    sent.push_back(entry);
}

// The gate for picture sends: while closed, a send waits in front of it.
std::mutex gateMutex;
std::condition_variable gateChanged;
bool gateClosed = false;
int waitingAtGate = 0;

void passGate()
{
    std::unique_lock<std::mutex> lock(gateMutex);
    ++waitingAtGate;
    gateChanged.notify_all();
    gateChanged.wait(lock, [] { return !gateClosed; });
    --waitingAtGate;
}

void sendVideo(platform::ndi::Sender* sender, platform::ndi::VideoFrame const* frame)
{
    if (frame)
        passGate();
    if (frame && frame->data)
        record({true, frame->timecode, frame->data[0] / 255.0f});
    real->NDIlib_send_send_video_async_v2(sender, frame);
}

void sendAudio(platform::ndi::Sender* sender, platform::ndi::AudioFrameInterleaved32f const* frame)
{
    if (frame && frame->data) {
        float loudest = 0;
        for (int i = 0; i < frame->samples * frame->channels; ++i)
            loudest = std::max(loudest, std::fabs(frame->data[i]));
        record({false, frame->timecode, loudest});
    }
    real->NDIlib_util_send_send_audio_interleaved_32f(sender, frame);
}

} // namespace

extern "C" __attribute__((visibility("default"))) platform::ndi::Runtime const* vz_ndi_runtime(std::uint32_t version)
{
    static std::once_flag once;
    std::call_once(once, [version] {
        char const* const path = std::getenv("VZ_NDI_REAL_RUNTIME");
        void* const library = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
        using Entry = platform::ndi::Runtime const* (*)(std::uint32_t);
        auto const entry = library ? reinterpret_cast<Entry>(dlsym(library, "vz_ndi_runtime")) : nullptr;
        real = entry ? entry(version) : nullptr;
        if (real) {
            table = *real;
            table.NDIlib_send_send_video_async_v2 = &sendVideo;
            table.NDIlib_util_send_send_audio_interleaved_32f = &sendAudio;
        }
    });
    return real ? &table : nullptr;
}

// Copies up to `capacity` of the sends noted so far; how many there are in all.
extern "C" __attribute__((visibility("default"))) std::size_t vz_ndi_test_sent(bool* video, std::int64_t* timecodes,
                                                                               float* levels, std::size_t capacity)
{
    std::lock_guard<std::mutex> lock(sentMutex);
    for (std::size_t i = 0; i < std::min(capacity, sent.size()); ++i) {
        video[i] = sent[i].video;
        timecodes[i] = sent[i].timecode;
        levels[i] = sent[i].level;
    }
    return sent.size();
}

// Closes or opens the gate for picture sends; a flush (no frame) always passes.
extern "C" __attribute__((visibility("default"))) void vz_ndi_test_hold_video(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        gateClosed = hold;
    }
    gateChanged.notify_all();
}

// Waits up to timeoutMs for a picture send to wait at the gate; whether one does.
extern "C" __attribute__((visibility("default"))) bool vz_ndi_test_video_held(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(gateMutex);
    return gateChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return waitingAtGate > 0; });
}
