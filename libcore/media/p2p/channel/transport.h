#pragma once

// The engine's way to the peer-to-peer transport plug-in: free functions over one process-wide API, made by the
// first call that needs the plug-in (which then initialises its factory) and taken down by deinitialize(). The
// transport keeps no list of channels: each owner keeps its channel's context and passes it on every call.
// Any thread may make the first call; making and taking down the API are serialised.

#include "libcore/media/p2p/channel/pocket_stage.h"

#include <QString>

namespace core::media::p2p::channel::transport {

// Nothing: the plug-in is loaded by the first call that needs it.
void initialize();
// Shuts the plug-in's factory down and unloads it, when it was loaded; the next call loads it again.
void deinitialize();

bool needICEServers();
void setStunHost(QString const& host);
void setTurnHost(QString const& host, QString const& user, QString const& password);
// Whether the plug-in made the channel.
bool addChannel(PocketStageChannelContext* context, PocketStageChannelMode mode, int value);
bool addChannel(PocketStageChannelContext* context, PocketStageChannelConfig* config);
// True in every case.
bool removeChannel(PocketStageChannelContext* context);
// 0 on success.
int setRemoteSDP(PocketStageChannelContext* context, PocketStageSessionDescription description);
PocketStageSessionDescription getLocalSDP(PocketStageChannelContext* context);
bool setRemoteICECandidate(PocketStageChannelContext* context, PocketStageICECandidate* candidate);
void getStats(PocketStageChannelContext* context);
void readAudio(PocketStageChannelContext* context, unsigned samples);
void sendVideo(PocketStageChannelContext* context, PocketStageVideoFrame const* frame);
void sendAudio(PocketStageChannelContext* context, PocketStageAudioFrame const* frame);

// The full path of the plug-in file the next load takes; empty (the default) for API::pluginPath(). For
// programs whose plug-in lives elsewhere, the test programs among them. Takes effect at the next load.
void setPluginPath(QString const& path);

} // namespace core::media::p2p::channel::transport
