#pragma once

#include "tests/support/background_process.h"
#include "tests/support/temp_folder.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace onvif_camera_peer {

// The fake ONVIF camera of onvif_camera.py, started on 127.0.0.1 and stopped with the object. Its options are the
// script's (--soap-mode huge, --xaddrs ..., --no-discovery for the SOAP server alone).
class OnvifCameraPeer
{
public:
    explicit OnvifCameraPeer(QStringList const& options = {});
    ~OnvifCameraPeer();

    int soapPort() const { return m_soapPort; }
    QString deviceServiceUrl() const;

    // The events logged so far, of one kind ("probe", "probe-answered", "soap", "stream-cut", ...) or all.
    QList<QJsonObject> events(QString const& kind = {}) const;
    // The SOAP operations asked so far, in order.
    QStringList operations() const;
    std::string log() const { return m_process.log(); }
    // For a failure's message: the events so far, a JSON line each, and the SOAP port's TCP connections as ss(8)
    // lists them (state, queues, processes).
    std::string eventsText() const;
    std::string connections() const;

private:
    test_support::TempFolder m_folder;
    test_support::BackgroundProcess m_process;
    QString m_eventLog;
    int m_soapPort = 0;
};

// xmllint's verdict on a file: empty when it is well-formed, else what xmllint said.
QString xmllintProblems(QString const& path);

} // namespace onvif_camera_peer
