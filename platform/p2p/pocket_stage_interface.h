#pragma once

// The interface of the peer-to-peer transport plug-in (libvezmora-p2p.so): the records its callers pass, the
// callback class it calls back through, and the fifteen C entry points it exports, looked up by name at run time.
// The plug-in and the engine are built by the same compiler, so the handler's virtual table crosses the boundary.
//
// Texts are NUL-terminated UTF-8 and belong to the caller for the duration of the call. The texts of the
// description that getLocalSDP returns belong to the plug-in: they stay valid until the next getLocalSDP or
// deleteChannel of that channel.

#include <cstdint>

class PocketStageChannelHandler;

struct PocketStageChannelContext
{
    // The channel's number in the plug-in: the owner sets -1, createChannelWithConfig sets the channel's own.
    int32_t id;
    PocketStageChannelHandler* handler;
};

enum PocketStageChannelMode : uint32_t
{
    PocketStageChannelModePhoneLink = 1,
    PocketStageChannelModeCallOutgoing = 5,
    PocketStageChannelModeCallIncoming = 6,
};

struct PocketStageChannelConfig
{
    // A PocketStageChannelMode: the phone link and an outgoing call offer, an incoming call answers.
    uint32_t mode;
    int32_t protocolVersion;
    uint8_t sendsVideo;
    uint8_t reserved;
    uint8_t answersReady;
    uint8_t gpuUpload;
};

struct PocketStageSessionDescription
{
    char const* type;
    char const* sdp;
};

struct PocketStageICECandidate
{
    char const* mid;
    int32_t mLineIndex;
    char const* candidate;
};

enum PocketStageVideoFormat : int32_t
{
    // 32-bit BGRA, rows packed; every sent frame.
    PocketStageVideoFormatBGRA = 0,
    // The Y, U and V planes one after the other.
    PocketStageVideoFormatI420 = 1,
};

struct PocketStageVideoFrame
{
    uint8_t* pixels;
    int32_t byteCount;
    int32_t width;
    int32_t height;
    int32_t format;
    int64_t timestampNs;
};

struct PocketStageAudioFrame
{
    int16_t* samples;
    uint32_t samplesPerChannel;
    uint32_t channels;
    uint32_t sampleRate;
    uint32_t reserved;
};

// The ICE states and the errors the plug-in reports.
enum PocketStageICEState : uint32_t
{
    PocketStageICEStateLocalDescriptionReady = 1,
    PocketStageICEStateConnected = 2,
};

enum PocketStageError : uint32_t
{
    // The plug-in could not build or run its pipeline.
    PocketStageErrorSystem = 1,
    // The remote description could not be read or applied.
    PocketStageErrorRemoteDescription = 2,
    // No local description could be made.
    PocketStageErrorLocalDescription = 3,
    // The remote media cannot be decoded.
    PocketStageErrorMediaFormat = 4,
    // ICE or DTLS failed, or the connection was lost.
    PocketStageErrorNetwork = 5,
};

// Called on the plug-in's threads; after deleteChannel returns, no callback of that channel runs any more.
class PocketStageChannelHandler
{
public:
    virtual ~PocketStageChannelHandler() = default;
    virtual void onICEStateChanged(uint32_t state) = 0;
    virtual void onError(uint32_t error) = 0;
    virtual void onVideoFrame(PocketStageVideoFrame const* frame) = 0;
    virtual void onAudioFrame(PocketStageAudioFrame const* frame) = 0;
    virtual void onDataChannelOpened() {}
    virtual void onStatsReport(char const* /*report*/) {}
    virtual void onICECandidate(PocketStageICECandidate const* candidate) = 0;
    // Asked, on the decoding thread, for a place to decode the next received picture into: width x height 32-bit
    // BGRA, rows packed, that stays the handler's. That picture then comes to onVideoFrame, on the same thread and
    // before the next is asked for, with these pixels, so that the handler keeps it without a copy; one that
    // cannot be converted does not come. Null: the plug-in decodes into a buffer of its own.
    virtual uint8_t* videoFrameBuffer(int32_t /*width*/, int32_t /*height*/) { return nullptr; }
};

// The entry points, in the order the loader resolves them.
extern "C" {
using PocketStageInitializeFactoryFunc = void (*)();
using PocketStageDeinitializeFactoryFunc = void (*)();
using PocketStageNeedICEServersFunc = bool (*)();
using PocketStageSetStunHostFunc = void (*)(char const* host);
using PocketStageSetTurnHostFunc = void (*)(char const* host, char const* user, char const* password);
using PocketStageCreateChannelFunc = int (*)(PocketStageChannelContext*, PocketStageChannelMode, int);
using PocketStageCreateChannelWithConfigFunc = int (*)(PocketStageChannelContext*, PocketStageChannelConfig*);
using PocketStageDeleteChannelFunc = void (*)(PocketStageChannelContext*);
using PocketStageSetRemoteSDPFunc = int (*)(PocketStageChannelContext*, PocketStageSessionDescription);
using PocketStageGetLocalSDPFunc = PocketStageSessionDescription (*)(PocketStageChannelContext*);
using PocketStageSetRemoteICECandidateFunc = bool (*)(PocketStageChannelContext*, PocketStageICECandidate*);
using PocketStageGetStatsFunc = void (*)(PocketStageChannelContext*);
using PocketStageReadAudioFunc = void (*)(PocketStageChannelContext*, unsigned samples);
using PocketStageSendVideoFunc = void (*)(PocketStageChannelContext*, PocketStageVideoFrame const*);
using PocketStageSendAudioFunc = void (*)(PocketStageChannelContext*, PocketStageAudioFrame const*);
}

namespace platform::p2p {

// The plug-in's file name, and its entry points' names in the order they are resolved.
constexpr char const* PluginFileName = "libvezmora-p2p.so";
constexpr char const* const EntryPointNames[] = {
    "initializePocketStageFactory",
    "deinitializePocketStageFactory",
    "needICEServers",
    "setStunHost",
    "setTurnHost",
    "createChannel",
    "createChannelWithConfig",
    "deleteChannel",
    "setRemoteSDP",
    "getLocalSDP",
    "setRemoteICECandidate",
    "getStats",
    "readAudio",
    "sendVideo",
    "sendAudio",
};
constexpr int EntryPointCount = int(sizeof EntryPointNames / sizeof EntryPointNames[0]);

} // namespace platform::p2p
