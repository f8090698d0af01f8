#pragma once

// RTSP peers of the IP-camera tests, each a child process on 127.0.0.1 with a port it picks itself:
// - RtspCamera: GStreamer's RTSP server (tests/support/rtsp_camera_server.py) showing numbered counter pictures
//   (the band of tests/platform/av/movie_fixtures.h, read back with frameNumber) in H.264 or JPEG, with a 1 kHz
//   tone in G.711 or AAC, digest authentication on or off, a session time-out and a choice of RTP transports;
// - RtspFakeServer: a scripted server of bad replies (tests/support/rtsp_fake_server.py).
// Both log every request and (the camera) every picture it sends, with its CLOCK_MONOTONIC time, which is the
// clock of std::chrono::steady_clock here. The process is stopped with the object, also when a test fails, and
// killed with the test process.
//
//     test_support::RtspCamera camera({.audio = "none"});
//     stream = std::make_unique<RtspStream>(camera.url(), ...);
//     ...
//     camera.kill();      // gone without a word, as a camera that loses power
//     camera.restart();   // back on the same port

#include "tests/support/background_process.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct RtspCameraOptions
{
    // "h264", "jpeg", "h264+jpeg" (two video streams), "none", or "file" (the H.264 track of `file`, as it is).
    std::string video = "h264";
    std::string file;
    // "pcmu" (1 kHz, half of full scale), "pcma", "aac", "none".
    std::string audio = "pcmu";
    int width = 320;
    int height = 240;
    int fps = 30;
    // Digest authentication with this account when both are set.
    std::string user;
    std::string password;
    // Seconds; 0 leaves the server's own (60).
    int sessionTimeout = 0;
    // "any", "tcp" or "udp": the transports SETUP accepts; the others are answered 461.
    std::string protocols = "any";
    std::string path = "/camera";
};

// One line of a peer's log.
struct RtspPeerEvent
{
    // "frame", "request", "session-new", "session-removed", "listening".
    std::string kind;
    // The frame number, the request's method; empty for the others.
    std::string value;
    std::chrono::steady_clock::time_point time;
};

// What the two peers share: the process, its port and its log.
class RtspPeer
{
public:
    virtual ~RtspPeer();
    RtspPeer(RtspPeer const&) = delete;
    RtspPeer& operator=(RtspPeer const&) = delete;

    int port() const { return m_port; }
    // rtsp://127.0.0.1:<port><path>, with "user:password@" (taken as they are) when user is not empty.
    std::string url(std::string const& user = {}, std::string const& password = {}) const;

    // Ends the process at once (SIGKILL): its sockets close without a TEARDOWN or a goodbye.
    void kill();
    // Starts it again on the same port (killing it first when it still runs); waits until it listens.
    void restart();
    bool running();

    std::vector<RtspPeerEvent> events() const;
    // The requests received, by method, in order.
    std::vector<std::string> requests() const;
    int requestCount(std::string const& method) const;
    // The process's own output (Python's errors, GStreamer's warnings).
    std::string output() const;

protected:
    RtspPeer(std::string interpreter, std::string script, std::vector<std::string> arguments, std::string path);
    void start(int port);

private:
    QTemporaryDir m_folder;
    std::string m_interpreter;
    std::string m_script;
    std::vector<std::string> m_arguments;
    std::string m_path;
    BackgroundProcess m_process;
    int m_port = 0;
};

class RtspCamera : public RtspPeer
{
public:
    explicit RtspCamera(RtspCameraOptions const& options = {});

    struct Frame
    {
        int number;
        std::chrono::steady_clock::time_point sent;
    };
    // The pictures handed to the encoder so far.
    std::vector<Frame> frames() const;

    RtspCameraOptions const& options() const { return m_options; }

private:
    RtspCameraOptions m_options;
};

class RtspFakeServer : public RtspPeer
{
public:
    // A scenario of rtsp_fake_server.py: "garbage", "describe-404", "broken-sdp", "huge-length",
    // "endless-header", "play-refused", "random-rtp", "silent".
    explicit RtspFakeServer(std::string const& scenario);
};

} // namespace test_support
