#include "platform/pipewire/video_source_node.h"

#include "platform/pipewire/stream_connection.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace platform::pipewire {

namespace {

void checkSizes(std::vector<FrameSize> const& sizes)
{
    if (sizes.empty())
        throw std::invalid_argument("A video source node needs at least one frame size");
    for (FrameSize size : sizes) {
        if (size.width <= 0 || size.height <= 0 || size.width > 16384 || size.height > 16384)
            throw std::invalid_argument("Invalid frame size " + std::to_string(size.width) + "x" +
                                        std::to_string(size.height));
    }
}

int parseInt(char const* text, int fallback)
{
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno || *end || value <= 0 || value > 0x7fffffff)
        return fallback;
    return static_cast<int>(value);
}

std::uint32_t parseId(char const* text)
{
    int value = parseInt(text, -1);
    return value < 0 ? SPA_ID_INVALID : static_cast<std::uint32_t>(value);
}

} // namespace

struct VideoSourceNode::Impl
{
    // One consumer client as the registry shows it: bound to read its properties, since the registry's own copy
    // of a client's properties leaves out the process identifier the application gives.
    struct Client
    {
        Impl* owner = nullptr;
        std::uint32_t id = SPA_ID_INVALID;
        pw_client* proxy = nullptr;
        spa_hook listener{};
        int securityPid = 0;
        int pid = 0;
        bool infoSeen = false;
    };

    struct Link
    {
        std::uint32_t id = SPA_ID_INVALID;
        std::uint32_t outputNode = SPA_ID_INVALID;
        std::uint32_t inputNode = SPA_ID_INVALID;
    };

    Callbacks callbacks;
    NodeOptions options;
    int framesPerSecond = 30;

    // The stream and its connection; the two aliases are set once, before the loop thread starts.
    std::unique_ptr<StreamConnection> connection;
    pw_thread_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    pw_registry* registry = nullptr;
    spa_hook registryListener{};

    // The rest is touched on the loop's thread or with its lock held.
    // The constructor has returned: from then on the daemon's loss is told through daemonLost.
    bool published = false;
    bool streaming = false;
    // The node's id has been seen (the consumers are counted from then on).
    bool nodeSeen = false;
    // A new list of sizes waits for the readers to leave (see setSizes).
    bool sizesPending = false;
    std::map<std::uint32_t, std::uint32_t> nodeClients; // node id -> client id
    std::map<std::uint32_t, std::unique_ptr<Client>> clients;
    std::vector<Link> links; // in the order the registry announced them
    std::vector<int> consumers;
    std::uint64_t sequence = 0;

    // The port's buffers, and the most of them seen free at once since they were made or since a consumer left
    // (see pushLocked).
    std::vector<pw_buffer*> buffers;
    std::size_t mostFree = 0;

    // The negotiated size is also read from any thread without the loop's lock (a callback may ask for it).
    mutable std::mutex sizeMutex;
    FrameSize negotiated;

    ~Impl() { teardown(); }

    bool closing() const { return !connection || connection->isClosing(); }
    bool connected() const { return connection && connection->isConnected(); }
    std::uint32_t nodeId() const { return connection ? connection->nodeId() : SPA_ID_INVALID; }

    // pw_stream_connect only sends the node to the daemon, which registers it a little later. A consumer that
    // starts before then finds no camera (and the session manager destroys a stream whose camera is missing), so
    // the node is there once the constructor returns.
    void start(NodeOptions const& nodeOptions)
    {
        static pw_stream_events const streamEvents = [] {
            pw_stream_events events{};
            events.version = PW_VERSION_STREAM_EVENTS;
            events.state_changed = &Impl::onStateChanged;
            events.param_changed = &Impl::onParamChanged;
            events.add_buffer = &Impl::onAddBuffer;
            events.remove_buffer = &Impl::onRemoveBuffer;
            return events;
        }();
        std::vector<std::uint8_t> storage(4096 + 512 * nodeOptions.sizes.size());
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage.data(), static_cast<std::uint32_t>(storage.size()));
        std::vector<spa_pod const*> params = formatParams(builder, nodeOptions.sizes);

