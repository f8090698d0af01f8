#pragma once

#include "tests/support/background_process.h"

#include <filesystem>
#include <string>

namespace test_support {

// nginx with its RTMP module on 127.0.0.1 and a free port, for the life of the object. Two applications, "live"
// and "live2", take published streams and record each of them whole into a folder of their own, named after
// the stream (the play path): <recordFolder(application)>/<name>.flv. nginx runs as one process (no master), so
// kill() ends all of it at once, as a crashed server would.
class NginxRtmpServer
{
public:
    NginxRtmpServer();
    ~NginxRtmpServer();
    NginxRtmpServer(NginxRtmpServer const&) = delete;
    NginxRtmpServer& operator=(NginxRtmpServer const&) = delete;

    int port() const { return m_port; }
    // rtmp://127.0.0.1:<port>/<application>
    std::string url(std::string const& application = "live") const;
    std::filesystem::path recordFolder(std::string const& application = "live") const;
    std::filesystem::path recording(std::string const& name, std::string const& application = "live") const;

    // Waits until nginx has logged that a publisher of `name` went away, so that its recording is complete; false
    // when that did not happen within the time.
    bool waitForPublisherGone(std::string const& name, int timeoutMs = 10000) const;
    // Waits until nginx's log holds the text (a line such as "play: name='<name>'"); false after the time.
    bool waitForLog(std::string const& text, int timeoutMs = 10000) const;
    std::string errorLog() const;
    // SIGKILL, and reaped.
    void kill();
    bool running();

private:
    std::filesystem::path m_folder;
    int m_port = 0;
    BackgroundProcess m_process;
};

} // namespace test_support
