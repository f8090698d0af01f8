#pragma once

#include <QProcess>

#include <string>

namespace test_support {

// The peer whose answers break off part way through their bodies (tests/libcore/network/cut_body_server.py), on a
// port of its own choosing on 127.0.0.1; stopped with the object, also when a test fails.
class CutBodyServer
{
public:
    CutBodyServer();
    ~CutBodyServer();
    CutBodyServer(CutBodyServer const&) = delete;
    CutBodyServer& operator=(CutBodyServer const&) = delete;

    // 0 when the server did not start.
    int port() const { return port_; }
    std::string url(std::string const& path) const;

private:
    QProcess process_;
    int port_ = 0;
};

} // namespace test_support
