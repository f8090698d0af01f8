#pragma once

#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_engine.h"
#include "libcore/video/interfaces/render/i_factory.h"

#include <QString>

#include <memory>
#include <vector>

class QVulkanInstance;

namespace platform::metal {
class Device;
struct DeviceDescription;
} // namespace platform::metal

namespace core::video::metal {

class CommandQueue;
class Library;
class RenderContext;
class Texture;

// A graphics device the back-end can render on, as the settings list them.
struct RenderDevice
{
    QString name;
    // The device an empty name, or a name no device has, gives.
    bool isDefault = false;
    bool isRemovable = false;
};

enum class Vendor
{
    Nvidia = 1,
    Intel = 2,
    Amd = 3,
    Other = 4,
};

// The GPU back-end behind the render type "Metal", on Vulkan: on the device of exactly that name, else (with a
// warning) on the default device, which is a graphics processor where there is one and a CPU rasteriser only when
// it is the only device. Null when there is no Vulkan driver or device, or the device cannot be made (logged).
std::unique_ptr<render::IEngine> createRenderEngine(QString const& deviceName);

// Every Vulkan device of the system, in the loader's order; empty without a driver.
std::vector<RenderDevice> renderDeviceList();
// The entries renderDeviceList() makes of these devices: the default is the device defaultDeviceIndex() takes, and
// every device of its name.
std::vector<RenderDevice> renderDevicesOf(std::vector<platform::metal::DeviceDescription> const& devices);

// By a case-insensitive search of the device's name.
Vendor vendorFromDevice(QString const& deviceName);

// Threads: the engine, its device and its library serve every thread; the library is made once, by whichever
// thread asks first.
class RenderEngine : public render::IEngine
{
public:
    explicit RenderEngine(std::shared_ptr<platform::metal::Device> device);
    ~RenderEngine() override;

    // Always 0.
    int mainAdapterId() override;
    // A new RenderContext; the adapter is ignored.
    std::shared_ptr<render::IContext> createContext(int adapter) override;

    std::shared_ptr<platform::metal::Device> const& device() const;
    // The shader functions built into the program, loaded on first use.
    Library* library() const;
    // Qt's view of the engine's own Vulkan instance, for a window that draws with this device; made on first use.
    // Null where Qt cannot take the instance (logged).
    QVulkanInstance* qtInstance() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Threads: any; the queue is made once, by whichever thread asks first.
class RenderContext : public render::IContext
{
public:
    explicit RenderContext(RenderEngine* engine);
    ~RenderContext() override;

    int adapterId() const override;
    // Nothing to do: a Vulkan context is not bound to a thread.
    void moveToThread(QThread* thread) override;
    // False once the device is lost or out of memory.
    bool isHealthy() const override;
    std::shared_ptr<render::IFactory> factory() const override;
    render::Type type() const override;

    RenderEngine* engine() const;
    std::shared_ptr<platform::metal::Device> const& device() const;
    std::shared_ptr<CommandQueue> commandQueue() const;
    int mainAdapterId() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Owned by its context.
class RenderFactory : public render::IFactory
{
public:
    explicit RenderFactory(RenderContext* context);
    ~RenderFactory() override;

    render::IImageDownloader* createDownloader() const override;
    render::IPixelDownloader* createPixelDownloader() const override;
    render::IImageUploader* createUploader() const override;
    render::ITransitionRenderer* createTransitionRenderer() const override;
    // A render-target Texture in a texture sample that owns it; filled with width x height x 4 bytes when given.
    media::IVideoSample* createSample(unsigned int width, unsigned int height, char const* data) const override;
    using IFactory::createSample;
    IPainter* createPainter(media::ITexture* target) const override;
    render::IBlurPainter* createBlurPainter() const override;
    std::shared_ptr<render::IGpuLayerTransform> createGpuLayerTransform(render::IContext* context) const override;
    render::IConverter* createImageConverter(render::IContext* context, media::PixelFormat format,
                                             media::YUVColorSpace colorSpace,
                                             media::IVideoSampleCallback* callback) const override;

    // A bare texture made and filled as createSample does.
    Texture* createTexture(unsigned int width, unsigned int height, bool renderTarget, char const* bytes) const;

    RenderContext* metalContext() const;
};

} // namespace core::video::metal
