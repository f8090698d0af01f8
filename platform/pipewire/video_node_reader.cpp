/*
 * Finds a camera node among the daemon's video sources, and reads the frames of a named node
 * through a StreamConnection. The two halves share no state. findVideoSourceNode makes a
 * short-lived connection, blocks while NodeLookup's events gather names and vendors on the loop's
 * thread, and takes everything down before it picks a match. VideoNodeReader's constructor offers
 * its formats and starts a loop thread, on which Impl's handlers follow the link: state changes
 * become streamingChanged, the negotiated format sets the size, and a process event passes at most
 * one picture to the frame callback.
 */
#include "platform/pipewire/video_node_reader.h"

#include "platform/pipewire/daemon_socket.h"
#include "platform/pipewire/stream_connection.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/dict.h>

#include <strings.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace platform::pipewire {

namespace {

void initialiseLibraryForReader()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// An empty wanted value has to fail here: sources without a vendor are stored with an empty one,
// so a match that names no vendor would otherwise pick the first of them. The null check comes
// first because strcasecmp takes no null pointer.
bool sameIgnoringCase(std::string const& wanted, char const* given)
{
    return !wanted.empty() && given && ::strcasecmp(wanted.c_str(), given) == 0;
}

// The video sources the registry announces, each bound to read the whole of its properties (the registry gives a
// node's name but not its vendor), until the daemon answers a sync after the list and one after the nodes' answers.
struct NodeLookup
{
    struct Listed
    {
        std::string name;
        std::string vendor;
    };
    // Held by unique_ptr because its address must not change: the hook is linked into the proxy's
    // listener list, and onNodeInfo receives the entry itself as its data.
    struct Bound
    {
        NodeLookup* owner = nullptr;
        // An index rather than a pointer, since sources may reallocate as it grows. Entries are
        // only appended, so it stays valid: the third source announced has index 2 for good.
        std::size_t index = 0;
        pw_proxy* proxy = nullptr;
        spa_hook listener{};
    };
    pw_thread_loop* loop = nullptr;
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    std::vector<Listed> sources;
    std::vector<std::unique_ptr<Bound>> bound;
    int pending = -1;
    bool listed = false;
    bool done = false;
    bool failed = false;
    std::string error;

