/*
 * Gives tests lavapipe devices made under the validation layer and sends the layer's messages to
 * one process-wide sink. A static object runs setUpVulkan() before main() and registers a
 * GoogleTest environment that drops the shared device at the end. Warnings and errors are recorded
 * first, then go either to the registered capture or into a test failure. One mutex guards the
 * record, the capture pointer and the shared device, and devices are made and released while it is
 * not held, because the layer may call back into the sink meanwhile.
 */
#include "tests/support/vulkan_env.h"

#include "platform/metal/device_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace test_support {

struct VulkanMessageSink
{
    std::mutex mutex;
    std::vector<QString> messages;
    VulkanMessageCapture* capture = nullptr;
    std::shared_ptr<platform::metal::Device> shared;

    void receive(platform::metal::MessageSeverity severity, QString const& text)
    {
        if (severity != platform::metal::MessageSeverity::Warning &&
            severity != platform::metal::MessageSeverity::Error) {
            return;
        }
        {
            // The capture's own lock is taken while this one is held, always in that order.
            // Holding this one keeps the capture alive during the push, since its destructor needs
            // the same mutex to unregister.
            std::lock_guard lock(mutex);
            messages.push_back(text);
            if (capture) {
                std::lock_guard captured(capture->m_mutex);
                capture->m_messages.push_back(text);
                return;
            }
        }
        ADD_FAILURE() << "The Vulkan validation layer reports "
                      << (severity == platform::metal::MessageSeverity::Error ? "an error" : "a warning") << ": "
                      << text.toStdString();
    }
};

namespace {

// Never destroyed: the layer may still report while static destruction takes a device down.
VulkanMessageSink& sink()
{
    static auto* made = new VulkanMessageSink;
    return *made;
}

// Lets the shared device go after the last test, while a failure can still be reported.
class VulkanEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        // Moved out under the lock but released after it: destroying the device may make the layer
        // report, and receive() locks the same mutex.
        std::shared_ptr<platform::metal::Device> device;
        {
            std::lock_guard lock(sink().mutex);
            device = std::move(sink().shared);
        }
        device.reset();
    }
};

std::shared_ptr<platform::metal::Device> makeDevice()
{
    setUpVulkan();
    auto const listing = platform::metal::listDevices();
    int const index = platform::metal::defaultDeviceIndex(listing.devices);
    if (index < 0) {
        throw std::runtime_error("lavapipe offers no Vulkan 1.3 device: " + listing.failure.toStdString());
    }
    platform::metal::DeviceOptions options;
    options.validation = true;
    return platform::metal::Device::create(index, options);
}

struct Start
{
    Start()
    {
        setUpVulkan();
        ::testing::AddGlobalTestEnvironment(new VulkanEnvironment);
    }
} const start;

} // namespace

void setUpVulkan()
{
    ::setenv("VK_DRIVER_FILES", kLavapipeDriver, 0);
    ::setenv("VK_ICD_FILENAMES", kLavapipeDriver, 0);
    ::setenv("VZ_VULKAN_VALIDATION", "1", 1);
    platform::metal::setMessageHandler(
        [](platform::metal::MessageSeverity severity, QString const& text) { sink().receive(severity, text); });
}

std::shared_ptr<platform::metal::Device> vulkanDevice()
{
    {
        std::lock_guard lock(sink().mutex);
        if (sink().shared) {
            return sink().shared;
        }
    }
    // Made outside the lock: the layer reports while the device is made.
    auto device = makeDevice();
    // Two threads may both have made a device by now; the first one stored wins. The loser's is
    // destroyed only after the mutex is released, because `device` is declared before `lock`.
    std::lock_guard lock(sink().mutex);
    if (!sink().shared) {
        sink().shared = std::move(device);
    }
    return sink().shared;
}

std::shared_ptr<platform::metal::Device> newVulkanDevice()
{
    return makeDevice();
}

std::vector<QString> vulkanMessages()
{
    std::lock_guard lock(sink().mutex);
    return sink().messages;
}

VulkanMessageCapture::VulkanMessageCapture()
{
    std::lock_guard lock(sink().mutex);
    sink().capture = this;
}

VulkanMessageCapture::~VulkanMessageCapture()
{
    std::lock_guard lock(sink().mutex);
    // A capture made later takes over the pointer, so an older one that ends must leave it alone.
    if (sink().capture == this) {
        sink().capture = nullptr;
    }
}

std::vector<QString> VulkanMessageCapture::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

} // namespace test_support
