#include "camera_extension/camera_extension_provider_source.h"

#include "camera_extension/device_source.h"
#include "camera_extension/log.h"
#include "camera_extension/pixel_buffer.h"
#include "camera_extension/settings.h"
#include "camera_extension/sink_stream.h"
#include "camera_extension/stream_format_factory.h"
#include "camera_extension/stream_source.h"

#include "platform/cmio/other_producer.h"
#include "platform/cmio/runtime_folder.h"
#include "platform/cmio/server.h"
#include "platform/executor/serial_queue.h"
#include "platform/pipewire/video_source_node.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <set>
#include <stdexcept>

namespace camera_extension {

namespace {

// What the node offers: the source stream's formats (the forced one alone while a size is forced), then every
// standard size not among them. A reader that asks for no size gets the first, the forced size, and the main
// program's frames unscaled; one that asks for another size gets that, and the device's output follows it (see
// applySize), so every size offered is one the node really delivers.
std::vector<platform::pipewire::FrameSize> nodeSizes(std::vector<StreamFormatPtr> const& formats)
{
    std::vector<platform::pipewire::FrameSize> sizes;
    auto const add = [&](int width, int height) {
        platform::pipewire::FrameSize const size{width, height};
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    };
    for (StreamFormatPtr const& format : formats)
        add(format->width(), format->height());
    static std::vector<StreamFormatPtr> const standard = StreamFormatFactory().createFormats();
    for (StreamFormatPtr const& format : standard)
        add(format->width(), format->height());
    return sizes;
}

// The provider's queue: it drops what is pending when it stops, and a task that fails is logged.
platform::executor::SerialQueue::Options queueOptions()
{
    platform::executor::SerialQueue::Options options;
    options.name = "vz-cam-provider";
    options.failed = [](char const* what) { logError("Queued work failed: %s", what); };
    return options;
}

} // namespace

CameraExtensionProviderSource::Options CameraExtensionProviderSource::Options::fromEnvironment()
{
    Options options;
    options.bundleId = bundleIdentifier().toStdString();
    options.nodeName = platform::cmio::cameraNodeName();
    options.waitingFramePath = DeviceSource::Options().waitingFramePath;
    options.mainProgram = platform::cmio::registeredMainProgram();
    return options;
}

struct CameraExtensionProviderSource::Impl : platform::cmio::IServerHandler, ISourceStreamOutput
{
    CameraExtensionProviderSource& provider;
    Options const options;
    std::unique_ptr<DeviceSource> device;
    platform::executor::SerialQueue queue{queueOptions()};
    platform::cmio::Server server{*this};

    mutable std::mutex nodeMutex;
    std::shared_ptr<platform::pipewire::VideoSourceNode> node;
    // Under nodeMutex: the name the node is described by, the kept one until the main program tells another.
    std::string cameraName = Settings().loadCameraName();
    // Queue thread only: the node's consumers as last reported, and those refused; which node is the current one
    // (a lost daemon's report from an older one is no news); the property values the main program was last told
    // of.
    std::vector<int> consumerPids;
    std::set<int> refusedPids;
    std::uint64_t nodeGeneration = 0;
    std::vector<std::uint8_t> toldClients;
    std::vector<std::uint8_t> toldForce;
    int toldRate = 0;

    // Server thread only: the open connections of the link as the kernel described them, whether each is the
    // main program's, and the last time another program fed the camera or asked to while the main program had
    // it ('hold'), with the connections already reported refused.
    struct Peer
    {
        platform::cmio::Client client;
        bool mainProgram = false;
    };
    std::map<std::uint64_t, Peer> peers;
    platform::cmio::OtherProducer otherProducer;
    std::set<std::uint64_t> reportedRefusals;

    Impl(CameraExtensionProviderSource& owner, Options const& givenOptions) : provider(owner), options(givenOptions) {}

    std::shared_ptr<platform::pipewire::VideoSourceNode> currentNode() const
    {
        std::lock_guard<std::mutex> lock(nodeMutex);
        return node;
    }

