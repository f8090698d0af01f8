// A plug-in with the transport's entry points that only counts its calls, built once whole and once without each
// of the names the binding's tests leave out (VZ_STUB_WITHOUT_<name>). vz_stub_counts hands the test the counts.

#include "platform/p2p/pocket_stage_interface.h"

#include <atomic>

// Every entry point gives a fixed answer, and three atomic counters in one static object record
// factory starts, factory stops and channel deletions. C linkage keeps the names unmangled so that
// a loader can resolve them as written, and default visibility exports them even in a build that
// hides symbols.
#define VZ_STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Counts
{
    // The test reads these fields through its own StubCounts after a cast, so order and types must
    // match there.
    std::atomic<int> initialized{0};
    std::atomic<int> deinitialized{0};
    std::atomic<int> deleted{0};
};

Counts counts;

} // namespace

VZ_STUB_EXPORT Counts* vz_stub_counts()
{
    return &counts;
}

VZ_STUB_EXPORT void initializePocketStageFactory()
{
    ++counts.initialized;
}
VZ_STUB_EXPORT void deinitializePocketStageFactory()
{
    ++counts.deinitialized;
}
#ifndef VZ_STUB_WITHOUT_needICEServers
VZ_STUB_EXPORT bool needICEServers()
{
    return true;
}
#endif
VZ_STUB_EXPORT void setStunHost(char const*) {}
VZ_STUB_EXPORT void setTurnHost(char const*, char const*, char const*) {}
VZ_STUB_EXPORT int createChannel(PocketStageChannelContext*, PocketStageChannelMode, int)
{
    return 3;
}
// Writes id 7 into the context, while createChannel returns 3 and leaves the id alone.
VZ_STUB_EXPORT int createChannelWithConfig(PocketStageChannelContext* context, PocketStageChannelConfig*)
{
    context->id = 7;
    return 7;
}
#ifndef VZ_STUB_WITHOUT_deleteChannel
VZ_STUB_EXPORT void deleteChannel(PocketStageChannelContext*)
{
    ++counts.deleted;
}
#endif
VZ_STUB_EXPORT int setRemoteSDP(PocketStageChannelContext*, PocketStageSessionDescription)
{
    return 0;
}
VZ_STUB_EXPORT PocketStageSessionDescription getLocalSDP(PocketStageChannelContext*)
{
    // String literals live as long as the plug-in is loaded, so the caller may read both pointers
    // after the return.
    return {"offer", "v=0\r\n"};
}
VZ_STUB_EXPORT bool setRemoteICECandidate(PocketStageChannelContext*, PocketStageICECandidate*)
{
    return true;
}
VZ_STUB_EXPORT void getStats(PocketStageChannelContext*) {}
VZ_STUB_EXPORT void readAudio(PocketStageChannelContext*, unsigned) {}
VZ_STUB_EXPORT void sendVideo(PocketStageChannelContext*, PocketStageVideoFrame const*) {}
#ifndef VZ_STUB_WITHOUT_sendAudio
VZ_STUB_EXPORT void sendAudio(PocketStageChannelContext*, PocketStageAudioFrame const*) {}
#endif
