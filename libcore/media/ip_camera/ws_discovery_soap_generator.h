#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>

namespace core::media::ip_camera {

// Builds the WS-Discovery Probe that asks every ONVIF device on the network to name its device service.
// Plain value class of the UI thread; no locks.
class WSDiscoverySoapGenerator
{
public:
    // A new Probe message, with a MessageID of its own on every call.
    QByteArray generateProbeRequest();

private:
    void generateSoapEnvelope();

    QDomDocument m_document;
    QDomElement m_header;
    QDomElement m_body;
    QDomElement m_envelope;
};

} // namespace core::media::ip_camera
