#include "platform/audio/virtual_microphone.h"

#include "platform/audio/jitter_buffer.h"
#include "platform/pipewire/stream_connection.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>
#include <speex/speex_resampler.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace platform::audio {

namespace {

std::string errnoText()
{
    return std::strerror(errno);
}

// The user's private runtime folder, checked: a real folder of ours that nobody else may write into (else another
// user could swap the record under our name).
std::string privateRuntimeFolder()
{
    char const* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        throw std::runtime_error("XDG_RUNTIME_DIR is not set");
    struct stat info = {};
    if (::lstat(runtime, &info) != 0)
        throw std::runtime_error(std::string("cannot inspect the runtime folder ") + runtime + ": " + errnoText());
    if (!S_ISDIR(info.st_mode))
        throw std::runtime_error(std::string("the runtime folder ") + runtime + " is not a folder");
    if (info.st_uid != ::getuid())
        throw std::runtime_error(std::string("the runtime folder ") + runtime + " belongs to another user");
    if ((info.st_mode & 022) != 0)
        throw std::runtime_error(std::string("the runtime folder ") + runtime + " is writable by other users");
    return runtime;
}

bool plainName(std::string const& name)
{
    if (name.empty() || name.size() > 128)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                  c == '-' || c == '_' || c == '.';
                       }) &&
           name[0] != '.';
}

bool printablePassword(std::string const& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

std::string randomPassword()
{
    static char const alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint8_t bytes[kPasswordFieldSize];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t const n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("cannot make a random password: " + errnoText());
        }
        got += static_cast<std::size_t>(n);
    }
    std::string password;
    // 62 letters: the modulo's bias is too small to matter for a password the user never types.
    for (std::uint8_t byte : bytes)
        password += alphabet[byte % (sizeof alphabet - 1)];
    return password;
}

} // namespace

std::string deviceRecordPath(std::string const& uid)
{
    if (!plainName(uid))
        throw std::runtime_error("invalid device UID \"" + uid + "\"");
    return privateRuntimeFolder() + "/" + uid + ".properties";
}

DeviceRecord readDeviceRecord(std::string const& uid)
{
    std::string const path = deviceRecordPath(uid);
    // O_NOFOLLOW: a link planted under the name is refused; the checks are made on what was opened.
    int const fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path + ": " + errnoText());
    struct stat info = {};
    std::string content;
    bool ok = ::fstat(fd, &info) == 0;
    std::string problem = ok ? std::string() : "cannot inspect it: " + errnoText();
    if (ok && !S_ISREG(info.st_mode))
        problem = "it is not a regular file";
    else if (ok && info.st_uid != ::getuid())
        problem = "it belongs to another user";
    else if (ok && (info.st_mode & 077) != 0)
        problem = "it is open to other users";
    else if (ok && info.st_size > 1024)
        problem = "it is too large";
    if (problem.empty()) {
        char buffer[1025];
        ssize_t const n = ::read(fd, buffer, sizeof buffer);
        if (n < 0)
            problem = "cannot read it: " + errnoText();
        else
            content.assign(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!problem.empty())
        throw std::runtime_error("refused " + path + ": " + problem);

    DeviceRecord record;
    bool havePort = false;
    bool havePassword = false;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("cprt=", 0) == 0 && !havePort) {
            std::string const digits = line.substr(5);
            if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
                throw std::runtime_error("refused " + path + ": bad port");
            long const port = std::strtol(digits.c_str(), nullptr, 10);
            if (port < 1 || port > 65535)
                throw std::runtime_error("refused " + path + ": bad port");
            record.port = static_cast<std::uint16_t>(port);
            havePort = true;
        } else if (line.rfind("cnps=", 0) == 0 && !havePassword) {
            record.password = line.substr(5);
            if (!printablePassword(record.password))
                throw std::runtime_error("refused " + path + ": bad password");
            havePassword = true;
        } else {
            throw std::runtime_error("refused " + path + ": unexpected content");
        }
    }
    if (!havePort || !havePassword)
        throw std::runtime_error("refused " + path + ": incomplete");
    return record;
}