    // On the queue.
    void publishNode()
    {
        platform::pipewire::NodeOptions nodeOptions;
        nodeOptions.nodeName = options.nodeName;
        nodeOptions.vendor = platform::cmio::cameraVendorName();
        {
            std::lock_guard<std::mutex> lock(nodeMutex);
            nodeOptions.description = cameraName;
        }
        nodeOptions.sizes = nodeSizes(device->streamSource().formats());
        nodeOptions.framesPerSecond = device->frameRate();

        std::uint64_t const generation = ++nodeGeneration;
        platform::pipewire::VideoSourceNode::Callbacks callbacks;
        // The node calls these on its own thread, where calling back into it would deadlock: all of it goes
        // through the queue.
        callbacks.formatChosen = [this](platform::pipewire::FrameSize size) {
            queue.post([this, size] {
                applySize(size);
                tellChanges();
            });
        };
        callbacks.daemonLost = [this, generation] { queue.post([this, generation] { onDaemonLost(generation); }); };
        callbacks.streamingChanged = [this](bool streaming) {
            queue.post([this, streaming] {
                if (streaming)
                    device->streamSource().startStream();
                else
                    device->streamSource().stopStream();
            });
        };
        callbacks.consumersChanged = [this](std::vector<int> pids) {
            queue.post([this, pids = std::move(pids)] { onConsumersChanged(pids); });
        };
        try {
            auto created = std::make_shared<platform::pipewire::VideoSourceNode>(nodeOptions, std::move(callbacks));
            // Sizes forced and a rate told while the node was being made.
            created->setSizes(nodeSizes(device->streamSource().formats()));
            created->setFramesPerSecond(device->frameRate());
            {
                std::lock_guard<std::mutex> lock(nodeMutex);
                node = std::move(created);
            }
            // A name told while the node was being made.
            applyCameraName();
            logInfo("Camera node %s published", options.nodeName.c_str());
        } catch (std::exception const& error) {
            logError("Unable to publish the camera node: %s", error.what());
            queue.postAfter(std::chrono::milliseconds(options.nodeRetryMilliseconds), [this] { publishNode(); });
        }
    }

    // On the queue. The node is of no use any more: whoever read it has been told it ended (streaming and the
    // consumers went first, through the queue). A new one is made as soon as the daemon answers again.
    void onDaemonLost(std::uint64_t generation)
    {
        if (generation != nodeGeneration)
            return;
        logError("Lost the PipeWire daemon: the camera node is published again once it is back");
        std::shared_ptr<platform::pipewire::VideoSourceNode> gone;
        {
            std::lock_guard<std::mutex> lock(nodeMutex);
            gone = std::move(node);
        }
        gone.reset();
        queue.postAfter(std::chrono::milliseconds(options.nodeRetryMilliseconds), [this] { publishNode(); });
    }

    // On the queue. The device makes frames of the size the reader negotiated; as the node has one format for
    // all its readers, that is the size of every frame it sends. A size the source stream does not list (one of
    // the standard sizes while another is forced) is set on the device directly.
    void applySize(platform::pipewire::FrameSize size)
    {
        if (size.width <= 0 || size.height <= 0)
            return;
        device->streamSource().setActiveFormatWithWidth(size.width, size.height);
        device->setResolution(size.width, size.height);
    }

    // On the queue: after a force began, ended or changed, which sets the device's output to the forced size.
    void applyNegotiatedSize()
    {
        if (auto current = currentNode())
            applySize(current->negotiatedSize());
    }

    // On the queue: the main program told another name.
    void applyCameraName()
    {
        std::string name;
        {
            std::lock_guard<std::mutex> lock(nodeMutex);
            name = cameraName;
        }
        if (auto current = currentNode())
            current->setDescription(name);
    }

    // Server thread: the name is kept before it is answered, so that the next start describes the node by it.
    int setCameraName(std::vector<std::uint8_t> const& value)
    {
        std::string const name(value.begin(), value.end());
        if (!isValidCameraName(name)) {
            logError("Camera name of %zu bytes refused", value.size());
            return platform::cmio::status::invalidArgument;
        }
        {
            std::lock_guard<std::mutex> lock(nodeMutex);
            if (name == cameraName)
                return platform::cmio::status::ok;
            cameraName = name;
        }
        Settings().saveCameraName(name);
        logInfo("Camera name changed");
        queue.post([this] { applyCameraName(); });
        return platform::cmio::status::ok;
    }

