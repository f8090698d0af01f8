/*
 * Builds each request as a DOM tree and returns it as bytes. Every generate method first calls
 * generateSoapEnvelope, which replaces the member document with a fresh envelope, and then hangs
 * its own request element under m_body. The members only carry the tree between those two steps,
 * so nothing is kept for the next request, and one object cannot serve two threads at once.
 */
#include "libcore/media/ip_camera/onvif_soap_generator.h"

namespace core::media::ip_camera {

namespace {

QString const envelopeNamespace = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
QString const schemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");
QString const schemaInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
QString const deviceNamespace = QStringLiteral("http://www.onvif.org/ver10/device/wsdl");
QString const mediaNamespace = QStringLiteral("http://www.onvif.org/ver10/media/wsdl");

// A QDomElement is a handle on a shared node, so the caller can go on adding attributes and
// children to the returned element after it has been appended.
QDomElement appendElement(QDomDocument& document, QDomElement& parent, QString const& name)
{
    QDomElement element = document.createElement(name);
    parent.appendChild(element);
    return element;
}

QDomElement appendTextElement(QDomDocument& document, QDomElement& parent, QString const& name, QString const& text)
{
    QDomElement element = appendElement(document, parent, name);
    // As a text node the value is escaped on output: a token a&b is written as a&amp;b and cannot
    // break the markup.
    element.appendChild(document.createTextNode(text));
    return element;
}

} // namespace

void ONVIFSoapGenerator::generateSoapEnvelope()
{
    // Without a new document, the previous request would still be in the tree.
    m_document = QDomDocument();
    m_envelope = m_document.createElement(QStringLiteral("s:Envelope"));
    m_envelope.setAttribute(QStringLiteral("xmlns:s"), envelopeNamespace);
    m_document.appendChild(m_envelope);
    m_header = appendElement(m_document, m_envelope, QStringLiteral("s:Header"));
    m_body = appendElement(m_document, m_envelope, QStringLiteral("s:Body"));
    m_body.setAttribute(QStringLiteral("xmlns:xsd"), schemaNamespace);
    m_body.setAttribute(QStringLiteral("xmlns:xsi"), schemaInstanceNamespace);
}

QByteArray ONVIFSoapGenerator::generateGetCapabilitiesRequest()
{
    generateSoapEnvelope();
    // The namespace is declared as the default one on the request element, so its children need no
    // prefix.
    appendElement(m_document, m_body, QStringLiteral("GetCapabilities"))
        .setAttribute(QStringLiteral("xmlns"), deviceNamespace);
    return m_document.toByteArray(1);
}

QByteArray ONVIFSoapGenerator::generateGetProfilesRequest()
{
    generateSoapEnvelope();
    appendElement(m_document, m_body, QStringLiteral("GetProfiles"))
        .setAttribute(QStringLiteral("xmlns"), mediaNamespace);
    // Some devices only take this request on one line.
    return m_document.toByteArray(1).replace('\n', QByteArray());
}

QByteArray ONVIFSoapGenerator::generateGetStreamURI(QString const& profileToken)
{
    generateSoapEnvelope();
    QDomElement request = appendElement(m_document, m_body, QStringLiteral("GetStreamUri"));
    request.setAttribute(QStringLiteral("xmlns"), mediaNamespace);
    QDomElement setup = appendElement(m_document, request, QStringLiteral("StreamSetup"));
    appendTextElement(m_document, setup, QStringLiteral("Stream"), QStringLiteral("RTP-Unicast"));
    QDomElement transport = appendElement(m_document, setup, QStringLiteral("Transport"));
    appendTextElement(m_document, transport, QStringLiteral("Protocol"), QStringLiteral("RTSP"));
    // The ONVIF schema defines the content of GetStreamUri as a sequence, with StreamSetup before
    // ProfileToken, so the order of these calls matters.
    appendTextElement(m_document, request, QStringLiteral("ProfileToken"), profileToken);
    return m_document.toByteArray(1);
}

} // namespace core::media::ip_camera