void writeDeviceRecord(std::string const& uid, DeviceRecord const& record)
{
    if (record.port == 0 || !printablePassword(record.password))
        throw std::runtime_error("invalid device record");
    std::string const path = deviceRecordPath(uid);
    std::string const temporary = path + ".new";
    ::unlink(temporary.c_str());
    int const fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create " + temporary + ": " + errnoText());
    // The mode of creation is subject to the umask, which can only take rights away; made exact anyway.
    ::fchmod(fd, 0600);
    std::string const content = "cprt=" + std::to_string(record.port) + "\ncnps=" + record.password + "\n";
    bool const written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string const reason = errnoText();
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot write " + path + ": " + reason);
    }
}

void removeDeviceRecord(std::string const& uid)
{
    try {
        ::unlink(deviceRecordPath(uid).c_str());
    } catch (std::exception const&) {
        // No runtime folder of ours: there is no record of ours either.
    }
}

long loopbackListenerUid(std::uint16_t port)
{
    long found = -1;
    auto scan = [&](char const* file, bool six) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line); // the column names
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits;
            long uid = -1;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid;
            if (!fields || state != "0A")
                continue;
            std::size_t const colon = local.find(':');
            if (colon == std::string::npos)
                continue;
            if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) != port)
                continue;
            std::string const address = local.substr(0, colon);
            bool takesLoopback = false;
            if (!six) {
                // The kernel prints the address's bytes in network order as one native word.
                unsigned long const value = std::strtoul(address.c_str(), nullptr, 16);
                takesLoopback = value == 0 || value == htonl(INADDR_LOOPBACK);
            } else {
                takesLoopback =
                    address == "00000000000000000000000000000000" || address == "0000000000000000FFFF00000100007F";
            }
            if (!takesLoopback)
                continue;
            if (found >= 0 && found != uid)
                found = -2;
            else if (found != -2)
                found = uid;
        }
    };
    scan("/proc/net/tcp", false);
    scan("/proc/net/tcp6", true);
    return found;
}

bool constantTimeEqual(std::uint8_t const* a, std::uint8_t const* b, std::size_t size)
{
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < size; ++i)
        difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    // Read through a volatile so that the compiler cannot stop the loop early.
    volatile std::uint8_t result = difference;
    return result == 0;
}

struct VirtualMicrophone::Impl
{
    // One connection of an engine.
    struct Client
    {
        int fd = -1;
        std::vector<std::uint8_t> received;
        std::vector<std::uint8_t> pending; // control messages not yet taken by the socket
        bool authorised = false;
        bool toldStreaming = false;
        std::chrono::steady_clock::time_point since;
    };

    static constexpr std::size_t kMaxClients = 8;
    static constexpr auto kAuthTime = std::chrono::seconds(5);
    static constexpr std::size_t kMaxFramesPerMessage = (link::kMaxMessageSize - link::kHeaderSize) / 4;

    // One connection to the daemon and the node published over it, made anew each time the daemon comes back. Its
    // callbacks run on its loop thread ("vz-microphone") with the loop's lock held, its process callback on its
    // context's data thread.
    struct Node
    {
        Impl* owner = nullptr;
        std::unique_ptr<pipewire::StreamConnection> connection;
        // Set once, before the loop thread starts.
        pw_stream* stream = nullptr;

        // On the loop's thread. Also true while the connection is being made: pw_stream_connect tells the first
        // state change on the caller's thread.
        bool closing() const { return !connection || connection->isClosing(); }
    };

    // Waiting for the daemon again: the first attempt this long after a node that had served for kSettled was lost,
    // each failed one doubling the wait up to kRetryMost. A node that was refused, or lost soon after it was
    // published, counts as a failed attempt, so that a daemon that keeps turning the node away is not asked ten
    // times a second.
    static constexpr auto kRetryFirst = std::chrono::milliseconds(100);
    static constexpr auto kRetryMost = std::chrono::milliseconds(1000);
    static constexpr auto kSettled = std::chrono::seconds(5);
    static constexpr auto kRegisterTime = std::chrono::seconds(10);

    Options options;
    Callbacks callbacks;
    bool running = false;

    // PipeWire. The node is touched by start() and stop() while the keeper thread does not run, and by the keeper
    // alone while it runs.
    std::unique_ptr<Node> node;
    std::thread keeper;
    int keeperWake = -1; // eventfd: stop, or the node lost its daemon
    std::atomic<bool> keeperStopping{false};
    std::atomic<std::uint64_t> attempts{0};

