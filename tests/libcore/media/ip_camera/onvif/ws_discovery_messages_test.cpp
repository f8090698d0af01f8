#include "libcore/media/ip_camera/onvif_soap_generator.h"
#include "libcore/media/ip_camera/ws_discovery_soap_generator.h"
#include "libcore/media/ip_camera/ws_discovery_soap_parser.h"

#include "tests/support/test_main.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(core_application);

using core::media::ip_camera::ONVIFSoapGenerator;
using core::media::ip_camera::WSDiscoverySoapGenerator;
using core::media::ip_camera::WSDiscoverySoapParser;

namespace ws_discovery_messages_test {

QStringList childTags(QDomElement const& parent)
{
    QStringList tags;
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        tags.append(child.tagName());
    return tags;
}

QString const probeMatchTemplate = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""
    " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
    " xmlns:wsdd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\">"
    "<SOAP-ENV:Header><wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>"
    "</SOAP-ENV:Header><SOAP-ENV:Body><wsdd:ProbeMatches><wsdd:ProbeMatch><wsdd:Types>dn:NetworkVideoTransmitter"
    "</wsdd:Types><wsdd:XAddrs>%1</wsdd:XAddrs></wsdd:ProbeMatch></wsdd:ProbeMatches></SOAP-ENV:Body>"
    "</SOAP-ENV:Envelope>");

QString probeMatch(QString const& xaddrs)
{
    return probeMatchTemplate.arg(xaddrs);
}

// The links the parser reports for one datagram from the sender.
QStringList linksOf(QByteArray const& payload, QString const& sender = QStringLiteral("127.0.0.1"))
{
    WSDiscoverySoapParser parser;
    QSignalSpy spy(&parser, &WSDiscoverySoapParser::serviceLinkReceived);
    QNetworkDatagram datagram(payload);
    datagram.setSender(QHostAddress(sender), 3702);
    parser.onDatagramReceived(datagram);
    QStringList links;
    for (auto const& arguments : spy)
        links.append(arguments.at(0).toString());
    return links;
}

QByteArray billionLaughs(QString const& inner)
{
    QString doctype = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n");
    for (int i = 1; i <= 9; ++i) {
        QString const previous = i == 1 ? QStringLiteral("&lol;") : QStringLiteral("&lol%1;").arg(i - 1);
        doctype += QStringLiteral("<!ENTITY lol%1 \"%2\">\n").arg(i).arg(previous.repeated(10));
    }
    doctype += QStringLiteral("]>\n");
    QString match = probeMatch(inner);
    match.remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")));
    return (doctype + match).toUtf8();
}

TEST(WSDiscoveryProbe, MessageHasTheProbeShapeWithAFreshIdEachTime)
{
    WSDiscoverySoapGenerator generator;
    QByteArray const first = generator.generateProbeRequest();
    QByteArray const second = generator.generateProbeRequest();
    EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << first.constData();

    QStringList ids;
    for (QByteArray const& probe : {first, second}) {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(probe, false)) << probe.constData();
        QDomElement const envelope = document.documentElement();
        EXPECT_EQ(envelope.tagName(), "s:Envelope");
        EXPECT_EQ(envelope.attribute("xmlns:s"), "http://www.w3.org/2003/05/soap-envelope");
        EXPECT_EQ(envelope.attribute("xmlns:a"), "http://schemas.xmlsoap.org/ws/2004/08/addressing");
        EXPECT_EQ(childTags(envelope), QStringList({"s:Header", "s:Body"}));

        QDomElement const header = envelope.firstChildElement("s:Header");
        EXPECT_EQ(childTags(header), QStringList({"a:Action", "a:ReplyTo", "a:To", "a:MessageID"}));
        QDomElement const action = header.firstChildElement("a:Action");
        EXPECT_EQ(action.text(), "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe");
        EXPECT_EQ(action.attribute("s:mustUnderstand"), "1");
        EXPECT_EQ(header.firstChildElement("a:ReplyTo").firstChildElement("a:Address").text(),
                  "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous");
        QDomElement const to = header.firstChildElement("a:To");
        EXPECT_EQ(to.text(), "urn:schemas-xmlsoap-org:ws:2005:04:discovery");
        EXPECT_EQ(to.attribute("s:mustUnderstand"), "1");
        QString const id = header.firstChildElement("a:MessageID").text();
        EXPECT_TRUE(QRegularExpression("^uuid:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                        .match(id)
                        .hasMatch())
            << id.toStdString();
        ids.append(id);

        QDomElement const probeElement = envelope.firstChildElement("s:Body").firstChildElement("Probe");
        EXPECT_EQ(probeElement.attribute("xmlns"), "http://schemas.xmlsoap.org/ws/2005/04/discovery");
        QDomElement const types = probeElement.firstChildElement("d:Types");
        EXPECT_EQ(types.text(), "dp0:Device");
        EXPECT_EQ(types.attribute("xmlns:dp0"), "http://www.onvif.org/ver10/network/wsdl");
        EXPECT_EQ(types.attribute("xmlns:d"), "http://schemas.xmlsoap.org/ws/2005/04/discovery");
    }
    EXPECT_NE(ids.at(0), ids.at(1));
}