    // On the queue: the main program told its output rate. The node offers it, and its readers are negotiated
    // again at it.
    void applyFrameRate()
    {
        auto current = currentNode();
        if (!current)
            return;
        try {
            current->setFramesPerSecond(device->frameRate());
        } catch (std::exception const& error) {
            logError("Unable to offer %d frames a second: %s", device->frameRate(), error.what());
        }
    }

    // On the queue. Tells the main program's connections which of the device's properties changed since they
    // were last told.
    void tellChanges()
    {
        std::vector<platform::cmio::Selector> changed;
        std::vector<std::uint8_t> clients = device->clientsInfo();
        if (clients != toldClients) {
            toldClients = std::move(clients);
            changed.push_back(platform::cmio::makeFourCC('c', 'l', 'i', 'e'));
        }
        std::vector<std::uint8_t> force = encodeForceResolution(device->forceResolutionInfo());
        if (force != toldForce) {
            toldForce = std::move(force);
            changed.push_back(platform::cmio::makeFourCC('f', 'o', 'r', 'e'));
        }
        int const rate = device->frameRate();
        if (rate != toldRate) {
            toldRate = rate;
            changed.push_back(platform::cmio::makeFourCC('r', 'a', 't', 'e'));
        }
        if (!changed.empty())
            server.notifyPropertiesChanged(platform::cmio::Server::deviceId, changed);
    }

    // On the queue. A process counts once however many links it holds.
    void onConsumersChanged(std::vector<int> const& pids)
    {
        std::set<int> const now(pids.begin(), pids.end());
        std::set<int> const before(consumerPids.begin(), consumerPids.end());
        for (int pid : std::set<int>(before)) {
            if (now.count(pid))
                continue;
            if (refusedPids.erase(pid) == 0)
                provider.disconnectClient(pid);
        }
        std::vector<int> added;
        for (int pid : pids)
            if (!before.count(pid) && std::find(added.begin(), added.end(), pid) == added.end())
                added.push_back(pid);
        consumerPids.assign(now.begin(), now.end());
        for (int pid : added) {
            if (provider.connectClient(pid))
                continue;
            refusedPids.insert(pid);
            if (auto current = currentNode())
                current->disconnectConsumer(pid);
        }
        tellChanges();
    }

    // ISourceStreamOutput: from the device's threads.
    void formatsChanged(std::vector<StreamFormatPtr> const& formats) override
    {
        if (auto current = currentNode())
            current->setSizes(nodeSizes(formats));
    }

    bool sendSampleBuffer(SampleBuffer const& sample, bool, std::int64_t hostTimeInNanoseconds) override
    {
        auto current = currentNode();
        if (!current || !sample.pixelBuffer())
            return false;
        media::PixelBuffer& image = *sample.pixelBuffer();
        PixelBufferLock const lock(image);
        return current->pushFrame(image.baseAddress(), image.width(), image.height(), image.bytesPerRow(),
                                  hostTimeInNanoseconds);
    }

    // IServerHandler: from the server's thread. The main program's connections are not clients of the device:
    // the list holds the desktop's readers, and the server keeps its own limit of connections. Another program
    // of the user may connect too; it feeds the camera only while the main program is not connected.
    bool acceptClient(platform::cmio::Client const& client) override
    {
        bool const mainProgram = platform::cmio::isRegisteredProgram(client.executable, options.mainProgram);
        logInfo("Camera link: connection from %d (%s)%s", int(client.pid), client.executable.c_str(),
                mainProgram ? ", the main program" : "");
        peers[client.id] = {client, mainProgram};
        if (mainProgram)
            cutOffOtherProducer(client);
        return true;
    }

    void clientGone(platform::cmio::Client const& client) override
    {
        logInfo("Camera link: %d disconnected", int(client.pid));
        peers.erase(client.id);
        reportedRefusals.erase(client.id);
    }

    bool isMainProgram(std::uint64_t id) const
    {
        auto const found = peers.find(id);
        return found != peers.end() && found->second.mainProgram;
    }