        StreamConnection::Setup setup;
        setup.threadName = "vz-camera-node";
        setup.streamName = nodeOptions.nodeName;
        setup.what = "camera node";
        setup.properties =
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Camera",
                              PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_NODE_NAME, nodeOptions.nodeName.c_str(),
                              PW_KEY_NODE_DESCRIPTION, nodeOptions.description.c_str(), nullptr);
        if (!nodeOptions.vendor.empty())
            pw_properties_set(setup.properties, PW_KEY_DEVICE_VENDOR_NAME, nodeOptions.vendor.c_str());
        setup.events = &streamEvents;
        setup.data = this;
        setup.output = true;
        setup.flags = PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_AUTOCONNECT;
        setup.params = params.data();
        setup.paramCount = static_cast<std::uint32_t>(params.size());
        setup.connected = [this](pw_core* core) { watchRegistry(core); };
        setup.releaseOwn = [this] { releaseRegistry(); };
        setup.lost = [this] { lostDaemon(); };
        connection = std::make_unique<StreamConnection>(std::move(setup));
        loop = connection->loop();
        stream = connection->stream();
        connection->start();
        connection->waitUntilRegistered(std::chrono::seconds(10));
        pw_thread_loop_lock(loop);
        published = true;
        pw_thread_loop_unlock(loop);
    }

    // The links from our node, and the nodes and clients at their other ends, tell who reads the camera.
    void watchRegistry(pw_core* core)
    {
        registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
        if (!registry)
            throw std::runtime_error("Cannot read the PipeWire registry");
        static pw_registry_events const registryEvents = [] {
            pw_registry_events events{};
            events.version = PW_VERSION_REGISTRY_EVENTS;
            events.global = &Impl::onGlobal;
            events.global_remove = &Impl::onGlobalRemove;
            return events;
        }();
        pw_registry_add_listener(registry, &registryListener, &registryEvents, this);
    }

    // One EnumFormat per size, in the order offered: the session's format search takes the first of ours that the
    // consumer accepts, so a client that asks for no size gets the first, and one that asks for a size gets it.
    std::vector<spa_pod const*> formatParams(spa_pod_builder& builder, std::vector<FrameSize> const& sizes) const
    {
        std::vector<spa_pod const*> params;
        for (FrameSize size : sizes) {
            spa_rectangle const rectangle{static_cast<std::uint32_t>(size.width),
                                          static_cast<std::uint32_t>(size.height)};
            spa_fraction const rate{static_cast<std::uint32_t>(framesPerSecond), 1};
            spa_pod_frame frame{};
            spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
            spa_pod_builder_add(
                &builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
                SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
                SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
                SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&rectangle), SPA_FORMAT_VIDEO_framerate,
                SPA_POD_Fraction(&rate), 0);
            auto* pod = static_cast<spa_pod const*>(spa_pod_builder_pop(&builder, &frame));
            if (!pod)
                throw std::runtime_error("Cannot build the video formats");
            params.push_back(pod);
        }
        return params;
    }

    // The client proxies and the registry, which go after the stream and before the connection.
    void releaseRegistry()
    {
        for (auto& entry : clients)
            releaseClient(*entry.second);
        clients.clear();
        if (registry) {
            spa_hook_remove(&registryListener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
            registry = nullptr;
        }
    }

    // Closed before the pointer goes: the loop thread reads it until the close has ended that thread.
    void teardown()
    {
        if (connection)
            connection->close();
        connection.reset();
        loop = nullptr;
        stream = nullptr;
    }

    static void releaseClient(Client& client)
    {
        if (client.proxy) {
            spa_hook_remove(&client.listener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(client.proxy));
            client.proxy = nullptr;
        }
    }

    // The daemon went away (or refused us): nobody can read any more. Called by the connection, once.
    void lostDaemon()
    {
        for (auto& entry : clients)
            releaseClient(*entry.second);
        clients.clear();
        nodeClients.clear();
        links.clear();
        {
            std::lock_guard<std::mutex> lock(sizeMutex);
            negotiated = {};
        }
        setStreaming(false);
        updateConsumers();
        // A node that never got published is the constructor's failure, which its caller hears of as such.
        if (published && !closing() && callbacks.daemonLost)
            callbacks.daemonLost();
    }

    void setStreaming(bool value)
    {
        if (streaming == value)
            return;
        streaming = value;
        if (!value && sizesPending && stream && connected() && !closing()) {
            try {
                offerSizes();
            } catch (...) {
                // The old list stays; nothing may leave the loop's thread.
            }
        }
        if (!closing() && callbacks.streamingChanged)
            callbacks.streamingChanged(value);
    }

    // Publishes options.sizes as the port's formats. With the loop's lock held.
    void offerSizes()
    {
        sizesPending = false;
        offer(options.sizes);
    }

    void offer(std::vector<FrameSize> const& sizes)
    {
        std::vector<std::uint8_t> storage(4096 + 512 * sizes.size());
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage.data(), static_cast<std::uint32_t>(storage.size()));
        std::vector<spa_pod const*> params = formatParams(builder, sizes);
        pw_stream_update_params(stream, params.data(), static_cast<std::uint32_t>(params.size()));
    }

    // With the loop's lock held. Changed formats make the daemon negotiate the node's links again. While readers
    // read, only the size they read is offered, so that the new negotiation keeps it (a reader that takes a range
    // of sizes would otherwise be moved to the first of the list) and changes the rate alone; the whole list comes
    // back once the last of them has left, as a list set meanwhile does.
    void changeRate(int rate)
    {
        if (rate == framesPerSecond)
            return;
        framesPerSecond = rate;
        if (!stream || !connected() || closing())
            return;
        FrameSize running;
        {
            std::lock_guard<std::mutex> lock(sizeMutex);
            running = negotiated;
        }
        if (streaming && running.width > 0) {
            sizesPending = true;
            offer({running});
        } else {
            offerSizes();
        }
    }

    void updateConsumers()
    {
        std::vector<int> pids;
        if (connected() && nodeId() != SPA_ID_INVALID) {
            for (Link const& link : links) {
                if (link.outputNode != nodeId())
                    continue;
                auto node = nodeClients.find(link.inputNode);
                if (node == nodeClients.end())
                    continue;
                auto client = clients.find(node->second);
                if (client == clients.end() || !client->second->infoSeen)
                    continue;
                int const pid = client->second->pid;
                if (pid > 0 && std::find(pids.begin(), pids.end(), pid) == pids.end())
                    pids.push_back(pid);
            }
        }
        if (pids == consumers)
            return;
        consumers = pids;
        if (!closing() && callbacks.consumersChanged)
            callbacks.consumersChanged(std::move(pids));
    }

    static void onGlobal(void* data, std::uint32_t id, std::uint32_t permissions, char const* type,
                         std::uint32_t version, spa_dict const* props)
    {
        auto* self = static_cast<Impl*>(data);
        if (!props || self->closing())
            return;
        if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
            Link link;
            link.id = id;
            link.outputNode = parseId(spa_dict_lookup(props, PW_KEY_LINK_OUTPUT_NODE));
            link.inputNode = parseId(spa_dict_lookup(props, PW_KEY_LINK_INPUT_NODE));
            self->links.push_back(link);
            self->updateConsumers();
        } else if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
            std::uint32_t const client = parseId(spa_dict_lookup(props, PW_KEY_CLIENT_ID));
            if (client != SPA_ID_INVALID) {
                self->nodeClients[id] = client;
                self->updateConsumers();
            }
        } else if (std::strcmp(type, PW_TYPE_INTERFACE_Client) == 0) {
            self->addClient(id, props);
        }
    }

    void addClient(std::uint32_t id, spa_dict const* props)
    {
        auto client = std::make_unique<Client>();
        client->owner = this;
        client->id = id;
        client->securityPid = parseInt(spa_dict_lookup(props, PW_KEY_SEC_PID), 0);
        client->proxy =
            static_cast<pw_client*>(pw_registry_bind(registry, id, PW_TYPE_INTERFACE_Client, PW_VERSION_CLIENT, 0));
        if (client->proxy) {
            static pw_client_events const clientEvents = [] {
                pw_client_events events{};
                events.version = PW_VERSION_CLIENT_EVENTS;
                events.info = &Impl::onClientInfo;
                return events;
            }();
            pw_client_add_listener(client->proxy, &client->listener, &clientEvents, client.get());
        } else {
            client->pid = client->securityPid;
            client->infoSeen = true;
        }
        clients[id] = std::move(client);
    }

    static void onClientInfo(void* data, pw_client_info const* info)
    {
        auto* client = static_cast<Client*>(data);
        Impl* self = client->owner;
        if (self->closing() || !info->props)
            return;
        // The process identifier the application states (the one it knows itself by, also in a sandbox), or the
        // one the daemon read from the socket when it states none.
        client->pid = parseInt(spa_dict_lookup(info->props, PW_KEY_APP_PROCESS_ID),
                               parseInt(spa_dict_lookup(info->props, PW_KEY_SEC_PID), client->securityPid));
        client->infoSeen = true;
        self->updateConsumers();
    }

    static void onGlobalRemove(void* data, std::uint32_t id)
    {
        auto* self = static_cast<Impl*>(data);
        if (self->closing())
            return;
        auto const link =
            std::find_if(self->links.begin(), self->links.end(), [id](Link const& link) { return link.id == id; });
        if (link != self->links.end()) {
            if (self->nodeId() != SPA_ID_INVALID && link->outputNode == self->nodeId())
                self->consumerLeft();
            self->links.erase(link);
        }
        self->nodeClients.erase(id);
        auto client = self->clients.find(id);
        if (client != self->clients.end()) {
            releaseClient(*client->second);
            self->clients.erase(client);
        }
        self->updateConsumers();
    }

    static void onStateChanged(void* data, pw_stream_state old, pw_stream_state state, char const* error)
    {
        auto* self = static_cast<Impl*>(data);
        if (self->closing())
            return;
        if (!self->nodeSeen && self->nodeId() != SPA_ID_INVALID) {
            self->nodeSeen = true;
            self->updateConsumers();
        }
        // The connection has told the loss already.
        if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
            return;
        self->setStreaming(state == PW_STREAM_STATE_STREAMING);
    }

    static void onParamChanged(void* data, std::uint32_t id, spa_pod const* param)
    {
        auto* self = static_cast<Impl*>(data);
        if (self->closing() || id != SPA_PARAM_Format)
            return;
        if (!param) {
            std::lock_guard<std::mutex> lock(self->sizeMutex);
            self->negotiated = {};
            return;
        }
        spa_video_info_raw info{};
        std::uint32_t mediaType = 0;
        std::uint32_t mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
            mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0) {
            pw_stream_set_error(self->stream, -EINVAL, "unsupported format");
            return;
        }
        FrameSize const size{static_cast<int>(info.size.width), static_cast<int>(info.size.height)};
        std::uint32_t const stride = info.size.width * 4;

        std::uint8_t storage[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
        spa_pod const* params[2];
        params[0] = static_cast<spa_pod const*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
            SPA_POD_Int(static_cast<int>(stride * info.size.height)), SPA_PARAM_BUFFERS_stride,
            SPA_POD_Int(static_cast<int>(stride)), SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
        params[1] = static_cast<spa_pod const*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
            SPA_PARAM_META_size, SPA_POD_Int(static_cast<int>(sizeof(spa_meta_header)))));
        pw_stream_update_params(self->stream, params, 2);
        {
            std::lock_guard<std::mutex> lock(self->sizeMutex);
            self->negotiated = size;
        }
        if (self->callbacks.formatChosen)
            self->callbacks.formatChosen(size);
    }

    static void onAddBuffer(void* data, pw_buffer* buffer)
    {
        auto* self = static_cast<Impl*>(data);
        self->buffers.push_back(buffer);
        self->mostFree = self->buffers.size();
    }

    static void onRemoveBuffer(void* data, pw_buffer* buffer)
    {
        auto* self = static_cast<Impl*>(data);
        self->buffers.erase(std::remove(self->buffers.begin(), self->buffers.end(), buffer), self->buffers.end());
        self->mostFree = self->buffers.size();
    }

    // Whether a consumer still reads the buffer: each consumer counts itself in the buffer's busy metadata from
    // the cycle it receives the buffer until it gives it back, and the stream does not hand out a buffer whose
    // count is not zero.
    static bool held(pw_buffer* buffer)
    {
        auto* busy = static_cast<spa_meta_busy*>(
            spa_buffer_find_meta_data(buffer->buffer, SPA_META_Busy, sizeof(spa_meta_busy)));
        return busy && __atomic_load_n(&busy->count, __ATOMIC_ACQUIRE) > 0;
    }

    // The buffers nobody reads. The one of the last cycle counts: the stream takes it back in the next.
    std::size_t freeBuffers() const
    {
        return static_cast<std::size_t>(
            std::count_if(buffers.begin(), buffers.end(), [](pw_buffer* buffer) { return !held(buffer); }));
    }

    // How many free buffers a frame must leave untouched (see pushLocked): two of a large enough set, fewer of a
    // small one, and never more than the buffers seen free since a consumer left, less one to send with.
    std::size_t reserve() const
    {
        std::size_t const wanted = buffers.size() >= 5 ? 2 : buffers.size() >= 3 ? 1 : 0;
        return std::min(wanted, mostFree > 0 ? mostFree - 1 : 0);
    }

    // A consumer's link went away. A consumer that dies never gives back the buffers it held, and the daemon
    // keeps the same buffers on the port for the links that remain; those buffers are lost until the port gets
    // new ones. The reserve is counted again among the buffers that are free from now on.
    void consumerLeft()
    {
        if (stream && connected())
            mostFree = freeBuffers();
    }

    bool push(std::uint8_t const* bgra, int width, int height, std::size_t bytesPerRow, std::int64_t pts)
    {
        if (!bgra || width <= 0 || height <= 0 || bytesPerRow < static_cast<std::size_t>(width) * 4)
            return false;
        pw_thread_loop_lock(loop);
        bool const sent = pushLocked(bgra, width, height, bytesPerRow, pts);
        pw_thread_loop_unlock(loop);
        return sent;
    }

    // The copy happens with the loop's lock held: a format change on the loop's thread frees the buffers.
    //
    // All consumers share the port's buffers, and a consumer holds each buffer it receives until it is done with
    // it, so a slow consumer holds more and more of them and the frames wait for it. Should it die then, the
    // buffers it held never come free again (nothing gives a dead consumer's buffers back), and if that was all
    // of them, nobody ever gets another frame. So a frame goes out only when it leaves a reserve of free buffers
    // that no consumer has: whichever consumer dies, the others go on with those.
    bool pushLocked(std::uint8_t const* bgra, int width, int height, std::size_t bytesPerRow, std::int64_t pts)
    {
        if (closing() || !connected() || !stream || !streaming)
            return false;
        {
            std::lock_guard<std::mutex> lock(sizeMutex);
            if (negotiated.width != width || negotiated.height != height)
                return false;
        }
        std::size_t const free = freeBuffers();
        mostFree = std::max(mostFree, free);
        if (free < reserve() + 1)
            return false;
        // The stream hands out its buffers in turn and refuses one a consumer still holds.
        pw_buffer* buffer = nullptr;
        for (std::size_t attempt = 0; attempt < buffers.size() && !buffer; ++attempt)
            buffer = pw_stream_dequeue_buffer(stream);
        if (!buffer) {
            // The free one is the buffer of the last cycle, which the stream takes back only in the next: run a
            // cycle without a frame, and the next frame has it.
            pw_stream_trigger_process(stream);
            return false;
        }
        spa_buffer* spaBuffer = buffer->buffer;
        spa_data& plane = spaBuffer->datas[0];
        std::size_t const stride = static_cast<std::size_t>(width) * 4;
        std::size_t const frameBytes = stride * static_cast<std::size_t>(height);
        if (!plane.data || plane.maxsize < frameBytes) {
            // Not a buffer of this format: hand it back empty.
            if (plane.chunk)
                plane.chunk->size = 0;
            pw_stream_queue_buffer(stream, buffer);
            return false;
        }
        auto* target = static_cast<std::uint8_t*>(plane.data);
        if (bytesPerRow == stride) {
            std::memcpy(target, bgra, frameBytes);
        } else {
            for (int row = 0; row < height; ++row)
                std::memcpy(target + row * stride, bgra + row * bytesPerRow, stride);
        }
        plane.chunk->offset = 0;
        plane.chunk->size = static_cast<std::uint32_t>(frameBytes);
        plane.chunk->stride = static_cast<std::int32_t>(stride);
        plane.chunk->flags = 0;
        if (auto* header = static_cast<spa_meta_header*>(
                spa_buffer_find_meta_data(spaBuffer, SPA_META_Header, sizeof(spa_meta_header)))) {
            header->flags = 0;
            header->offset = 0;
            header->pts = pts;
            header->dts_offset = 0;
            header->seq = sequence++;
        }
        pw_stream_queue_buffer(stream, buffer);
        pw_stream_trigger_process(stream);
        return true;
    }
};