    static void onGlobal(void* data, std::uint32_t id, std::uint32_t, char const* type, std::uint32_t,
                         spa_dict const* props)
    {
        auto* self = static_cast<NodeLookup*>(data);
        if (!props || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0)
            return;
        char const* mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
        if (!mediaClass || std::strcmp(mediaClass, "Video/Source") != 0)
            return;
        char const* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
        // Stored before the bind, so a source that cannot be bound still matches by name. One
        // without a name is kept as an empty string, which neither search in findVideoSourceNode
        // returns.
        self->sources.push_back({name ? name : "", ""});
        auto* const proxy =
            static_cast<pw_proxy*>(pw_registry_bind(self->registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
        if (!proxy)
            return;
        // Static because the listener keeps a pointer to the table, not a copy of it.
        static pw_node_events const nodeEvents = [] {
            pw_node_events events{};
            events.version = PW_VERSION_NODE_EVENTS;
            events.info = &NodeLookup::onNodeInfo;
            return events;
        }();
        auto entry = std::make_unique<Bound>();
        entry->owner = self;
        entry->index = self->sources.size() - 1;
        entry->proxy = proxy;
        pw_node_add_listener(reinterpret_cast<pw_node*>(proxy), &entry->listener, &nodeEvents, entry.get());
        self->bound.push_back(std::move(entry));
    }

    static void onNodeInfo(void* data, pw_node_info const* info)
    {
        auto* entry = static_cast<Bound*>(data);
        if (!info || !info->props)
            return;
        if (char const* vendor = spa_dict_lookup(info->props, PW_KEY_DEVICE_VENDOR_NAME))
            entry->owner->sources[entry->index].vendor = vendor;
    }

    // Runs twice in a good lookup. The daemon answers in order, so the first done follows the
    // nodes that existed when the registry was asked for; the second follows the replies to the
    // binds made in onGlobal. The sequence number tells the awaited answer from any other.
    static void onDone(void* data, std::uint32_t id, int seq)
    {
        auto* self = static_cast<NodeLookup*>(data);
        if (id != PW_ID_CORE || seq != self->pending)
            return;
        if (!self->listed) {
            // Every node is listed and bound: one more round trip brings their answers.
            self->listed = true;
            self->pending = pw_core_sync(self->core, PW_ID_CORE, 0);
            return;
        }
        self->done = true;
        pw_thread_loop_signal(self->loop, false);
    }

    // Call it with the loop thread ended and the core still connected: pw_core_disconnect destroys
    // the proxies left on the connection, so destroying these afterwards would touch freed memory.
    void release()
    {
        for (auto const& entry : bound) {
            spa_hook_remove(&entry->listener);
            pw_proxy_destroy(entry->proxy);
        }
        bound.clear();
    }

    // Only an error on the core ends the lookup; one on a single bound node just leaves that
    // node's vendor empty. The result is a negative errno, hence the sign change for strerror.
    static void onError(void* data, std::uint32_t id, int, int res, char const* message)
    {
        auto* self = static_cast<NodeLookup*>(data);
        if (id != PW_ID_CORE)
            return;
        self->failed = true;
        self->error = message ? message : std::strerror(-res);
        pw_thread_loop_signal(self->loop, false);
    }
};

} // namespace

std::optional<std::string> findVideoSourceNode(VideoNodeMatch const& match, std::chrono::milliseconds timeout,
                                               std::string* why)
{
    // Writes the reason only on failure; a successful lookup leaves the caller's string as it was.
    auto const fail = [why](std::string const& reason) -> std::optional<std::string> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    DaemonSocket const daemon = probeDaemonSocket();
    if (!daemon.reachable)
        return fail("No PipeWire daemon: " + daemon.reason);
    initialiseLibraryForReader();

    // Lives on this stack frame while the loop's thread writes to it, so each return after the
    // thread has started must come after pw_thread_loop_stop.
    NodeLookup lookup;
    pw_thread_loop* const loop = pw_thread_loop_new("vz-node-lookup", nullptr);
    if (!loop)
        return fail("Cannot create the PipeWire thread loop");
    lookup.loop = loop;
    pw_context* const context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
    if (!context) {
        pw_thread_loop_destroy(loop);
        return fail("Cannot create the PipeWire context");
    }
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    spa_hook coreListener{};
    spa_hook registryListener{};
    static pw_core_events const coreEvents = [] {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.done = &NodeLookup::onDone;
        events.error = &NodeLookup::onError;
        return events;
    }();
    static pw_registry_events const registryEvents = [] {
        pw_registry_events events{};
        events.version = PW_VERSION_REGISTRY_EVENTS;
        events.global = &NodeLookup::onGlobal;
        return events;
    }();

    std::string reason;
    // Taken before the thread starts and held through the set-up: the handlers cannot run until
    // the wait below releases it, so they find core, registry and pending filled in.
    pw_thread_loop_lock(loop);
    if (pw_thread_loop_start(loop) < 0) {
        reason = "Cannot start the PipeWire thread loop";
    } else if (!(core = pw_context_connect(context, nullptr, 0))) {
        reason = std::string("Cannot connect to the PipeWire daemon: ") + std::strerror(errno);
    } else {
        pw_core_add_listener(core, &coreListener, &coreEvents, &lookup);
        registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
        lookup.core = core;
        lookup.registry = registry;
        if (!registry) {
            reason = "Cannot read the PipeWire registry";
        } else {
            pw_registry_add_listener(registry, &registryListener, &registryEvents, &lookup);
            lookup.pending = pw_core_sync(core, PW_ID_CORE, 0);
            timespec deadline{};
            // An absolute deadline, computed once, so that a wake-up that finds neither flag set
            // does not lengthen the timeout.
            pw_thread_loop_get_time(loop, &deadline, std::chrono::nanoseconds(timeout).count());
            while (!lookup.done && !lookup.failed) {
                if (pw_thread_loop_timed_wait_full(loop, &deadline) != 0)
                    break;
            }
            if (lookup.failed)
                reason = "The PipeWire daemon failed the lookup: " + lookup.error;
            else if (!lookup.done)
                reason = "The PipeWire daemon did not list its nodes in time";
        }
    }
    // Released before the stop, which joins the loop's thread: that thread needs the lock to
    // finish its iteration, and the join would wait for ever.
    pw_thread_loop_unlock(loop);
    pw_thread_loop_stop(loop);
    lookup.release();
    if (registry) {
        spa_hook_remove(&registryListener);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    }
    if (core) {
        spa_hook_remove(&coreListener);
        pw_core_disconnect(core);
    }
    pw_context_destroy(context);
    pw_thread_loop_destroy(loop);

    if (!reason.empty())
        return fail(reason);
    // The whole list is searched by name before any vendor is considered, so a later source with
    // the right name wins over an earlier one with the right vendor. The daemon's spelling is
    // returned, not the caller's.
    for (auto const& source : lookup.sources) {
        if (sameIgnoringCase(match.nodeName, source.name.c_str()))
            return source.name;
    }
    // A nameless source is passed over even when its vendor matches, as the name is the result.
    for (auto const& source : lookup.sources) {
        if (sameIgnoringCase(match.vendor, source.vendor.c_str()) && !source.name.empty())
            return source.name;
    }
    return fail("No video source node named '" + match.nodeName + "'");
}

struct VideoNodeReader::Impl
{
    Callbacks callbacks;
    std::unique_ptr<StreamConnection> connection;
    pw_stream* stream = nullptr;
    // Written on the loop's thread, read anywhere.
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    // The loop's thread only.
    bool streaming = false;