    // A connection of the main program, if one is open.
    platform::cmio::Client const* connectedMainProgram() const
    {
        for (auto const& [id, peer] : peers)
            if (peer.mainProgram)
                return &peer.client;
        return nullptr;
    }

    // The main program connected: another program that feeds the camera stops now, not when the main program
    // gets round to starting the sink.
    void cutOffOtherProducer(platform::cmio::Client const& mainProgram)
    {
        SinkStream* sink = device->streamSink();
        if (!sink)
            return;
        SinkClient const holder = sink->runningClient();
        if (holder.id == 0 || holder.mainProgram)
            return;
        sink->stopStream();
        tookOver(holder, mainProgram);
    }

    // The other program's sink is stopped: its link is told, and the main program can read who it was.
    void tookOver(SinkClient const& holder, platform::cmio::Client const& mainProgram)
    {
        server.stopSinkOf(holder.id);
        logError("Camera link: %d (%s) fed the camera; it is cut off for the main program (%d)", int(holder.pid),
                 holder.executable.c_str(), int(mainProgram.pid));
        report(platform::cmio::OtherProducer::cutOff, holder.pid, holder.executable, mainProgram.pid);
    }

    void report(platform::cmio::OtherProducer::Kind kind, std::int32_t pid, std::string const& executable,
                std::int32_t mainPid)
    {
        otherProducer.serial = otherProducer.serial + 1 == 0 ? 1 : otherProducer.serial + 1;
        otherProducer.kind = kind;
        otherProducer.pid = pid;
        otherProducer.mainPid = mainPid;
        otherProducer.executable = executable;
        server.notifyPropertiesChanged(platform::cmio::Server::deviceId, {platform::cmio::otherProducerSelector});
    }
    void serverTrouble(std::string const& message) override { logError("Camera link: %s", message.c_str()); }
    std::string deviceName() override { return device->localizedName(); }
    std::string deviceUniqueId() override { return device->deviceID(); }
    std::vector<std::string> availableProperties() override
    {
        std::vector<std::string> names = device->availableProperties();
        names.push_back(platform::cmio::otherProducerProperty);
        names.push_back(kPropertyCameraName);
        return names;
    }

    bool propertyData(std::string const& name, std::vector<std::uint8_t>& value) override
    {
        if (name == platform::cmio::otherProducerProperty) {
            value = otherProducer.encode();
            return true;
        }
        if (name == kPropertyCameraName) {
            std::lock_guard<std::mutex> lock(nodeMutex);
            value.assign(cameraName.begin(), cameraName.end());
            return true;
        }
        DeviceProperties const answer = device->devicePropertiesForProperties({name});
        auto const found = answer.find(name);
        if (found == answer.end())
            return false;
        value = found->second;
        return true;
    }

    // The custom properties take writes, as the main program writes the client list before reading it; the forced
    // resolution and the frame rate are acted on.
    bool isPropertySettable(std::string const& name) override
    {
        return name == kPropertyClients || name == kPropertyForceResolution || name == kPropertyFrameRate ||
               name == kPropertyCameraName;
    }

    int setPropertyData(std::string const& name, std::vector<std::uint8_t> const& value) override
    {
        if (name == kPropertyCameraName)
            return setCameraName(value);
        bool const applied = device->setDeviceProperties({{name, value}});
        if (name == kPropertyForceResolution) {
            // A force sets the device's output to the forced size, which may not be what the reader negotiated.
            queue.post([this] {
                applyNegotiatedSize();
                tellChanges();
            });
        } else if (name == kPropertyFrameRate) {
            queue.post([this] {
                applyFrameRate();
                tellChanges();
            });
        }
        return applied ? platform::cmio::status::ok : platform::cmio::status::invalidArgument;
    }

