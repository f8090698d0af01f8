#pragma once

// What the tests of the blocking HTTP helpers share: libcurl's global state, short time-outs, the proxy
// settings put back after a test, and the status of the last answer read from the header block.

#include "libcore/network/http.h"
#include "libcore/network/timeouts.h"
#include "libcore/settings/network.h"
#include "libcore/settings/settings.h"
#include "tests/libcore/network/nginx_log.h"
#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <unistd.h>

namespace http_test {

class CurlEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_EQ(core::network::init(), 0);
        // Built before any test thread asks for it: the root is created on first use.
        core::settings::globalSettings();
    }
    void TearDown() override { core::network::deinit(); }
};

inline ::testing::Environment* const kCurlEnvironment = ::testing::AddGlobalTestEnvironment(new CurlEnvironment);

// Time-outs short enough for a test, and the previous ones back afterwards.
class ShortTimeouts
{
public:
    explicit ShortTimeouts(std::chrono::milliseconds connect = std::chrono::milliseconds(1000),
                           std::chrono::milliseconds stall = std::chrono::milliseconds(1000))
        : saved_(core::network::requestTimeouts())
    {
        core::network::setRequestTimeouts({connect, stall});
    }
    ~ShortTimeouts() { core::network::setRequestTimeouts(saved_); }

private:
    core::network::RequestTimeouts saved_;
};

// Sets the proxy values of the network settings and switches the proxy off again at the end.
class ProxySettings
{
public:
    ProxySettings(bool enabled, QString const& address, unsigned int port, QString const& username = QString(),
                  QString const& password = QString())
    {
        auto* network = core::settings::globalSettings()->network();
        network->setAddress(address);
        network->setPort(port);
        network->setUsername(username);
        network->setPassword(password);
        network->setProxyEnabled(enabled);
    }
    ~ProxySettings()
    {
        auto* network = core::settings::globalSettings()->network();
        network->setProxyEnabled(false);
        network->setAddress(QString());
        network->setPort(0);
        network->setUsername(QString());
        network->setPassword(QString());
    }
};

// The code of the last status line in the header block, 0 when there is none.
inline int lastStatusInHeader(core::network::http::IResponse const& response)
{
    std::istringstream lines(response.headerText());
    std::string line;
    int status = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("HTTP/", 0) == 0) {
            size_t const space = line.find(' ');
            status = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
        }
    }
    return status;
}

// Runs `what` with the standard error sent to a file and returns what was written there.
template <typename F> std::string standardErrorOf(F const& what)
{
    test_support::TempFolder folder;
    std::string const path = (folder.path() / "stderr.txt").string();
    std::fflush(stderr);
    int const saved = dup(2);
    FILE* file = std::fopen(path.c_str(), "w");
    dup2(fileno(file), 2);
    try {
        what();
    } catch (...) {
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(file);
    return test_support::readFile(path);
}

} // namespace http_test
