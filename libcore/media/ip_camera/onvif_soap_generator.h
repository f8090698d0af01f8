#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace core::media::ip_camera {

// Builds the three ONVIF SOAP requests of a device conversation (no security header: the scanner sends no login).
// Plain value class of the UI thread; no locks.
class ONVIFSoapGenerator
{
public:
    QByteArray generateGetCapabilitiesRequest();
    QByteArray generateGetProfilesRequest();
    QByteArray generateGetStreamURI(QString const& profileToken);

private:
    void generateSoapEnvelope();

    QDomDocument m_document;
    QDomElement m_header;
    QDomElement m_body;
    QDomElement m_envelope;
};

} // namespace core::media::ip_camera