    bool startSink(platform::cmio::Client const& client) override
    {
        SinkStream* sink = device->streamSink();
        if (!sink)
            return false;
        SinkClient const sinkClient{client.id, client.pid, isMainProgram(client.id), client.executable};
        if (!sinkClient.mainProgram) {
            if (platform::cmio::Client const* mainProgram = connectedMainProgram()) {
                // Told once per connection: a program that asks again and again is no news.
                if (reportedRefusals.insert(client.id).second) {
                    logError("Camera link: %d (%s) may not feed the camera: the main program (%d) has it",
                             int(client.pid), client.executable.c_str(), int(mainProgram->pid));
                    report(platform::cmio::OtherProducer::refused, client.pid, client.executable, mainProgram->pid);
                }
                return false;
            }
        }
        SinkClient displaced;
        if (!sink->authorizedToStartStreamForClient(sinkClient, &displaced))
            return false;
        if (displaced.id != 0)
            tookOver(displaced, client);
        return sink->startStream();
    }

    void stopSink(platform::cmio::Client const& client) override
    {
        SinkStream* sink = device->streamSink();
        // Only the peer the sink runs for may stop it: another one leaving must not cut the main program off.
        if (sink && sink->runningClient().id == client.id)
            sink->stopStream();
    }

    void sinkSampleReceived(std::shared_ptr<platform::cmio::SinkSample> const& sample) override
    {
        SinkStream* sink = device->streamSink();
        if (!sink || !sample)
            return;
        auto frame = std::make_shared<SinkFrame>();
        frame->client.id = sample->client().id;
        frame->client.pid = sample->client().pid;
        frame->sequenceNumber = sample->sequenceNumber();
        frame->pixelFormat = sample->pixelFormat();
        frame->width = sample->width();
        frame->height = sample->height();
        frame->bytesPerRow = sample->bytesPerRow();
        frame->data = sample->data();
        frame->presentationTimeNanoseconds = sample->presentationTimeNanoseconds();
        frame->completion = [sample] { sample->complete(); };
        sink->sampleReceived(std::move(frame));
    }
};

CameraExtensionProviderSource::CameraExtensionProviderSource(Options const& options)
    : d(std::make_unique<Impl>(*this, options))
{
    DeviceSource::Options deviceOptions;
    deviceOptions.waitingFramePath = options.waitingFramePath;
    d->device = DeviceSource::deviceWithLocalizedName(kDeviceName, deviceOptions);
    d->device->streamSource().setOutput(d.get());
    d->toldClients = d->device->clientsInfo();
    d->toldForce = encodeForceResolution(d->device->forceResolutionInfo());
    d->toldRate = d->device->frameRate();
    try {
        d->server.start(options.bundleId);
    } catch (platform::cmio::AnotherServerRuns const&) {
        d->device->streamSource().setOutput(nullptr);
        d->queue.stop();
        throw;
    } catch (std::exception const& error) {
        d->device->streamSource().setOutput(nullptr);
        d->queue.stop();
        throw std::runtime_error(std::string("Failed to add device: ") + error.what());
    }
    d->queue.post([impl = d.get()] { impl->publishNode(); });
}

CameraExtensionProviderSource::~CameraExtensionProviderSource()
{
    // The link first (it stops the sink), then the queue, so that no new node is made (its callbacks' posts are
    // dropped from then on), then the node; the device, whose timer sends through the node, last.
    d->server.stop();
    d->queue.stop();
    std::shared_ptr<platform::pipewire::VideoSourceNode> node;
    {
        std::lock_guard<std::mutex> lock(d->nodeMutex);
        node = std::move(d->node);
    }
    node.reset();
    d->device.reset();
}

bool CameraExtensionProviderSource::connectClient(std::int32_t pid)
{
    logInfo("Provider::connectClient %d", pid);
    return d->device->onClientConnected(pid);
}

void CameraExtensionProviderSource::disconnectClient(std::int32_t pid)
{
    logInfo("Provider::disconnectClient %d", pid);
    d->device->onClientDisconnected(pid);
}

std::map<std::string, std::string> CameraExtensionProviderSource::providerProperties() const
{
    return {{"manufacturer", kManufacturer}};
}

bool CameraExtensionProviderSource::setProviderProperties(std::map<std::string, std::string> const&)
{
    return true;
}

DeviceSource& CameraExtensionProviderSource::deviceSource() const
{
    return *d->device;
}

std::string CameraExtensionProviderSource::socketPath() const
{
    return d->server.socketPath();
}

bool CameraExtensionProviderSource::isNodePublished() const
{
    return d->currentNode() != nullptr;
}

} // namespace camera_extension
