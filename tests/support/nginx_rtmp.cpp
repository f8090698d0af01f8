/*
 * Runs a throwaway nginx for tests out of one temporary folder that holds its configuration, logs,
 * pid file and recordings. The constructor writes the configuration, starts the process and
 * returns only when the port answers; otherwise it throws. The path methods work out names from
 * that folder and the port, while the two waits poll the error log, so the log level in the
 * configuration must keep the lines they look for.
 */
#include "tests/support/nginx_rtmp.h"

#include "tests/support/http_servers.h"

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <stdlib.h>
#include <unistd.h>

namespace test_support {

namespace {

std::filesystem::path makeFolder()
{
    // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
    // real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "vz-nginx-rtmp.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

// The folder is written unquoted, so its path must hold no space, semicolon or brace.
std::string application(std::string const& name, std::filesystem::path const& folder)
{
    return "        application " + name +
           " {\n"
           "            live on;\n"
           "            meta copy;\n"
           "            record all;\n"
           "            record_path " +
           folder.string() +
           ";\n"
           "        }\n";
}

} // namespace

NginxRtmpServer::NginxRtmpServer() : m_folder(makeFolder())
{
    std::string const f = m_folder.string();
    std::filesystem::create_directories(recordFolder("live"));
    std::filesystem::create_directories(recordFolder("live2"));
    std::filesystem::create_directories(m_folder / "temp");
    // The port is only known to be free when it is looked up; another process may bind it before
    // nginx does, so each attempt takes a new one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLoopbackPort();
        std::string conf = "load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n";
        if (geteuid() == 0)
            conf += "user root;\n";
        // In the foreground and without a master, the started process is nginx itself, which
        // running(), stop() and kill() rely on.
        conf += "daemon off;\n"
                "master_process off;\n"
                "pid " +
                f +
                "/nginx.pid;\n"
                "error_log " +
                f +
                "/error.log info;\n"
                "events { worker_connections 64; }\n"
                "rtmp {\n"
                "    server {\n"
                "        listen 127.0.0.1:" +
                std::to_string(m_port) + ";\n" + application("live", recordFolder("live")) +
                application("live2", recordFolder("live2")) +
                "    }\n"
                "}\n";
        {
            // The inner block closes the stream, so the whole text is on disk before nginx reads
            // it.
            std::ofstream out(m_folder / "nginx.conf", std::ios::trunc);
            out << conf;
        }
        // nginx writes its pid file only once its sockets are open: a port that accepts before that may belong to
        // another test's server that took it since it was free, while this one still retries its bind.
        std::filesystem::path const pidFile = m_folder / "nginx.pid";
        // A pid file left by an earlier attempt would pass the check below at once.
        std::error_code ignored;
        std::filesystem::remove(pidFile, ignored);
        m_process.start({"nginx", "-p", f, "-e", f + "/error.log", "-c", f + "/nginx.conf"}, f + "/nginx.out");
        // About 5 s (500 rounds of 10 ms), cut short when nginx exits, as after a failed bind.
        for (int i = 0; i < 500 && m_process.running(); ++i) {
            if (std::filesystem::exists(pidFile) && loopbackPortAccepts(m_port))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_process.stop();
    }
    // The logs lie in the folder, so they are read before it goes. It is removed here because a
    // throwing constructor never reaches the destructor.
    std::string const why = errorLog() + m_process.log();
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
    throw std::runtime_error("nginx with the RTMP module did not start: " + why);
}

NginxRtmpServer::~NginxRtmpServer()
{
    m_process.stop();
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

std::string NginxRtmpServer::url(std::string const& application) const
{
    return "rtmp://127.0.0.1:" + std::to_string(m_port) + "/" + application;
}

std::filesystem::path NginxRtmpServer::recordFolder(std::string const& application) const
{
    return m_folder / ("record-" + application);
}

std::filesystem::path NginxRtmpServer::recording(std::string const& name, std::string const& application) const
{
    return recordFolder(application) / (name + ".flv");
}

bool NginxRtmpServer::waitForPublisherGone(std::string const& name, int timeoutMs) const
{
    // The record module closes the file when the publisher's stream is deleted, which nginx logs before the
    // connection's end.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Lines read "... *<connection> publish: name='<name>' ..." and later "... *<connection> disconnect, ...".
        std::string const log = errorLog();
        // The closing quote keeps "cam" from matching "cam2". The first publish line of a name is
        // the one that counts.
        auto const published = log.find(" publish: name='" + name + "'");
        if (published != std::string::npos) {
            // For "*7 publish: name='cam'" the piece from the star is "*7", and "*7 disconnect" is
            // sought after it; star and space keep 17 and 71 out.
            auto const star = log.rfind('*', published);
            if (star != std::string::npos &&
                log.find(log.substr(star, published - star) + " disconnect", published) != std::string::npos)
                return true;
        }
        // Checked after the log, so even a timeout of 0 reads it once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool NginxRtmpServer::waitForLog(std::string const& text, int timeoutMs) const
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (errorLog().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string NginxRtmpServer::errorLog() const
{
    return readTextFile((m_folder / "error.log").string());
}

void NginxRtmpServer::kill()
{
    m_process.stop(0, SIGKILL);
}

bool NginxRtmpServer::running()
{
    return m_process.running();
}

} // namespace test_support
