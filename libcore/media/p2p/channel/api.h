#pragma once

// The peer-to-peer transport plug-in, loaded at run time: one method per entry point, each of which does nothing
// harmful (and returns its default) when the plug-in or the entry point is missing. Only the transport functions
// (transport.h) make one; everything else calls them.

#include "libcore/media/p2p/channel/pocket_stage.h"

#include <QString>

#include <memory>

namespace core::media::p2p::channel {

class API
{
public:
    // Loads the plug-in from the program's library folder (pluginPath()).
    API();
    // Loads the plug-in file at this full path.
    explicit API(QString const& path);
    ~API();

    API(API const&) = delete;
    API& operator=(API const&) = delete;

    // The plug-in file of the program's library folder: next to the program, in the lib folder beside the
    // program's folder (bin/../lib of an installation, main/../lib of the build tree), or in the build tree's
    // library folder, the first that holds it; the first of them when none does. Never a name the loader would
    // search for, nor the working folder.
    static QString pluginPath();

    // Whether all fifteen entry points resolved.
    bool isLoaded() const;

    void initializeFactory();
    void deinitializeFactory();
    bool needICEServers();
    void setStunHost(QString const& host);
    void setTurnHost(QString const& host, QString const& user, QString const& password);
    int createChannel(PocketStageChannelContext* context, PocketStageChannelMode mode, int value);
    int createChannelWithConfig(PocketStageChannelContext* context, PocketStageChannelConfig* config);
    void deleteChannel(PocketStageChannelContext* context);
    int setRemoteSDP(PocketStageChannelContext* context, PocketStageSessionDescription description);
    PocketStageSessionDescription getLocalSDP(PocketStageChannelContext* context);
    bool setRemoteICECandidate(PocketStageChannelContext* context, PocketStageICECandidate* candidate);
    void getStats(PocketStageChannelContext* context);
    void readAudio(PocketStageChannelContext* context, unsigned samples);
    void sendVideo(PocketStageChannelContext* context, PocketStageVideoFrame const* frame);
    void sendAudio(PocketStageChannelContext* context, PocketStageAudioFrame const* frame);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::p2p::channel
