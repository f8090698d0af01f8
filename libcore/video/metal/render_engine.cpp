/*
 * Picks a Vulkan device by name or default, wraps it in an engine and gives the rest of the
 * back-end its way to that device. The engine shares ownership of the device and makes the shader
 * library and Qt's instance on first use; its contexts point back to it and each makes one command
 * queue on demand. A context's factory then builds the painters, converters, uploaders and
 * downloaders, passing them the context or its engine. Lifetimes follow that chain: the engine has
 * to outlive its contexts, since they reach the device through a plain pointer to it.
 */
#include "libcore/video/metal/render_engine.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/metal/blur_painter.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/image_converter/image_converter_factory.h"
#include "libcore/video/metal/image_downloader.h"
#include "libcore/video/metal/image_uploader.h"
#include "libcore/video/metal/library.h"
#include "libcore/video/metal/painter/texture_painter.h"
#include "libcore/video/metal/pixel_downloader.h"
#include "libcore/video/metal/texture.h"
#include "libcore/video/metal/transitions/transition_renderer.h"
#include "libcore/video/metal/video_layer_painter.h"
#include "platform/metal/device.h"
#include "platform/metal/device_list.h"

#include <QGuiApplication>
#include <QVulkanInstance>
#include <QtGlobal>

#include <array>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace core::video::metal {

namespace {

// Whether the Vulkan validation layer watches the back-end's calls (for developers; it slows every call).
bool validationWanted()
{
    // Only the exact value 1 turns validation on; an unset variable or a word such as "true"
    // leaves it off.
    return qEnvironmentVariable("VZ_VULKAN_VALIDATION") == QLatin1String("1");
}

} // namespace

std::unique_ptr<render::IEngine> createRenderEngine(QString const& deviceName)
{
    platform::metal::DeviceListing const listing = platform::metal::listDevices();
    if (listing.devices.empty()) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
            << "core::video::metal::createRenderEngine: no Vulkan device ("
            << (listing.failure.isEmpty() ? QStringLiteral("the loader lists none") : listing.failure) << ")";
        return nullptr;
    }

    // -1 stands for "not chosen yet", so an empty name and an unknown name both fall through to
    // the default below.
    int index = -1;
    if (!deviceName.isEmpty()) {
        index = platform::metal::deviceIndexByName(listing.devices, deviceName);
        if (index < 0) {
            VZ_LOG(P7::Warning, vz::log::Channel::Vulkan)
                << "core::video::metal::createRenderEngine: device '" << deviceName << "' not found, using default";
        }
    }
    if (index < 0)
        index = platform::metal::defaultDeviceIndex(listing.devices);
    // Reached with a non-empty list too: devices may be present although none of them qualifies as
    // a default.
    if (index < 0) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
            << "core::video::metal::createRenderEngine: no device supports Vulkan 1.3";
        return nullptr;
    }

    platform::metal::DeviceOptions options;
    options.validation = validationWanted();
    std::shared_ptr<platform::metal::Device> device;
    // Device creation reports failure by throwing; it is turned into a null result here, so
    // callers have one failure to test for.
    try {
        device = platform::metal::Device::create(index, options);
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
            << "core::video::metal::createRenderEngine: the device '" << listing.devices[std::size_t(index)].name
            << "' cannot be used: " << error.what();
        return nullptr;
    }
    return std::make_unique<RenderEngine>(std::move(device));
}

std::vector<RenderDevice> renderDeviceList()
{
    // The temporary listing lives until the call has returned, and the entries copy the names they
    // need. Its failure text is dropped here, so a missing driver shows only as an empty list.
    return renderDevicesOf(platform::metal::listDevices().devices);
}

std::vector<RenderDevice> renderDevicesOf(std::vector<platform::metal::DeviceDescription> const& descriptions)
{
    // Negative when no device qualifies, an empty list included; then no entry is marked as
    // default. With two devices of the default's name, both entries are marked.
    int const defaultIndex = platform::metal::defaultDeviceIndex(descriptions);
    QString const defaultName = defaultIndex < 0 ? QString() : descriptions[std::size_t(defaultIndex)].name;

    std::vector<RenderDevice> devices;
    devices.reserve(descriptions.size());
    for (auto const& description : descriptions) {
        RenderDevice device;
        device.name = description.name;
        // By name, as createRenderEngine finds a device: the settings store the name.
        device.isDefault = defaultIndex >= 0 && description.name == defaultName;
        // Vulkan does not say whether a device can be unplugged.
        device.isRemovable = false;
        devices.push_back(std::move(device));
    }
    return devices;
}

