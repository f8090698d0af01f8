#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The virtual audio device of this desktop: a PipeWire "Audio/Source" node that every other application sees as a
// microphone, fed by the engine over a local TCP link. The engine's end of the link (core::audio::Driver) connects
// to the port this device listens on, authorises itself with the device's password and sends the program mix as
// 16-bit stereo PCM at 44100 Hz while the device asks for it.
//
// The device's "properties" (its port and password) are a small file in the user's private runtime folder, named
// after the device's UID, readable by the user alone; nothing else in the machine learns the password.
namespace platform::audio {

// The UID the engine finds the device by.
inline constexpr char kVirtualAudioDeviceUid[] = "VezmoraAudioDeviceUID1";
// The password field of an authorisation request has this many bytes; a longer password cannot be sent.
inline constexpr std::size_t kPasswordFieldSize = 32;

// The messages of the link. Each starts with a 4-byte header: type, then the whole message's length in bytes
// (header included), both unsigned 16-bit little-endian.
namespace link {
enum MessageType : std::uint16_t
{
    AuthRequest = 1,  // to the device: 32 bytes of password, zero padded
    AuthResponse = 2, // from the device: a 32-bit result, 0 accepted, anything else refused
    StartStream = 5,  // from the device: a consumer reads the microphone
    StopStream = 6,   // from the device: the last consumer left
    AudioData = 8,    // to the device: interleaved stereo signed 16-bit frames at 44100 Hz
    Disconnect = 15,  // to the device: the end of the connection
};
inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kAuthRequestSize = kHeaderSize + kPasswordFieldSize;
inline constexpr std::size_t kAuthResponseSize = kHeaderSize + 4;
inline constexpr std::size_t kMaxMessageSize = 0xffff;
inline constexpr std::uint32_t kAuthAccepted = 0;
inline constexpr std::uint32_t kAuthRefused = 1;

inline void writeHeader(std::uint8_t* to, std::uint16_t type, std::uint16_t length)
{
    to[0] = static_cast<std::uint8_t>(type & 0xff);
    to[1] = static_cast<std::uint8_t>(type >> 8);
    to[2] = static_cast<std::uint8_t>(length & 0xff);
    to[3] = static_cast<std::uint8_t>(length >> 8);
}
inline std::uint16_t readU16(std::uint8_t const* from)
{
    return static_cast<std::uint16_t>(from[0] | (from[1] << 8));
}
inline std::uint32_t readU32(std::uint8_t const* from)
{
    return static_cast<std::uint32_t>(from[0]) | (static_cast<std::uint32_t>(from[1]) << 8) |
           (static_cast<std::uint32_t>(from[2]) << 16) | (static_cast<std::uint32_t>(from[3]) << 24);
}
} // namespace link

// What the device publishes for its clients.
struct DeviceRecord
{
    std::uint16_t port = 0;
    std::string password;
};

// $XDG_RUNTIME_DIR/<uid>.properties. The runtime folder must be set, be a real folder of this user and writable by
// nobody else; the UID must be a plain name. Throws std::runtime_error with the reason otherwise.
std::string deviceRecordPath(std::string const& uid);
// Reads the record: a regular file (not a link) of this user with no access for others, of the lines
// "cprt=<port 1-65535>" and "cnps=<printable ASCII password>", nothing else. Throws std::runtime_error with the reason
// when it is missing, foreign, open to others or malformed. The password's length is not limited here.
DeviceRecord readDeviceRecord(std::string const& uid);
// Writes the record (mode 0600, replaced in one rename). Throws std::runtime_error.
void writeDeviceRecord(std::string const& uid, DeviceRecord const& record);
// Removes the record; nothing when it is missing.
void removeDeviceRecord(std::string const& uid);

// The user id that owns the TCP listener on the given loopback port (127.0.0.1, or a wildcard address that takes
// loopback connections), from /proc/net/tcp and /proc/net/tcp6; -1 when no socket listens there, -2 when two
// listeners of different users share it.
long loopbackListenerUid(std::uint16_t port);

// Compares two byte strings in a time that depends on their lengths alone.
bool constantTimeEqual(std::uint8_t const* a, std::uint8_t const* b, std::size_t size);

// The virtual microphone: the PipeWire node and the device end of the link.
//
// When the PipeWire daemon goes away (it ends or restarts), the node goes with it: the device says so to the engine
// (StopStream) and publishes the node again, with the same name and properties, once the daemon answers again. It
// tries 0.1 s after losing a node that had served for a few seconds (0.2 s after a younger one) and then backs off,
// doubling the wait up to one second between attempts. The link, its port and its password stay, so the engine's
// connection lives through the restart.
//
// Threads: start() and stop() run on the caller's thread (any one, not both at once). While running, threads of its
// own work: the PipeWire loop thread ("vz-microphone") follows the node's state, and its data thread runs the
// node's process callback, which drains the jitter buffer (silence when it runs dry); the link thread
// ("vz-mic-link") accepts the engine's connections, checks their password, sends StartStream when the node starts
// streaming and StopStream after the last consumer left, and resamples the AudioData it receives from 44100 Hz to
// 48000 Hz into the jitter buffer; the keeper thread ("vz-mic-keeper") closes a node whose daemon went away and
// makes the next one (with a loop thread and a data thread of its own), so that neither the audio nor the link
// waits for the daemon. They meet only in that lock-free buffer, in atomics and event descriptors; no lock is held
// across the keeper's talk with the daemon. The callbacks run on the loop thread or the link thread and must not
// call start() or stop().
class VirtualMicrophone
{
public:
    struct Options
    {
        std::string nodeName = "vezmora-virtual-microphone"; // node.name
        std::string description;                             // node.description
        std::string deviceUid = kVirtualAudioDeviceUid;
    };
    struct Callbacks
    {
        // The node's consumers: true once the first starts reading, false after the last left (PipeWire loop
        // thread).
        std::function<void(bool streaming)> streamingChanged;
        // An engine connection was authorised (true) or the authorised one ended (false) (link thread).
        std::function<void(bool connected)> clientChanged;
    };

    explicit VirtualMicrophone(Options options, Callbacks callbacks = {});
    // Stops when running.
    ~VirtualMicrophone();
    VirtualMicrophone(VirtualMicrophone const&) = delete;
    VirtualMicrophone& operator=(VirtualMicrophone const&) = delete;

    // Publishes the node (returns once the daemon has registered it), listens on 127.0.0.1 on a port the system
    // picks with a fresh random password, and writes both to the device record. Throws std::runtime_error with the
    // reason (no PipeWire daemon, an unsafe runtime folder, ...); nothing is left running then. Nothing when
    // running already.
    void start();
    // Removes the record, closes the link and the node; no callback runs after it returns. Also while the daemon is
    // away or the device is publishing the node again: it does not wait for the daemon.
    void stop();
    bool isRunning() const;

    // While running: the port listened on, and whether a consumer reads the node.
    std::uint16_t port() const;
    bool isStreaming() const;
    // The number of AudioData frames received since start (44100 Hz frames), and of 48 kHz frames the node
    // filled with silence because the buffer was empty; for diagnostics.
    std::uint64_t framesReceived() const;
    std::uint64_t underrunFrames() const;
    // The attempts to publish the node again after the daemon was lost, since construction; for diagnostics.
    std::uint64_t reconnectAttempts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::audio