VideoSourceNode::VideoSourceNode(NodeOptions const& options, Callbacks callbacks) : d(std::make_unique<Impl>())
{
    checkSizes(options.sizes);
    if (options.nodeName.empty())
        throw std::invalid_argument("A video source node needs a name");
    if (options.framesPerSecond <= 0 || options.framesPerSecond > 1000)
        throw std::invalid_argument("Invalid frame rate " + std::to_string(options.framesPerSecond));
    d->callbacks = std::move(callbacks);
    d->options = options;
    d->framesPerSecond = options.framesPerSecond;
    d->start(options);
}

VideoSourceNode::~VideoSourceNode() = default;

void VideoSourceNode::setSizes(std::vector<FrameSize> const& sizes)
{
    checkSizes(sizes);
    pw_thread_loop_lock(d->loop);
    d->options.sizes = sizes;
    if (d->streaming) {
        d->sizesPending = true;
    } else if (d->stream && d->connected() && !d->closing()) {
        try {
            d->offerSizes();
        } catch (...) {
            pw_thread_loop_unlock(d->loop);
            throw;
        }
    }
    pw_thread_loop_unlock(d->loop);
}

void VideoSourceNode::setFramesPerSecond(int framesPerSecond)
{
    if (framesPerSecond <= 0 || framesPerSecond > 1000)
        throw std::invalid_argument("Invalid frame rate " + std::to_string(framesPerSecond));
    pw_thread_loop_lock(d->loop);
    try {
        d->changeRate(framesPerSecond);
    } catch (...) {
        pw_thread_loop_unlock(d->loop);
        throw;
    }
    pw_thread_loop_unlock(d->loop);
}