Vendor vendorFromDevice(QString const& deviceName)
{
    static std::array<std::pair<char const*, Vendor>, 4> const kVendors = {{
        {"NVIDIA", Vendor::Nvidia},
        {"Intel", Vendor::Intel},
        {"AMD", Vendor::Amd},
        {"ATI", Vendor::Amd},
    }};
    // The first match wins, so the order of the table counts: without regard to case, "ATI" is
    // also found inside "Corporation", but "NVIDIA Corporation" has already returned Nvidia by
    // then.
    for (auto const& [name, vendor] : kVendors) {
        if (deviceName.contains(QLatin1String(name), Qt::CaseInsensitive))
            return vendor;
    }
    return Vendor::Other;
}

// --- RenderEngine ---

class RenderEngine::Impl
{
public:
    explicit Impl(std::shared_ptr<platform::metal::Device> device) : device(std::move(device)) {}

    // Declared before the library and the Qt instance, so that it is destroyed after them even
    // without the explicit resets in the engine's destructor.
    std::shared_ptr<platform::metal::Device> const device;
    std::once_flag libraryMade;
    std::unique_ptr<Library> library;
    std::once_flag qtInstanceMade;
    std::unique_ptr<QVulkanInstance> qtInstance;
};

RenderEngine::RenderEngine(std::shared_ptr<platform::metal::Device> device)
    : IEngine(render::Type::Metal), d(std::make_unique<Impl>(std::move(device)))
{
    if (!d->device)
        throw std::invalid_argument("The Vulkan render engine needs a device.");
    VZ_LOG(P7::Info, vz::log::Channel::Vulkan)
        << "Video core: created metal::RenderEngine with device '" << d->device->description().name << "'";
}

RenderEngine::~RenderEngine()
{
    // Qt's view of the instance and the library's modules before the device they were made on.
    d->qtInstance.reset();
    d->library.reset();
}

int RenderEngine::mainAdapterId()
{
    return 0;
}

std::shared_ptr<render::IContext> RenderEngine::createContext(int)
{
    return std::make_shared<RenderContext>(this);
}

std::shared_ptr<platform::metal::Device> const& RenderEngine::device() const
{
    return d->device;
}

Library* RenderEngine::library() const
{
    // Threads that arrive during the first call wait for it to end. If making the library throws,
    // the flag stays unset and the next caller tries again.
    std::call_once(d->libraryMade, [this] { d->library = std::make_unique<Library>(d->device); });
    return d->library.get();
}

QVulkanInstance* RenderEngine::qtInstance() const
{
    // A failure inside returns normally and so uses up the flag: a first call made before the
    // QGuiApplication exists leaves this null for the engine's whole life.
    std::call_once(d->qtInstanceMade, [this] {
        // Qt makes its Vulkan instances through the platform of a GUI application.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "Qt takes a Vulkan instance only in a GUI application";
            return;
        }
        auto instance = std::make_unique<QVulkanInstance>();
        // Has to come before create(), which then adopts the engine's instance instead of making a
        // second one. Qt does not destroy an adopted instance; it stays the device's.
        instance->setVkInstance(d->device->instance());
        if (instance->create())
            d->qtInstance = std::move(instance);
        else
            VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
                << "Qt does not take the Vulkan instance: error " << int(instance->errorCode());
    });
    return d->qtInstance.get();
}

// --- RenderContext ---

class RenderContext::Impl
{
public:
    explicit Impl(RenderEngine* engine) : engine(engine) {}

    // Not owned. Nothing here keeps the engine alive, and device(), isHealthy() and the making of
    // the queue all go through this pointer.
    RenderEngine* const engine;
    // Guards the queue below; both are mutable because the const commandQueue() fills it in on
    // first use.
    mutable std::mutex queueMutex;
    mutable std::shared_ptr<CommandQueue> queue;
    std::shared_ptr<render::IFactory> factory;
};

RenderContext::RenderContext(RenderEngine* engine) : d(std::make_unique<Impl>(engine))
{
    if (!engine)
        throw std::invalid_argument("A Vulkan render context needs its engine.");
    // The factory gets a plain pointer back to its owner; a shared one would form a cycle, and
    // neither would be freed.
    d->factory = std::make_shared<RenderFactory>(this);
}

RenderContext::~RenderContext() = default;

int RenderContext::adapterId() const
{
    return 0;
}

void RenderContext::moveToThread(QThread*) {}