TEST(ONVIFSoapRequests, EnvelopesCarryTheOperationAndOnlyProfilesIsOnOneLine)
{
    ONVIFSoapGenerator generator;
    QByteArray const capabilities = generator.generateGetCapabilitiesRequest();
    QByteArray const profiles = generator.generateGetProfilesRequest();
    QByteArray const streamUri = generator.generateGetStreamURI("profile_2");
    QByteArray const untokened = generator.generateGetStreamURI(QString());

    EXPECT_FALSE(profiles.contains('\n')) << profiles.constData();
    EXPECT_GT(capabilities.count('\n'), 2);
    EXPECT_GT(streamUri.count('\n'), 2);

    struct Case
    {
        QByteArray document;
        QString operation;
        QString operationNamespace;
    };
    for (Case const& c : {Case{capabilities, "GetCapabilities", "http://www.onvif.org/ver10/device/wsdl"},
                          Case{profiles, "GetProfiles", "http://www.onvif.org/ver10/media/wsdl"},
                          Case{streamUri, "GetStreamUri", "http://www.onvif.org/ver10/media/wsdl"}}) {
        SCOPED_TRACE(c.operation.toStdString());
        EXPECT_FALSE(c.document.startsWith("<?xml"));
        QDomDocument document;
        ASSERT_TRUE(document.setContent(c.document, false)) << c.document.constData();
        QDomElement const envelope = document.documentElement();
        EXPECT_EQ(envelope.tagName(), "s:Envelope");
        EXPECT_EQ(envelope.attribute("xmlns:s"), "http://www.w3.org/2003/05/soap-envelope");
        EXPECT_EQ(childTags(envelope), QStringList({"s:Header", "s:Body"}));
        EXPECT_TRUE(envelope.firstChildElement("s:Header").firstChild().isNull()) << "no security header";
        QDomElement const body = envelope.firstChildElement("s:Body");
        EXPECT_EQ(body.attribute("xmlns:xsd"), "http://www.w3.org/2001/XMLSchema");
        EXPECT_EQ(body.attribute("xmlns:xsi"), "http://www.w3.org/2001/XMLSchema-instance");
        EXPECT_EQ(childTags(body), QStringList({c.operation}));
        EXPECT_EQ(body.firstChildElement().attribute("xmlns"), c.operationNamespace);
    }

    QDomDocument document;
    ASSERT_TRUE(document.setContent(streamUri, false));
    QDomElement const request = document.documentElement().firstChildElement("s:Body").firstChildElement();
    EXPECT_EQ(childTags(request), QStringList({"StreamSetup", "ProfileToken"}));
    QDomElement const setup = request.firstChildElement("StreamSetup");
    EXPECT_EQ(setup.firstChildElement("Stream").text(), "RTP-Unicast");
    EXPECT_EQ(setup.firstChildElement("Transport").firstChildElement("Protocol").text(), "RTSP");
    EXPECT_EQ(request.firstChildElement("ProfileToken").text(), "profile_2");

    ASSERT_TRUE(document.setContent(untokened, false));
    QDomElement const token =
        document.documentElement().firstChildElement("s:Body").firstChildElement().firstChildElement("ProfileToken");
    EXPECT_FALSE(token.isNull());
    EXPECT_EQ(token.text(), "");
}

