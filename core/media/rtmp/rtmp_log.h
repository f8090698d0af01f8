#pragma once

#include <QString>

namespace core::media::rtmp {

// librtmp's own messages go to the program log under "RTMP", information and more severe. The library prints
// connection details, which may carry a stream key or a publisher password: every string registered here is
// masked in its lines while it is registered. Any thread.
void installRtmpLog();

// Registrations are counted: a secret stays masked until it was removed as often as it was added. Empty strings
// are ignored.
void addRtmpLogSecret(QString const& secret);
void removeRtmpLogSecret(QString const& secret);

// The masking itself, for what else the broadcast logs about a server.
QString maskRtmpLogSecrets(QString text);

} // namespace core::media::rtmp
