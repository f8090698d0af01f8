/*
 * Runs a Python script as a child process and reports what clients have asked of it. The
 * constructor launches the script and returns only when a ready file has given the SOAP port; from
 * then on the script writes the event log and the object only reads it. Each query reads the log
 * afresh, so a test can poll one until the event it waits for shows up.
 */
#include "tests/libcore/media/ip_camera/onvif/onvif_camera_peer.h"

#include "tests/support/eventually.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace onvif_camera_peer {

OnvifCameraPeer::OnvifCameraPeer(QStringList const& options)
{
    std::string const folder = m_folder.str();
    std::filesystem::create_directories(folder + "/capture");
    m_eventLog = QString::fromStdString(folder + "/events.jsonl");
    std::string const ready = folder + "/ready";
    std::vector<std::string> command{"/usr/bin/python3",
                                     std::string(qgetenv("VZ_SOURCE_DIR").constData()) +
                                         "/tests/libcore/media/ip_camera/onvif/onvif_camera.py",
                                     "--log",
                                     m_eventLog.toStdString(),
                                     "--ready",
                                     ready,
                                     "--capture",
                                     folder + "/capture"};
    for (QString const& option : options)
        command.push_back(option.toStdString());
    m_process.start(command, folder + "/onvif_camera.log");
    // The wait also ends when the script dies, and started is true then as well: the port check
    // below is what turns a dead script into an exception.
    bool const started =
        test_support::eventually([&] { return std::filesystem::exists(ready) || !m_process.running(); }, 15000);
    m_soapPort = std::atoi(test_support::readTextFile(ready).c_str());
    if (!started || m_soapPort <= 0)
        throw std::runtime_error("the fake ONVIF camera did not start: " + test_support::lastPart(m_process.log()));
}

OnvifCameraPeer::~OnvifCameraPeer()
{
    // Runs before the members are destroyed, so the script is stopped while m_folder, where it
    // writes, still exists.
    m_process.stop(1000);
}

QString OnvifCameraPeer::deviceServiceUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/onvif/device_service").arg(m_soapPort);
}

QList<QJsonObject> OnvifCameraPeer::events(QString const& kind) const
{
    QList<QJsonObject> found;
    QFile file(m_eventLog);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    // A read can catch the script in the middle of a write. A line cut short, like the empty piece
    // after the last newline, parses to an empty object and is skipped; a later call reads it
    // whole.
    for (QByteArray const& line : file.readAll().split('\n')) {
        QJsonObject const event = QJsonDocument::fromJson(line).object();
        if (!event.isEmpty() && (kind.isEmpty() || event.value("event").toString() == kind))
            found.append(event);
    }
    return found;
}

QStringList OnvifCameraPeer::operations() const
{
    QStringList operations;
    for (QJsonObject const& event : events(QStringLiteral("soap")))
        operations.append(event.value("op").toString());
    return operations;
}

std::string OnvifCameraPeer::eventsText() const
{
    std::string text;
    for (QJsonObject const& event : events())
        text += QJsonDocument(event).toJson(QJsonDocument::Compact).toStdString() + "\n";
    return text;
}

std::string OnvifCameraPeer::connections() const
{
    std::string const port = std::to_string(m_soapPort);
    std::string output;
    // The filter matches the port at either end, so a loopback connection shows both the camera's
    // socket and the client's.
    test_support::runCommand({"ss", "-tanpi", "( sport = :" + port + " or dport = :" + port + " )"},
                             m_folder.str() + "/ss.out", 5000, &output);
    return output;
}

QString xmllintProblems(QString const& path)
{
    std::string output;
    int const status = test_support::runCommand({"xmllint", "--noout", path.toStdString()},
                                                path.toStdString() + ".xmllint", 10000, &output);
    // The status is part of the message, so a failure gives a non-empty result even when xmllint
    // printed nothing.
    return status == 0 ? QString() : QStringLiteral("status %1: %2").arg(status).arg(QString::fromStdString(output));
}

} // namespace onvif_camera_peer