struct AnswerCase
{
    char const* name;
    QByteArray payload;
    QString sender;
    QStringList links;
};

class WSDiscoveryAnswers : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(WSDiscoveryAnswers, ReportOnlyLinksToTheAnsweringHostOverHttp)
{
    AnswerCase const& c = GetParam();
    EXPECT_EQ(linksOf(c.payload, c.sender), c.links);
}

QString const device = QStringLiteral("http://127.0.0.1:8080/onvif/device_service");

INSTANTIATE_TEST_SUITE_P(
    Cases, WSDiscoveryAnswers,
    ::testing::Values(
        AnswerCase{"plain", probeMatch(device).toUtf8(), "127.0.0.1", {device}},
        AnswerCase{"other_prefixes_and_case",
                   QByteArrayLiteral("<s:ENVELOPE xmlns:s=\"x\" xmlns:d=\"y\"><s:body><d:probematches><d:PROBEMATCH>"
                                     "<d:xaddrs>http://127.0.0.1/onvif/device_service</d:xaddrs></d:PROBEMATCH>"
                                     "</d:probematches></s:body></s:ENVELOPE>"),
                   "127.0.0.1",
                   {"http://127.0.0.1/onvif/device_service"}},
        AnswerCase{"no_prefixes",
                   QByteArrayLiteral("<Envelope><Header/><Body><ProbeMatches><ProbeMatch><XAddrs>"
                                     "http://127.0.0.1/d</XAddrs></ProbeMatch></ProbeMatches></Body></Envelope>"),
                   "127.0.0.1",
                   {"http://127.0.0.1/d"}},
        // A name of three pieces is matched on its middle one; the first whose middle piece does not match is
        // skipped.
        AnswerCase{"two_colons",
                   QByteArrayLiteral("<e><x:Body:y><a:ProbeMatches><a:ProbeMatch><a:Other>http://127.0.0.1/o"
                                     "</a:Other><a:XAddrs:b>http://127.0.0.1/two</a:XAddrs:b></a:ProbeMatch>"
                                     "</a:ProbeMatches></x:Body:y></e>"),
                   "127.0.0.1",
                   {"http://127.0.0.1/two"}},
        AnswerCase{"first_probe_match_only",
                   QByteArrayLiteral("<e><b:Body><m:ProbeMatches><m:ProbeMatch><m:XAddrs>http://127.0.0.1/first"
                                     "</m:XAddrs></m:ProbeMatch><m:ProbeMatch><m:XAddrs>http://127.0.0.1/second"
                                     "</m:XAddrs></m:ProbeMatch></m:ProbeMatches></b:Body></e>"),
                   "127.0.0.1",
                   {"http://127.0.0.1/first"}},
        AnswerCase{"several_addresses_first_followable_one",
                   probeMatch("https://127.0.0.1/s http://[fe80::1]/v6 http://10.1.2.3/other "
                              "http://127.0.0.1:81/onvif/device_service http://127.0.0.1:82/later")
                       .toUtf8(),
                   "127.0.0.1",
                   {"http://127.0.0.1:81/onvif/device_service"}},
        AnswerCase{"user_info_dropped",
                   probeMatch("http://admin:secret@127.0.0.1/d").toUtf8(),
                   "127.0.0.1",
                   {"http://127.0.0.1/d"}},
        AnswerCase{"sender_is_another_host", probeMatch(device).toUtf8(), "127.0.0.2", {}},
        AnswerCase{
            "names_another_host", probeMatch("http://192.168.1.20/onvif/device_service").toUtf8(), "127.0.0.1", {}},
        AnswerCase{
            "host_name_not_an_address", probeMatch("http://localhost/onvif/device_service").toUtf8(), "127.0.0.1", {}},
        AnswerCase{"https", probeMatch("https://127.0.0.1/onvif/device_service").toUtf8(), "127.0.0.1", {}},
        AnswerCase{"ftp", probeMatch("ftp://127.0.0.1/onvif/device_service").toUtf8(), "127.0.0.1", {}},
        AnswerCase{"file", probeMatch("file:///etc/passwd").toUtf8(), "127.0.0.1", {}},
        AnswerCase{
            "doctype_with_entity",
            ("<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY link \"" + device + "\">]>" + probeMatch("&link;").mid(38))
                .toUtf8(),
            "127.0.0.1",
            {}},
        AnswerCase{"billion_laughs", billionLaughs(device + "&lol9;"), "127.0.0.1", {}},
        AnswerCase{"entity_without_doctype_word", ("<!ENTITY x \"y\">" + probeMatch(device)).toUtf8(), "127.0.0.1", {}},
        AnswerCase{"not_xml", QByteArrayLiteral("HTTP/1.1 200 OK\r\n\r\n<e><Body>"), "127.0.0.1", {}},
        AnswerCase{"no_xaddrs",
                   QByteArrayLiteral("<e><Body><ProbeMatches><ProbeMatch><Types>x</Types></ProbeMatch>"
                                     "</ProbeMatches></Body></e>"),
                   "127.0.0.1",
                   {}},
        AnswerCase{"empty", QByteArray(), "127.0.0.1", {}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(WSDiscoveryAnswerBuffers, OversizedDatagramIsDroppedAndTheSenderStillHeard)
{
    WSDiscoverySoapParser parser;
    QSignalSpy spy(&parser, &WSDiscoverySoapParser::serviceLinkReceived);
    QByteArray padded = probeMatch(device).toUtf8();
    padded.append(QByteArray(WSDiscoverySoapParser::maximumBufferSize, ' '));
    QNetworkDatagram big(padded);
    big.setSender(QHostAddress("127.0.0.1"), 3702);
    parser.onDatagramReceived(big);
    EXPECT_EQ(spy.count(), 0) << "a buffer of 16 MiB or more is not parsed";

    QNetworkDatagram normal(probeMatch(device).toUtf8());
    normal.setSender(QHostAddress("127.0.0.1"), 3702);
    parser.onDatagramReceived(normal);
    parser.onDatagramReceived(normal);
    ASSERT_EQ(spy.count(), 2) << "each datagram is parsed by itself; the dropped one left nothing behind";
    EXPECT_EQ(spy.at(0).at(0).toString(), device);
}

TEST(WSDiscoveryAnswerBuffers, BytesWithoutASenderAreNeverFollowed)
{
    WSDiscoverySoapParser parser;
    QSignalSpy spy(&parser, &WSDiscoverySoapParser::serviceLinkReceived);
    QByteArray bytes = probeMatch(device).toUtf8();
    parser.parseData(bytes);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(spy.count(), 0);
}

TEST(WSDiscoveryPathLookup, FirstMatchPerLevelAndNullWhenMissing)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QByteArrayLiteral("<s:Envelope><s:Body><r:Answer><r:Item>one</r:Item>"
                                                      "<r:Item>two</r:Item></r:Answer><r:ANSWER><r:Only>x</r:Only>"
                                                      "</r:ANSWER></s:Body></s:Envelope>"),
                                    false));
    EXPECT_EQ(WSDiscoverySoapParser::getElementByPath(document, "Body/Answer/Item").text(), "one");
    EXPECT_EQ(WSDiscoverySoapParser::getElementByPath(document, "body/answer/item").text(), "one");
    // Only the first Answer is entered, so the second one's child is not found.
    EXPECT_TRUE(WSDiscoverySoapParser::getElementByPath(document, "Body/Answer/Only").isNull());
    EXPECT_TRUE(WSDiscoverySoapParser::getElementByPath(document, "Body//Item").isNull());
    EXPECT_TRUE(WSDiscoverySoapParser::getElementByPath(QDomDocument(), "Body").isNull());
}

} // namespace ws_discovery_messages_test
