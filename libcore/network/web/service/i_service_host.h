#pragma once

#include <QSize>

namespace core::network::web::api {
class Client;
}

namespace core::network::web::notification {
class Client;
}

namespace core::network::web::service {

// What an ingest lookup needs of the program that runs it: the web API client its commands go through, the
// push-notification socket that tells when a sign-in in the browser is done, and the size of the frames the
// live stream will send. The engine root implements it; a lookup keeps the pointer only while it runs.
//
// UI thread only, like the lookups.
class IServiceHost
{
public:
    virtual ~IServiceHost() = default;

    // Null when there is none; a lookup then fails instead of sending.
    virtual core::network::web::api::Client* webClient() = 0;
    virtual core::network::web::notification::Client* notificationClient() = 0;
    // The output frame size of the video engine; invalid when there is no video engine.
    virtual QSize streamFrameSize() const = 0;
};

} // namespace core::network::web::service