    // Closes while the pointer is still set, because the handlers read connection until close()
    // has ended their thread. It is null when the StreamConnection constructor threw.
    ~Impl()
    {
        if (connection)
            connection->close();
    }

    // Reports changes only. When the stream fails while streaming, the connection's lost callback
    // comes first and the stream's own state event after it; both pass false, and the owner hears
    // it once.
    void setStreaming(bool now)
    {
        if (now == streaming)
            return;
        streaming = now;
        if (callbacks.streamingChanged)
            callbacks.streamingChanged(now);
    }

    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state, char const*)
    {
        auto* self = static_cast<Impl*>(data);
        // The pointer is null until the StreamConnection constructor has returned, and connecting
        // the stream inside that constructor can already report a state.
        if (self->connection && self->connection->isClosing())
            return;
        self->setStreaming(state == PW_STREAM_STATE_STREAMING);
    }

    static void onParamChanged(void* data, std::uint32_t id, spa_pod const* param)
    {
        auto* self = static_cast<Impl*>(data);
        // A null param means the format was withdrawn; the last size is then kept.
        if (id != SPA_PARAM_Format || !param)
            return;
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0)
            return;
        self->width = int(info.size.width);
        self->height = int(info.size.height);
    }

    static void onProcess(void* data)
    {
        auto* self = static_cast<Impl*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream);
        if (!buffer)
            return;
        FrameSize const size{self->width.load(), self->height.load()};
        spa_data const& plane = buffer->buffer->datas[0];
        std::size_t const rowBytes = std::size_t(size.width) * 4;
        if (plane.data && plane.chunk && size.width > 0 && size.height > 0 && plane.chunk->size > 0) {
            // A stride of zero or less is taken as tightly packed rows. The check below asks for
            // the last row without its padding: at 1280x720 with a stride of 5184, that is 5184 *
            // 719 + 5120 = 3732416 bytes from the offset.
            std::size_t const stride = plane.chunk->stride > 0 ? std::size_t(plane.chunk->stride) : rowBytes;
            // The modulo keeps the offset inside the buffer. With a maxsize of 0 it divides by 1
            // instead, and the check below then drops the frame.
            std::size_t const offset = plane.chunk->offset % (plane.maxsize ? plane.maxsize : 1);
            // A buffer shorter than the negotiated picture is dropped rather than read past its end.
            if (stride >= rowBytes && offset + stride * std::size_t(size.height - 1) + rowBytes <= plane.maxsize &&
                self->callbacks.frame)
                self->callbacks.frame(static_cast<std::uint8_t const*>(plane.data) + offset, stride, size);
        }
        // Reached for dropped pictures too, or the stream would run out of buffers. It comes after
        // the callback because the pixels point into this buffer.
        pw_stream_queue_buffer(self->stream, buffer);
    }
};

