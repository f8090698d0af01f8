/*
 * Runs nginx, tinyproxy and Python servers as child processes on loopback ports, each with a
 * temporary folder for its configuration, logs and output. Their constructors share one pattern:
 * pick a free port, spawn the program, wait until it shows that it is up, and otherwise stop it
 * and try again with another port, five times at most. Destructors stop the process before they
 * delete its folder. What a server saw is read back from the files in that folder. SilentServer is
 * the exception: it is a bare listening socket in the test's own process.
 */
#include "tests/support/http_servers.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {

std::filesystem::path makeTempFolder(char const* prefix)
{
    // mkdtemp overwrites the six X in place with a unique suffix, so it needs a writable string,
    // which then holds the path to return. The folder is open to its owner only.
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

void run(std::string const& command)
{
    // The command goes through the shell, so callers must quote paths themselves. A shell that
    // cannot be started counts as a failure too.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
}

std::string readAll(std::filesystem::path const& path)
{
    // A file that does not exist reads as an empty string, so logs can be asked for before the
    // server has created them.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(std::filesystem::path const& path, std::string const& text)
{
    // Truncating matters for the retries: each attempt writes a configuration with new ports over
    // the previous one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void replaceAll(std::string& text, std::string const& what, std::string const& with)
{
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not expanded again. The pattern must not be empty, or the loop would not end.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// Starts a program found through PATH with its output going to a file. The caller owns the
// returned pid and has to reap it, through stop or exited.
pid_t spawn(std::vector<std::string> const& args, std::filesystem::path const& output)
{
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        std::vector<char*> argv;
        // execvp takes pointers to non-const characters but does not modify them. They point into
        // the child's own copy of args, which lives until the program is replaced.
        for (auto const& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Opened for writing from the start, so the file holds the output of the latest attempt
        // only. Standard output and error share it.
        FILE* out = fopen(output.c_str(), "w");
        if (out) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        // Returns only if the program could not be started. _exit then ends the child without
        // running the exit handlers and stream flushes inherited from the test, and the parent's
        // waits notice an ended child instead of running to their limit.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t& pid)
{
    // A pid of zero or below must not reach kill, where 0 means the caller's process group and -1
    // every process it may signal. Since pid is set to -1 once the child is gone, a second stop
    // does nothing.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Leaves the process about two seconds (200 x 10 ms) to end by itself after SIGTERM.
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // SIGKILL cannot be caught or ignored, so the blocking wait that follows ends, and it reaps
    // the child.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

bool exited(pid_t pid)
{
    int status = 0;
    // A true result also reaps the child, after which waitpid no longer knows the pid and a
    // further call gives false. isRunning therefore clears its pid on the first true.
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Waits until every port accepts, or the process has ended.
bool waitForPorts(pid_t pid, std::vector<int> const& ports)
{
    // Gives up after about five seconds of waiting. All ports have to accept in the same round.
    for (int i = 0; i < 500; ++i) {
        bool all = true;
        for (int p : ports)
            all = all && loopbackPortAccepts(p);
        if (all)
            return true;
        if (exited(pid))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Waits until the server wrote the file that says it listens, or the process has ended.
bool waitForMarker(pid_t pid, std::filesystem::path const& marker)
{
    // Gives up after about ten seconds of waiting. The marker is looked for before the process is
    // checked.
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(marker))
            return true;
        if (exited(pid))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<std::string> splitTabs(std::string const& line)
{
    // Empty fields are kept, so that field numbers stay fixed: "a\t\tb" gives "a", "" and "b", and
    // an empty line gives one empty field. Tabs inside logged values arrive escaped, so a raw tab
    // is a separator.
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

// nginx writes variables of a log_format with escape=json as JSON string contents.
std::string unescapeJson(std::string const& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Ordinary characters, and a lone backslash at the very end, are copied as they are.
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        switch (c) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'u':
            if (i + 4 < s.size()) {
                out += static_cast<char>(std::stoi(s.substr(i + 1, 4), nullptr, 16));
                i += 4;
            }
            break;
        // Covers the quote and the backslash, which stand for themselves once the escaping
        // backslash is dropped.
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

int freeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back below.
    addr.sin_port = 0;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("cannot bind a loopback port");
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // Closing the socket makes the port available to the server about to start, but does not
    // reserve it: another process can take it first. That is why the constructors try several
    // ports.
    close(fd);
    return ntohs(addr.sin_port);
}

bool loopbackPortAccepts(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Success shows that something listens on the port, not which process it is. The connection is
    // closed at once without sending a byte.
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

TestCertificateAuthority::TestCertificateAuthority(std::filesystem::path folder) : folder_(std::move(folder))
{
    std::filesystem::create_directories(folder_);
    std::string const f = folder_.string();
    writeAll(folder_ / "server.ext", "basicConstraints=CA:FALSE\n"
                                     "keyUsage=digitalSignature,keyEncipherment\n"
                                     "extendedKeyUsage=serverAuth\n"
                                     "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    // Makes a self-signed authority, then a server key and request, then the certificate signed by
    // that authority; && stops the chain at the first failure. -nodes leaves the keys without a
    // passphrase, so nginx can load them unattended. The certificates last two days, as the folder
    // is made anew for each server.
    run("cd '" + f +
        "' && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj '/CN=Vezmora Test CA' "
        "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign >/dev/null 2>&1 && "
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj '/CN=localhost' "
        ">/dev/null 2>&1 && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile server.ext >/dev/null 2>&1");
}

NginxServer::NginxServer(std::string const& locations, bool withTls) : tls_(withTls)
{
    folder_ = makeTempFolder("vz-nginx");
    root_ = folder_ / "www";
    std::filesystem::create_directories(root_);
    std::filesystem::create_directories(folder_ / "temp");
    // Only the files it writes are needed, not the object: the configuration below names
    // ca/server.pem and ca/server.key, and caFile returns ca/ca.pem.
    if (tls_)
        TestCertificateAuthority ca(folder_ / "ca");

    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freeLoopbackPort();
        tlsPort_ = tls_ ? freeLoopbackPort() : 0;
        // Starts from the caller's text each time, because the placeholders must be filled with
        // the ports of this attempt.
        std::string body = locations;
        replaceAll(body, "@PORT@", std::to_string(port_));
        replaceAll(body, "@TLS_PORT@", std::to_string(tlsPort_));
        replaceAll(body, "@ROOT@", root_.string());
        std::string const f = folder_.string();
        // Shared by the plain and the TLS server, so both ports serve the same locations. The two
        // built-in ones are kept out of the access log, so requests to them do not appear among
        // the entries that tests count; awaitAnsweredLines relies on /__settled.
        std::string const common = "        root " + root_.string() +
                                   ";\n"
                                   "        location = /__sink { access_log off; return 200 \"sunk\"; }\n"
                                   "        location = /__settled { access_log off; return 204; }\n" +
                                   body + "\n";
        std::string conf;
        // Started as root, nginx would otherwise run its worker as an unprivileged user, who
        // cannot enter a folder that mkdtemp opened to its owner alone.
        if (geteuid() == 0)
            conf += "user root;\n";
        // "daemon off" keeps nginx in the spawned process, so pid_ is the one to stop, and the
        // single worker is what awaitAnsweredLines depends on. The log format's eleven
        // tab-separated fields must stay in the order accessLog reads them. nginx can log
        // $request_body only while the body sits in memory, hence the 4 MB buffer: a larger body
        // goes to a temporary file and its field stays empty.
        conf += "worker_processes 1;\n"
                "daemon off;\n"
                "pid " +
                f +
                "/nginx.pid;\n"
                "error_log " +
                f +
                "/error.log info;\n"
                "events { worker_connections 64; }\n"
                "http {\n"
                "    default_type application/octet-stream;\n"
                "    types { application/json json; text/html html; text/plain txt; application/zip zip; }\n"
                "    log_format vz escape=json '$request_method\\t$request_uri\\t$status\\t$http_user_agent\\t"
                "$http_expect\\t$content_length\\t$content_type\\t$request_body\\t$server_port\\t"
                "$http_authorization\\t$http_via';\n"
                "    access_log " +
                f +
                "/access.log vz;\n"
                "    client_body_temp_path " +
                f +
                "/temp/body;\n"
                "    proxy_temp_path " +
                f +
                "/temp/proxy;\n"
                "    fastcgi_temp_path " +
                f +
                "/temp/fastcgi;\n"
                "    uwsgi_temp_path " +
                f +
                "/temp/uwsgi;\n"
                "    scgi_temp_path " +
                f +
                "/temp/scgi;\n"
                "    client_body_buffer_size 4m;\n"
                "    client_max_body_size 64m;\n"
                "    server {\n"
                "        listen 127.0.0.1:" +
                std::to_string(port_) +
                ";\n"
                "        server_name localhost;\n" +
                common + "    }\n";
        if (tls_) {
            conf += "    server {\n"
                    "        listen 127.0.0.1:" +
                    std::to_string(tlsPort_) +
                    " ssl;\n"
                    "        server_name localhost;\n"
                    "        ssl_certificate " +
                    f +
                    "/ca/server.pem;\n"
                    "        ssl_certificate_key " +
                    f + "/ca/server.key;\n" + common + "    }\n";
        }
        conf += "}\n";
        writeAll(folder_ / "nginx.conf", conf);
        // nginx writes its pid file only once its sockets are open: a port that accepts before that may belong to
        // another test's server that took it since it was free, while this one still retries its bind.
        std::filesystem::path const pidFile = folder_ / "nginx.pid";
        // A pid file left by an earlier attempt would make waitForMarker succeed before this nginx
        // is up.
        std::error_code ignored;
        std::filesystem::remove(pidFile, ignored);
        pid_ = spawn({"nginx", "-p", f, "-e", f + "/error.log", "-c", f + "/nginx.conf"}, folder_ / "nginx.out");
        std::vector<int> ports{port_};
        if (tls_)
            ports.push_back(tlsPort_);
        // The pid file comes first: it ties the open ports to this nginx, and only then does a
        // successful connection mean anything.
        if (waitForMarker(pid_, pidFile) && waitForPorts(pid_, ports))
            return;
        stop(pid_);
    }
    throw std::runtime_error("nginx did not start: " + errorLog() + readAll(folder_ / "nginx.out"));
}

NginxServer::~NginxServer()
{
    // The process has to be gone before its folder is removed, or it could still write there. The
    // error code overload keeps a failed removal from throwing out of the destructor.
    stop(pid_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::string NginxServer::url(std::string const& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string NginxServer::tlsUrl(std::string const& path) const
{
    return "https://localhost:" + std::to_string(tlsPort_) + path;
}

std::string NginxServer::caFile() const
{
    // Empty without TLS, since no authority was made then.
    return tls_ ? (folder_ / "ca" / "ca.pem").string() : std::string();
}

std::string NginxServer::errorLog() const
{
    return readAll(folder_ / "error.log");
}

// nginx runs one worker, which handles one event at a time and writes a request's line in the same step as it
// sends the last of the answer. So once it has answered a request of ours, every answer it gave before has its
// line in the file, however long the worker was kept off the processor in between.
void NginxServer::awaitAnsweredLines() const
{
    int const fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    // Limits each blocking send or receive to ten seconds, so a stuck server cannot hang the test.
    // Any failure here is silent; accessLog goes on to poll the file anyway.
    timeval const limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    std::string const request = "GET /__settled HTTP/1.0\r\nHost: localhost\r\n\r\n";
    // MSG_NOSIGNAL turns a connection closed by the peer into an error result instead of a SIGPIPE
    // that would end the test program.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        // HTTP/1.0: nginx closes the connection after the answer.
        char buffer[512];
        // The answer itself does not matter, only that it has come to its end. A timeout gives -1
        // and ends the loop as well.
        while (recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
    }
    close(fd);
}

std::vector<AccessLogEntry> NginxServer::accessLog(size_t atLeast, int timeoutMs) const
{
    // The deadline is set before the settling request, whose duration therefore counts towards it.
    // The file is read at least once even when the time is already up.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    awaitAnsweredLines();
    for (;;) {
        // Rebuilt from the whole file in each round, so no entry is counted twice.
        std::vector<AccessLogEntry> entries;
        std::istringstream in(readAll(folder_ / "access.log"));
        std::string line;
        while (std::getline(in, line)) {
            auto f = splitTabs(line);
            // Skips a line that lacks some of the eleven fields, such as one only partly written;
            // the next round reads it afresh.
            if (f.size() < 11)
                continue;
            AccessLogEntry e;
            e.method = unescapeJson(f[0]);
            e.uri = unescapeJson(f[1]);
            e.status = std::atoi(f[2].c_str());
            e.userAgent = unescapeJson(f[3]);
            e.expect = unescapeJson(f[4]);
            // Kept as text, so that a request without the header can be told from one that
            // announced 0 bytes.
            e.contentLength = unescapeJson(f[5]);
            e.contentType = unescapeJson(f[6]);
            e.body = unescapeJson(f[7]);
            e.serverPort = std::atoi(f[8].c_str());
            e.authorization = unescapeJson(f[9]);
            e.via = unescapeJson(f[10]);
            entries.push_back(std::move(e));
        }
        // At the deadline the result may hold fewer entries than asked for, so callers have to
        // check its size. With atLeast 0 the first reading is returned.
        if (entries.size() >= atLeast || std::chrono::steady_clock::now() >= deadline)
            return entries;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TinyProxy::TinyProxy(std::string const& user, std::string const& password)
{
    folder_ = makeTempFolder("vz-tinyproxy");
    std::string const f = folder_.string();
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freeLoopbackPort();
        writeAll(folder_ / "tinyproxy.conf", "Port " + std::to_string(port_) +
                                                 "\n"
                                                 "Listen 127.0.0.1\n"
                                                 "Timeout 30\n"
                                                 "LogFile \"" +
                                                 f +
                                                 "/tinyproxy.log\"\n"
                                                 "LogLevel Info\n"
                                                 "PidFile \"" +
                                                 f +
                                                 "/tinyproxy.pid\"\n"
                                                 "MaxClients 16\n"
                                                 "Allow 127.0.0.1\n"
                                                 "BasicAuth " +
                                                 user + " " + password + "\n");
        // -d keeps tinyproxy in the foreground, so the spawned pid stays the proxy's own and stop
        // reaches it.
        pid_ = spawn({"tinyproxy", "-d", "-c", f + "/tinyproxy.conf"}, folder_ / "tinyproxy.out");
        if (waitForPorts(pid_, {port_}))
            return;
        stop(pid_);
    }
    throw std::runtime_error("tinyproxy did not start: " + readAll(folder_ / "tinyproxy.out"));
}

TinyProxy::~TinyProxy()
{
    stop(pid_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::string TinyProxy::log() const
{
    return readAll(folder_ / "tinyproxy.log");
}

ScriptedHttpServer::ScriptedHttpServer()
{
    folder_ = makeTempFolder("vz-scripted-http");
    char const* sourceDir = getenv("VZ_SOURCE_DIR");
    if (!sourceDir)
        throw std::runtime_error("VZ_SOURCE_DIR is not set");
    std::string const script = std::string(sourceDir) + "/tests/support/scripted_http_server.py";
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freeLoopbackPort();
        // The script is given the port and the folder; requests and userAgents look for their logs
        // in that same folder.
        pid_ = spawn({"python3", script, std::to_string(port_), folder_.string()}, folder_ / "server.out");
        if (waitForPorts(pid_, {port_}))
            return;
        stop(pid_);
    }
    throw std::runtime_error("the scripted HTTP server did not start: " + readAll(folder_ / "server.out"));
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    stop(pid_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::string ScriptedHttpServer::url(std::string const& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string ScriptedHttpServer::proxyLocations() const
{
    // An nginx location block for NginxServer's locations, naming this server's port, so this
    // object has to be made first. The slash that ends proxy_pass replaces the matched prefix:
    // /scripted/a reaches the script as /a. Whatever the client sent goes on as a GET without a
    // body, and clearing Content-Length keeps the script from waiting for bytes that will not
    // come. With buffering off, nginx passes on the answer as it arrives.
    return R"(
        location /scripted/ {
            proxy_pass http://127.0.0.1:)" +
           std::to_string(port_) + R"(/;
            proxy_method GET;
            proxy_pass_request_body off;
            proxy_set_header Content-Length "";
            proxy_http_version 1.1;
            proxy_buffering off;
        }
)";
}

std::string ScriptedHttpServer::requests() const
{
    return readAll(folder_ / "requests.log");
}

std::string ScriptedHttpServer::userAgents() const
{
    return readAll(folder_ / "agents.log");
}

PythonServer::PythonServer(std::string const& script, std::vector<std::string> const& extraArguments)
{
    char const* sourceDir = getenv("VZ_SOURCE_DIR");
    // Checked before the folder is made, so this exception leaves nothing behind.
    if (!sourceDir)
        throw std::runtime_error("VZ_SOURCE_DIR is not set");
    std::string const path = std::string(sourceDir) + "/tests/support/" + script;
    folder_ = makeTempFolder("vz-python-server");
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freeLoopbackPort();
        // Scripts take the port and the folder as their first two arguments, with the caller's
        // extras after them, and report readiness by creating "ready" in that folder.
        std::vector<std::string> arguments{"python3", path, std::to_string(port_), folder_.string()};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        pid_ = spawn(arguments, folder_ / "server.out");
        // The marker, not the port: a port that accepts may belong to another process that took it first, and
        // this server then failed to bind.
        if (waitForMarker(pid_, folder_ / "ready"))
            return;
        stop(pid_);
    }
    // The output must be read before its folder is removed. The removal is done here because a
    // destructor does not run for an object whose constructor throws.
    std::string const output = readAll(folder_ / "server.out");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    throw std::runtime_error(script + " did not start: " + output);
}

PythonServer::~PythonServer()
{
    stop(pid_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::string PythonServer::output() const
{
    return readAll(folder_ / "server.out");
}

bool PythonServer::isRunning()
{
    // exited reaps an ended process, so its pid must be forgotten at once: the system may give the
    // number to another process, and the destructor's stop then has nothing to signal.
    if (pid_ > 0 && exited(pid_))
        pid_ = -1;
    return pid_ > 0;
}

SilentServer::SilentServer()
{
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // Nothing here calls accept. The kernel completes connections up to the backlog on its own, so
    // a client connects and can send its request, but gets no answer.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 16) != 0)
        throw std::runtime_error("cannot listen on a loopback port");
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

SilentServer::~SilentServer()
{
    // Closing the listening socket also drops the connections still waiting in its queue.
    if (fd_ >= 0)
        close(fd_);
}

} // namespace test_support
