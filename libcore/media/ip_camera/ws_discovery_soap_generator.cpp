#include "libcore/media/ip_camera/ws_discovery_soap_generator.h"

#include <QUuid>

namespace core::media::ip_camera {

namespace {

QString const addressingNamespace = QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing");
QString const probeEnvelopeNamespace = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
QString const discoveryNamespace = QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery");
QString const probeAction = QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe");
QString const anonymousAddress = QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous");
QString const discoveryUrn = QStringLiteral("urn:schemas-xmlsoap-org:ws:2005:04:discovery");
QString const onvifNetworkNamespace = QStringLiteral("http://www.onvif.org/ver10/network/wsdl");

QDomElement appendProbeTextElement(QDomDocument& document, QDomElement& parent, QString const& name,
                                   QString const& text)
{
    QDomElement element = document.createElement(name);
    element.appendChild(document.createTextNode(text));
    parent.appendChild(element);
    return element;
}

} // namespace

void WSDiscoverySoapGenerator::generateSoapEnvelope()
{
    m_document = QDomDocument();
    m_document.appendChild(m_document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    m_envelope = m_document.createElement(QStringLiteral("s:Envelope"));
    m_envelope.setAttribute(QStringLiteral("xmlns:a"), addressingNamespace);
    m_envelope.setAttribute(QStringLiteral("xmlns:s"), probeEnvelopeNamespace);
    m_document.appendChild(m_envelope);
    m_header = m_document.createElement(QStringLiteral("s:Header"));
    m_envelope.appendChild(m_header);
    m_body = m_document.createElement(QStringLiteral("s:Body"));
    m_envelope.appendChild(m_body);
}

QByteArray WSDiscoverySoapGenerator::generateProbeRequest()
{
    generateSoapEnvelope();

    QDomElement action = appendProbeTextElement(m_document, m_header, QStringLiteral("a:Action"), probeAction);
    action.setAttribute(QStringLiteral("s:mustUnderstand"), QStringLiteral("1"));
    QDomElement replyTo = m_document.createElement(QStringLiteral("a:ReplyTo"));
    appendProbeTextElement(m_document, replyTo, QStringLiteral("a:Address"), anonymousAddress);
    m_header.appendChild(replyTo);
    QDomElement to = appendProbeTextElement(m_document, m_header, QStringLiteral("a:To"), discoveryUrn);
    to.setAttribute(QStringLiteral("s:mustUnderstand"), QStringLiteral("1"));
    appendProbeTextElement(m_document, m_header, QStringLiteral("a:MessageID"),
                           QStringLiteral("uuid:%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));

    QDomElement probe = m_document.createElement(QStringLiteral("Probe"));
    probe.setAttribute(QStringLiteral("xmlns"), discoveryNamespace);
    QDomElement types =
        appendProbeTextElement(m_document, probe, QStringLiteral("d:Types"), QStringLiteral("dp0:Device"));
    types.setAttribute(QStringLiteral("xmlns:dp0"), onvifNetworkNamespace);
    types.setAttribute(QStringLiteral("xmlns:d"), discoveryNamespace);
    m_body.appendChild(probe);

    return m_document.toByteArray(1);
}

} // namespace core::media::ip_camera
