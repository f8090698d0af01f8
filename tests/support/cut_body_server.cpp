/*
 * Runs a Python server as a child process for the object's lifetime, learns its port from its
 * first output line and builds local addresses with it.
 */
#include "tests/support/cut_body_server.h"

#include <QString>
#include <QStringList>

#include <cstdlib>

namespace test_support {

CutBodyServer::CutBodyServer()
{
    // Errors go to the test's own stderr, leaving stdout for the port line.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("python3"), {QString::fromUtf8(std::getenv("VZ_SOURCE_DIR")) +
                                               QStringLiteral("/tests/libcore/network/cut_body_server.py")});
    // The server says its port on its first line.
    if (process_.waitForStarted(10000) && process_.waitForReadyRead(10000))
        port_ = process_.readLine().trimmed().toInt();
}

CutBodyServer::~CutBodyServer()
{
    process_.kill();
    // Waits so that the process has ended before its QProcess is destroyed.
    process_.waitForFinished(5000);
}

std::string CutBodyServer::url(std::string const& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

} // namespace test_support
