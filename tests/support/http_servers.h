#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace test_support {

// A certificate authority made for one test run with the openssl command, and a server certificate it signed
// for 127.0.0.1 and localhost.
class TestCertificateAuthority
{
public:
    explicit TestCertificateAuthority(std::filesystem::path folder);

    std::string caFile() const { return (folder_ / "ca.pem").string(); }
    std::string serverCertificate() const { return (folder_ / "server.pem").string(); }
    std::string serverKey() const { return (folder_ / "server.key").string(); }

private:
    std::filesystem::path folder_;
};

// One request as nginx logged it.
struct AccessLogEntry
{
    std::string method;
    std::string uri; // path and query as sent
    int status = 0;
    std::string userAgent; // empty when the header was absent (the log escapes as JSON)
    std::string expect;    // value of "Expect", empty when absent
    std::string contentLength;
    std::string contentType;
    std::string body;   // the request body, only where the location proxies to /__sink (see NginxServer)
    int serverPort = 0; // which of the two servers took it
    std::string authorization;
    std::string via; // "Via" header, set by proxies
};

// nginx on 127.0.0.1 with a server on a free port and, on request, a TLS server on another free port with a
// certificate of a TestCertificateAuthority. Runs for the life of the object.
//
// `locations` is configuration text placed into both server blocks. In it "@PORT@" and "@TLS_PORT@" are
// replaced by the ports and "@ROOT@" by the document root. Every server has a built-in
//     location = /__sink { access_log off; return 200 "sunk"; }
// so a location that must record request bodies says
//     proxy_pass http://127.0.0.1:@PORT@/__sink;
// (nginx only reads a body, and only then logs it, when it passes it on). /__settled, also unlogged, is the
// fixture's own (see accessLog).
class NginxServer
{
public:
    explicit NginxServer(std::string const& locations, bool withTls = false);
    ~NginxServer();
    NginxServer(NginxServer const&) = delete;
    NginxServer& operator=(NginxServer const&) = delete;

    int port() const { return port_; }
    int tlsPort() const { return tlsPort_; }
    std::string url(std::string const& path) const;             // http://127.0.0.1:port + path
    std::string tlsUrl(std::string const& path) const;          // https://localhost:tlsPort + path
    std::filesystem::path const& root() const { return root_; } // document root, tests put files here
    std::string caFile() const;                                 // empty without TLS

    // The access log, with the line of every request nginx had answered when the call began, and at least
    // `atLeast` entries unless `timeoutMs` pass first. nginx writes a line only after it has sent the answer, so
    // a client may hold the answer before the line exists; counting lines before a request, or checking that
    // none came, is only sound on a log that has caught up.
    std::vector<AccessLogEntry> accessLog(size_t atLeast = 0, int timeoutMs = 10000) const;
    std::string errorLog() const;

private:
    void awaitAnsweredLines() const;

    std::filesystem::path folder_;
    std::filesystem::path root_;
    int port_ = 0;
    int tlsPort_ = 0;
    pid_t pid_ = -1;
    bool tls_ = false;
};

// tinyproxy on 127.0.0.1 with basic authentication, on a free port, for the life of the object.
class TinyProxy
{
public:
    TinyProxy(std::string const& user, std::string const& password);
    ~TinyProxy();
    TinyProxy(TinyProxy const&) = delete;
    TinyProxy& operator=(TinyProxy const&) = delete;

    int port() const { return port_; }
    std::string log() const;

private:
    std::filesystem::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A Python HTTP server on 127.0.0.1 that answers with endless, oversized or stalling bodies on purpose (the paths
// are listed in scripted_http_server.py). Stopped with the object.
class ScriptedHttpServer
{
public:
    ScriptedHttpServer();
    ~ScriptedHttpServer();
    ScriptedHttpServer(ScriptedHttpServer const&) = delete;
    ScriptedHttpServer& operator=(ScriptedHttpServer const&) = delete;

    int port() const { return port_; }
    std::string url(std::string const& path) const;
    // Served by /file/<name>.
    std::filesystem::path const& folder() const { return folder_; }
    // "GET <path>" per request received so far, one per line.
    std::string requests() const;
    // "<path>\t<User-Agent header>" per request received so far, one per line (empty after the tab without one).
    std::string userAgents() const;
    // nginx locations (for NginxServer) under which /scripted/<path> reaches this server's <path> as a GET, any
    // request method and body dropped, the answer passed on as it comes: for the helpers that send a body, since
    // this server answers GET only.
    std::string proxyLocations() const;

private:
    std::filesystem::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A Python script of tests/support run as a server on a free loopback port: "python3 <script> <port> <folder>
// <extra arguments>", with a temporary folder of its own for what it records and is scripted with, and its output
// in <folder>/server.out. The script writes <folder>/ready once it has bound the port. Started in the constructor
// (which throws when the marker never comes, after five tries on other ports), stopped (SIGTERM,
// then SIGKILL) and its folder removed with the object, also when a test fails.
class PythonServer
{
public:
    PythonServer(std::string const& script, std::vector<std::string> const& extraArguments = {});
    ~PythonServer();
    PythonServer(PythonServer const&) = delete;
    PythonServer& operator=(PythonServer const&) = delete;

    int port() const { return port_; }
    std::filesystem::path const& folder() const { return folder_; }
    // The arguments that make a WebSocket stand-in speak TLS with the certificate and key; none without a certificate.
    static std::vector<std::string> tlsArguments(std::string const& certificate, std::string const& key)
    {
        if (certificate.empty())
            return {};
        return {"--tls", certificate, key};
    }
    std::string output() const;
    // Whether the process still runs.
    bool isRunning();

private:
    std::filesystem::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A port on 127.0.0.1 that nothing listens on at the moment of the call.
int freeLoopbackPort();
// Whether something accepts connections on 127.0.0.1:port.
bool loopbackPortAccepts(int port);

// A listener on 127.0.0.1 that accepts connections and never answers: for time-out tests. Closed with the object.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();
    SilentServer(SilentServer const&) = delete;
    SilentServer& operator=(SilentServer const&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace test_support