VideoNodeReader::VideoNodeReader(std::string const& nodeName, std::string const& readerName, FrameSize preferred,
                                 Callbacks callbacks)
    : d(std::make_unique<Impl>())
{
    d->callbacks = std::move(callbacks);
    static pw_stream_events const events = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &Impl::onStateChanged;
        events.param_changed = &Impl::onParamChanged;
        events.process = &Impl::onProcess;
        return events;
    }();
    // Holds both format pods, so it must outlive the StreamConnection constructor, which passes
    // them to pw_stream_connect.
    std::uint8_t storage[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
    // Each side falls back on its own: 640 x 0 becomes 640 x 720.
    spa_rectangle const wanted{std::uint32_t(preferred.width > 0 ? preferred.width : 1280),
                               std::uint32_t(preferred.height > 0 ? preferred.height : 720)};
    // The upper bounds equal the limits VideoSourceNode sets for its own sizes and rates, so
    // whatever it can offer falls within these ranges.
    spa_rectangle const smallest{1, 1};
    spa_rectangle const largest{16384, 16384};
    spa_fraction const rate{30, 1};
    spa_fraction const slowest{0, 1};
    spa_fraction const fastest{1000, 1};
    // The preferred size first, then any size: the daemon takes the first of the reader's formats that the node
    // offers too.
    spa_pod const* formats[2];
    // The first value of a choice is its default and is listed again among the alternatives, hence
    // three values for two pixel formats.
    formats[0] = static_cast<spa_pod const*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&wanted), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
    formats[1] = static_cast<spa_pod const*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&wanted, &smallest, &largest), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));

    StreamConnection::Setup setup;
    setup.threadName = "vz-node-reader";
    setup.streamName = readerName;
    setup.what = "camera reader";
    // The target is given by name, and the session manager makes the link. The connection takes
    // ownership of the properties, also when its constructor throws.
    setup.properties =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Camera",
                          PW_KEY_TARGET_OBJECT, nodeName.c_str(), PW_KEY_NODE_NAME, readerName.c_str(), nullptr);
    setup.events = &events;
    setup.data = d.get();
    setup.output = false;
    // Without the real-time flag, process events run on the loop's thread, like the format events
    // that set the size. Mapping the buffers is what gives onProcess a data pointer to read.
    setup.flags = PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS;
    setup.params = formats;
    setup.paramCount = 2;
    // A plain pointer is enough: Impl owns the connection that stores this callback, and closes it
    // before its own members go.
    Impl* const impl = d.get();
    setup.lost = [impl] { impl->setStreaming(false); };
    d->connection = std::make_unique<StreamConnection>(std::move(setup));
    // Must be set before start(), since onProcess uses it as soon as the loop's thread runs.
    d->stream = d->connection->stream();
    // Nothing waits for the node here, so the constructor returns before frames flow;
    // streamingChanged(true) tells when they do.
    d->connection->start();
}

// Defined here because Impl is incomplete in the header; its destructor does the closing.
VideoNodeReader::~VideoNodeReader() = default;

FrameSize VideoNodeReader::negotiatedSize() const
{
    return {d->width.load(), d->height.load()};
}

} // namespace platform::pipewire