    // The link.
    int listener = -1;
    int wake = -1; // eventfd: stop, or the node's state changed
    std::uint16_t listenPort = 0;
    std::string password;
    std::thread linkThread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> streaming{false};
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> underruns{0};
    std::vector<Client> clients;
    SpeexResamplerState* resampler = nullptr;
    std::vector<float> floatIn;
    std::vector<float> floatOut;

    JitterBuffer jitter;

    // Connects to the daemon and publishes the node, without waiting for the daemon to register it. Everything is
    // sent before the loop thread starts, so none of it needs the loop's lock. Throws std::runtime_error; nothing
    // is left then.
    std::unique_ptr<Node> openNode()
    {
        static pw_stream_events const streamEvents = [] {
            pw_stream_events events{};
            events.version = PW_VERSION_STREAM_EVENTS;
            events.state_changed = &Impl::onStateChanged;
            events.process = &Impl::onProcess;
            return events;
        }();
        std::uint8_t storage[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_F32;
        info.rate = 48000;
        info.channels = 2;
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
        spa_pod const* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};

        auto made = std::make_unique<Node>();
        made->owner = this;
        pipewire::StreamConnection::Setup setup;
        setup.threadName = "vz-microphone";
        setup.streamName = options.nodeName;
        setup.what = "microphone node";
        // The same name and properties every time: readers and the session manager's stored routes find the node
        // by them.
        setup.properties =
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_CLASS,
                              "Audio/Source", PW_KEY_NODE_NAME, options.nodeName.c_str(), PW_KEY_NODE_DESCRIPTION,
                              options.description.c_str(), PW_KEY_NODE_RATE, "1/48000", nullptr);
        setup.events = &streamEvents;
        setup.data = made.get();
        setup.output = true;
        setup.flags = PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS;
        setup.params = params;
        setup.paramCount = 1;
        setup.lost = [this, from = made.get()] { loseDaemon(*from); };
        made->connection = std::make_unique<pipewire::StreamConnection>(std::move(setup));
        made->stream = made->connection->stream();
        made->connection->start();
        return made;
    }

    // The first node is there once start() returns, so that a reader that starts right after finds it.
    static void waitUntilRegistered(Node& made) { made.connection->waitUntilRegistered(kRegisterTime); }

    // Closed before the pointer goes: the loop thread reads it until the close has ended that thread.
    static void closeNode(std::unique_ptr<Node> gone)
    {
        if (!gone || !gone->connection)
            return;
        gone->connection->close();
        gone->connection.reset();
    }

    void startKeeper()
    {
        keeperStopping = false;
        keeper = std::thread([this] { runKeeper(); });
    }

    void stopKeeper()
    {
        keeperStopping = true;
        poke(keeperWake);
        if (keeper.joinable())
            keeper.join();
    }

    // The keeper thread ("vz-mic-keeper"): closes a node whose daemon went away and publishes a new one once the
    // daemon answers again, backing off between the attempts. It sleeps in poll() on its event descriptor, with a
    // timeout only while an attempt or a registration is due.
    void runKeeper()
    {
        using Clock = std::chrono::steady_clock;
        pthread_setname_np(pthread_self(), "vz-mic-keeper");
        auto retryIn = std::chrono::milliseconds(kRetryFirst);
        Clock::time_point retryAt;
        Clock::time_point openedAt = Clock::now();
        Clock::time_point registerBy = openedAt + kRegisterTime;
        while (!keeperStopping) {
            auto now = Clock::now();
            if (node && (node->connection->isLost() || (!node->connection->isRegistered() && now >= registerBy))) {
                bool const served = node->connection->isRegistered() && now - openedAt >= kSettled;
                retryIn = served ? std::chrono::milliseconds(kRetryFirst) : std::min(retryIn * 2, kRetryMost);
                closeNode(std::move(node));
                now = Clock::now();
                retryAt = now + retryIn;
            }
            if (!node && now >= retryAt) {
                attempts.fetch_add(1, std::memory_order_relaxed);
                try {
                    node = openNode();
                    openedAt = Clock::now();
                    registerBy = openedAt + kRegisterTime;
                } catch (std::exception const&) {
                    retryIn = std::min(retryIn * 2, kRetryMost);
                    retryAt = Clock::now() + retryIn;
                }
            }
            int timeout = -1;
            if (!node || !node->connection->isRegistered()) {
                auto const due = node ? registerBy : retryAt;
                auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
                timeout = static_cast<int>(std::max<std::int64_t>(left.count() + 1, 0));
            }
            pollfd poller{keeperWake, POLLIN, 0};
            if (::poll(&poller, 1, timeout) > 0)
                drain(keeperWake);
        }
    }

    static void poke(int fd)
    {
        std::uint64_t const one = 1;
        if (fd >= 0)
            (void)!::write(fd, &one, sizeof one);
    }

    static void drain(int fd)
    {
        std::uint64_t count = 0;
        (void)!::read(fd, &count, sizeof count);
    }

    void wakeLink() { poke(wake); }

    void setStreaming(Node const& from, bool value)
    {
        if (streaming.exchange(value) == value)
            return;
        wakeLink();
        if (!from.closing() && callbacks.streamingChanged)
            callbacks.streamingChanged(value);
    }

    // The daemon went away or turned the node down: nobody reads it any more, and the keeper makes a new one. Called
    // by the node's connection on its loop thread, once, while not closing.
    void loseDaemon(Node& from)
    {
        setStreaming(from, false);
        poke(keeperWake);
    }

    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state, char const*)
    {
        auto* from = static_cast<Node*>(data);
        // The connection has told the loss already.
        if (from->closing() || state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
            return;
        from->owner->setStreaming(*from, state == PW_STREAM_STATE_STREAMING);
    }

    // On the data thread: every cycle asks for one buffer of sound.
    static void onProcess(void* data)
    {
        auto* from = static_cast<Node*>(data);
        Impl* self = from->owner;
        pw_buffer* buffer = pw_stream_dequeue_buffer(from->stream);
        if (!buffer)
            return;
        spa_data& plane = buffer->buffer->datas[0];
        if (!plane.data) {
            pw_stream_queue_buffer(from->stream, buffer);
            return;
        }
        std::size_t const stride = 2 * sizeof(float);
        std::size_t frames = plane.maxsize / stride;
        if (buffer->requested > 0)
            frames = std::min<std::size_t>(frames, buffer->requested);
        self->underruns.fetch_add(self->jitter.read(static_cast<float*>(plane.data), frames),
                                  std::memory_order_relaxed);
        plane.chunk->offset = 0;
        plane.chunk->stride = static_cast<std::int32_t>(stride);
        plane.chunk->size = static_cast<std::uint32_t>(frames * stride);
        pw_stream_queue_buffer(from->stream, buffer);
    }

    // Before the node: its callbacks wake the link thread and the keeper through these.
    void makeWakes()
    {
        wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake < 0)
            throw std::runtime_error("cannot make an event descriptor: " + errnoText());
        keeperWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (keeperWake < 0)
            throw std::runtime_error("cannot make an event descriptor: " + errnoText());
    }

    void startLink()
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener < 0)
            throw std::runtime_error("cannot make a socket: " + errnoText());
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0)
            throw std::runtime_error("cannot listen on the loopback address: " + errnoText());
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        listenPort = ntohs(address.sin_port);
        password = randomPassword();

        int error = 0;
        resampler = speex_resampler_init(2, 44100, 48000, SPEEX_RESAMPLER_QUALITY_DEFAULT, &error);
        if (!resampler)
            throw std::runtime_error("cannot make the resampler: " + std::string(speex_resampler_strerror(error)));
        floatIn.assign(kMaxFramesPerMessage * 2, 0.0f);
        floatOut.assign((kMaxFramesPerMessage * 48000 / 44100 + 64) * 2, 0.0f);

        writeDeviceRecord(options.deviceUid, {listenPort, password});
        stopping = false;
        linkThread = std::thread([this] { runLink(); });
    }

    void stopLink()
    {
        stopping = true;
        wakeLink();
        if (linkThread.joinable())
            linkThread.join();
        for (Client& client : clients)
            ::close(client.fd);
        clients.clear();
        if (listener >= 0)
            ::close(listener);
        listener = -1;
        if (resampler)
            speex_resampler_destroy(resampler);
        resampler = nullptr;
    }

    void closeWakes()
    {
        for (int* fd : {&wake, &keeperWake}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    // The link thread.
    void runLink()
    {
        pthread_setname_np(pthread_self(), "vz-mic-link");
        std::vector<pollfd> fds;
        while (!stopping) {
            announceStreaming();
            auto const now = std::chrono::steady_clock::now();
            for (Client& client : clients) {
                if (!client.authorised && now - client.since > kAuthTime)
                    dropClient(client);
            }
            removeDropped();

            fds.clear();
            fds.push_back({wake, POLLIN, 0});
            fds.push_back({listener, static_cast<short>(clients.size() < kMaxClients ? POLLIN : 0), 0});
            for (Client const& client : clients)
                fds.push_back({client.fd, static_cast<short>(POLLIN | (client.pending.empty() ? 0 : POLLOUT)), 0});
            int const ready = ::poll(fds.data(), fds.size(), 500);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                std::uint64_t count = 0;
                (void)!::read(wake, &count, sizeof count);
            }
            // Clients first: accepting grows the list the descriptors were taken from.
            for (std::size_t i = 0; i < clients.size(); ++i) {
                short const events = fds[2 + i].revents;
                if (events & (POLLERR | POLLHUP | POLLNVAL)) {
                    if (!(events & POLLIN) || !receive(clients[i]))
                        dropClient(clients[i]);
                    continue;
                }
                if ((events & POLLIN) && !receive(clients[i]))
                    continue;
                if ((events & POLLOUT) && clients[i].fd >= 0)
                    flush(clients[i]);
            }
            if (fds[1].revents & POLLIN)
                acceptClients();
            removeDropped();
        }
    }

    void acceptClients()
    {
        while (clients.size() < kMaxClients) {
            int const fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                return;
            Client client;
            client.fd = fd;
            client.since = std::chrono::steady_clock::now();
            clients.push_back(std::move(client));
        }
    }

    void dropClient(Client& client)
    {
        if (client.fd < 0)
            return;
        ::close(client.fd);
        client.fd = -1;
        if (client.authorised && !stopping && callbacks.clientChanged)
            callbacks.clientChanged(false);
    }

    void removeDropped()
    {
        clients.erase(std::remove_if(clients.begin(), clients.end(), [](Client const& c) { return c.fd < 0; }),
                      clients.end());
    }

    void send(Client& client, std::uint16_t type, std::uint32_t const* result = nullptr)
    {
        std::uint8_t message[link::kAuthResponseSize];
        std::size_t const size = result ? link::kAuthResponseSize : link::kHeaderSize;
        link::writeHeader(message, type, static_cast<std::uint16_t>(size));
        if (result) {
            for (int i = 0; i < 4; ++i)
                message[4 + i] = static_cast<std::uint8_t>(*result >> (8 * i));
        }
        client.pending.insert(client.pending.end(), message, message + size);
        flush(client);
    }

    void flush(Client& client)
    {
        while (client.fd >= 0 && !client.pending.empty()) {
            ssize_t const n = ::send(client.fd, client.pending.data(), client.pending.size(), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    return;
                dropClient(client);
                return;
            }
            client.pending.erase(client.pending.begin(), client.pending.begin() + n);
        }
        // A client that does not read its few control messages is not a client of ours.
        if (client.pending.size() > 4096)
            dropClient(client);
    }

    void announceStreaming()
    {
        bool const now = streaming.load();
        for (Client& client : clients) {
            if (client.fd < 0 || !client.authorised || client.toldStreaming == now)
                continue;
            client.toldStreaming = now;
            if (now)
                speex_resampler_reset_mem(resampler);
            send(client, now ? link::StartStream : link::StopStream);
        }
    }

    // Reads what the client sent and handles its whole messages; false when the client was dropped.
    bool receive(Client& client)
    {
        std::uint8_t chunk[8192];
        for (;;) {
            ssize_t const n = ::recv(client.fd, chunk, sizeof chunk, 0);
            if (n == 0) {
                dropClient(client);
                return false;
            }
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                if (errno == EINTR)
                    continue;
                dropClient(client);
                return false;
            }
            client.received.insert(client.received.end(), chunk, chunk + n);
            if (!handleMessages(client))
                return false;
        }
        return true;
    }

    bool handleMessages(Client& client)
    {
        std::size_t at = 0;
        std::vector<std::uint8_t>& bytes = client.received;
        while (bytes.size() - at >= link::kHeaderSize) {
            std::uint16_t const type = link::readU16(bytes.data() + at);
            std::uint16_t const length = link::readU16(bytes.data() + at + 2);
            if (length < link::kHeaderSize) {
                dropClient(client);
                return false;
            }
            if (bytes.size() - at < length)
                break;
            if (!handleMessage(client, type, bytes.data() + at + link::kHeaderSize, length - link::kHeaderSize))
                return false;
            at += length;
        }
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }

    bool handleMessage(Client& client, std::uint16_t type, std::uint8_t const* body, std::size_t size)
    {
        if (!client.authorised) {
            if (type != link::AuthRequest || size != kPasswordFieldSize) {
                dropClient(client);
                return false;
            }
            std::uint8_t expected[kPasswordFieldSize] = {};
            std::memcpy(expected, password.data(), std::min(password.size(), kPasswordFieldSize));
            if (!constantTimeEqual(expected, body, kPasswordFieldSize)) {
                std::uint32_t const refused = link::kAuthRefused;
                send(client, link::AuthResponse, &refused);
                dropClient(client);
                return false;
            }
            // One engine at a time: a newer authorised connection replaces an older one (a driver that
            // reconnects before the old connection's end was seen).
            for (Client& other : clients) {
                if (&other != &client && other.authorised)
                    dropClient(other);
            }
            client.authorised = true;
            std::uint32_t const accepted = link::kAuthAccepted;
            send(client, link::AuthResponse, &accepted);
            if (callbacks.clientChanged)
                callbacks.clientChanged(true);
            announceStreaming();
            return client.fd >= 0;
        }
        switch (type) {
        case link::AudioData:
            if (size % 4 != 0) {
                dropClient(client);
                return false;
            }
            if (client.toldStreaming)
                playAudio(body, size / 4);
            return true;
        case link::Disconnect:
            dropClient(client);
            return false;
        default:
            return true;
        }
    }

    void playAudio(std::uint8_t const* body, std::size_t frames)
    {
        received.fetch_add(frames, std::memory_order_relaxed);
        for (std::size_t i = 0; i < frames * 2; ++i) {
            auto const sample = static_cast<std::int16_t>(link::readU16(body + 2 * i));
            floatIn[i] = static_cast<float>(sample) / 32767.0f;
        }
        spx_uint32_t inLength = static_cast<spx_uint32_t>(frames);
        spx_uint32_t outLength = static_cast<spx_uint32_t>(floatOut.size() / 2);
        speex_resampler_process_interleaved_float(resampler, floatIn.data(), &inLength, floatOut.data(), &outLength);
        jitter.write(floatOut.data(), outLength);
    }
};