bool RenderContext::isHealthy() const
{
    return d->engine->device()->isHealthy();
}

std::shared_ptr<render::IFactory> RenderContext::factory() const
{
    return d->factory;
}

render::Type RenderContext::type() const
{
    return render::Type::Metal;
}

RenderEngine* RenderContext::engine() const
{
    return d->engine;
}

std::shared_ptr<platform::metal::Device> const& RenderContext::device() const
{
    return d->engine->device();
}

std::shared_ptr<CommandQueue> RenderContext::commandQueue() const
{
    // The lock covers the test and the creation together, so two threads asking at once get the
    // same queue. Callers receive a share of it, which may outlive the context.
    std::lock_guard<std::mutex> lock(d->queueMutex);
    if (!d->queue)
        d->queue = std::make_shared<CommandQueue>(device());
    return d->queue;
}

int RenderContext::mainAdapterId() const
{
    return 0;
}

// --- RenderFactory ---

RenderFactory::RenderFactory(RenderContext* context) : IFactory(context) {}

RenderFactory::~RenderFactory() = default;

render::IImageDownloader* RenderFactory::createDownloader() const
{
    // The factory keeps no pointer to the objects it makes with new, here and below, so their
    // lifetime is not its concern.
    return new ImageDownloader(metalContext());
}

render::IPixelDownloader* RenderFactory::createPixelDownloader() const
{
    return new PixelDownloader(metalContext());
}

render::IImageUploader* RenderFactory::createUploader() const
{
    return new ImageUploader(metalContext()->engine());
}

render::ITransitionRenderer* RenderFactory::createTransitionRenderer() const
{
    return new TransitionRenderer(metalContext());
}

media::IVideoSample* RenderFactory::createSample(unsigned int width, unsigned int height, char const* data) const
{
    // The first true asks for a render target, the second hands the texture to the sample.
    return new media::TextureSample(createTexture(width, height, true, data), true);
}

IPainter* RenderFactory::createPainter(media::ITexture* target) const
{
    // metalTexture() gives null for a null target or another back-end's texture, and the painter
    // is then made with a null target.
    return new TexturePainter(metalContext(), metalTexture(target));
}

render::IBlurPainter* RenderFactory::createBlurPainter() const
{
    // Blurs texture frames on the device; the software blur does nothing for them.
    return new BlurPainter(metalContext());
}

std::shared_ptr<render::IGpuLayerTransform> RenderFactory::createGpuLayerTransform(render::IContext* context) const
{
    // The layer's own context when it is one of this back-end's, else the factory's.
    auto* const own = dynamic_cast<RenderContext*>(context);
    // The cast gives null both for a null context and for one of another back-end, so either case
    // falls back to the factory's context.
    return std::make_shared<VideoLayerPainter>(own ? own : metalContext());
}

render::IConverter* RenderFactory::createImageConverter(render::IContext* context, media::PixelFormat format,
                                                        media::YUVColorSpace,
                                                        media::IVideoSampleCallback* callback) const
{
    // The kernels convert BT.601 video range whatever colour space the frame names.
    auto* const metal = dynamic_cast<RenderContext*>(context);
    return getImageConverter(metal ? metal : metalContext(), format, callback);
}

Texture* RenderFactory::createTexture(unsigned int width, unsigned int height, bool renderTarget,
                                      char const* bytes) const
{
    // A side past what a QSize holds is as oversized as one past the device's limit: the device refuses both.
    constexpr unsigned int kLargest = std::numeric_limits<int>::max();
    // Without the clamp, a width of 4294967295 would turn into -1, which Texture takes for an
    // empty size and leaves without storage or a log entry. Clamped to 2147483647, it reaches the
    // device and its refusal is logged.
    QSize const size(int(qMin(width, kLargest)), int(qMin(height, kLargest)));
    auto* const texture = new Texture(metalContext()->device(), size, renderTarget);
    // A texture whose storage was refused is still returned, with width and height 0, so callers
    // have to check nativeTexture() rather than the pointer. The length is that of tightly packed
    // rows: 1920 x 1080 needs 8294400 bytes.
    if (bytes && texture->nativeTexture())
        texture->setData(bytes, static_cast<unsigned long>(width) * 4ul * height);
    return texture;
}

RenderContext* RenderFactory::metalContext() const
{
    // The unchecked downcast holds because the constructor accepts nothing but a RenderContext.
    return static_cast<RenderContext*>(context());
}

} // namespace core::video::metal