void VideoSourceNode::setDescription(std::string const& description)
{
    spa_dict_item const items[] = {SPA_DICT_ITEM_INIT(PW_KEY_NODE_DESCRIPTION, description.c_str())};
    spa_dict const dict = SPA_DICT_INIT_ARRAY(items);
    pw_thread_loop_lock(d->loop);
    if (d->stream)
        pw_stream_update_properties(d->stream, &dict);
    pw_thread_loop_unlock(d->loop);
}

int VideoSourceNode::framesPerSecond() const
{
    pw_thread_loop_lock(d->loop);
    int const rate = d->framesPerSecond;
    pw_thread_loop_unlock(d->loop);
    return rate;
}

bool VideoSourceNode::pushFrame(std::uint8_t const* bgra, int width, int height, std::size_t bytesPerRow,
                                std::int64_t ptsNanoseconds)
{
    return d->push(bgra, width, height, bytesPerRow, ptsNanoseconds);
}

void VideoSourceNode::disconnectConsumer(int pid)
{
    pw_thread_loop_lock(d->loop);
    if (d->connected() && !d->closing() && d->registry && d->nodeId() != SPA_ID_INVALID) {
        for (Impl::Link const& link : d->links) {
            if (link.outputNode != d->nodeId())
                continue;
            auto node = d->nodeClients.find(link.inputNode);
            if (node == d->nodeClients.end())
                continue;
            auto client = d->clients.find(node->second);
            if (client != d->clients.end() && client->second->infoSeen && client->second->pid == pid)
                pw_registry_destroy(d->registry, link.id);
        }
    }
    pw_thread_loop_unlock(d->loop);
}

FrameSize VideoSourceNode::negotiatedSize() const
{
    std::lock_guard<std::mutex> lock(d->sizeMutex);
    return d->negotiated;
}

} // namespace platform::pipewire