VirtualMicrophone::VirtualMicrophone(Options options, Callbacks callbacks) : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    d->callbacks = std::move(callbacks);
}

VirtualMicrophone::~VirtualMicrophone()
{
    stop();
}

void VirtualMicrophone::start()
{
    if (d->running)
        return;
    // The record's folder is checked first: no node is published for a device nobody could reach.
    deviceRecordPath(d->options.deviceUid);
    try {
        d->makeWakes();
        d->node = d->openNode();
        d->waitUntilRegistered(*d->node);
        d->startLink();
        d->startKeeper();
    } catch (...) {
        d->stopKeeper();
        d->closeNode(std::move(d->node));
        d->stopLink();
        d->closeWakes();
        removeDeviceRecord(d->options.deviceUid);
        throw;
    }
    d->running = true;
}

void VirtualMicrophone::stop()
{
    if (!d->running)
        return;
    d->running = false;
    removeDeviceRecord(d->options.deviceUid);
    // The keeper first, so that no node is made any more; then the node, whose callbacks use the link's wake
    // descriptor.
    d->stopKeeper();
    d->closeNode(std::move(d->node));
    d->stopLink();
    d->closeWakes();
    d->streaming = false;
}

bool VirtualMicrophone::isRunning() const
{
    return d->running;
}

std::uint16_t VirtualMicrophone::port() const
{
    return d->running ? d->listenPort : 0;
}

bool VirtualMicrophone::isStreaming() const
{
    return d->streaming.load();
}

std::uint64_t VirtualMicrophone::framesReceived() const
{
    return d->received.load();
}

std::uint64_t VirtualMicrophone::underrunFrames() const
{
    return d->underruns.load();
}

std::uint64_t VirtualMicrophone::reconnectAttempts() const
{
    return d->attempts.load();
}

} // namespace platform::audio
