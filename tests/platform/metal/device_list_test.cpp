// The devices of the loader and the choice among them, the device's refusals, and the validation layer's messages.

#include "platform/metal/device_list.h"

#include "tests/platform/metal/metal_test_helpers.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace metal = platform::metal;
using metal::DeviceDescription;
using metal::DeviceType;

namespace {

// Checks how devices are listed, chosen and refused, partly on lists made by hand and partly on
// the pinned software driver. The choice tests feed descriptions from described() to functions
// that return an index into the list, or -1 for no match, so they need no driver. The tests that
// go through the loader prepare the environment with setUpVulkan() or take a device from
// vulkanDevice() first. One of them points the process's environment away from the driver and has
// to restore it before its last listing.
DeviceDescription described(char const* name, DeviceType type, bool supported = true)
{
    DeviceDescription description;
    description.name = QString::fromUtf8(name);
    description.type = type;
    description.supported = supported;
    return description;
}

} // namespace

TEST(MetalDeviceList, ListsLavapipeAsASupportedCpuDevice)
{
    test_support::setUpVulkan();
    auto const listing = metal::listDevices();
    EXPECT_TRUE(listing.failure.isEmpty()) << listing.failure.toStdString();
    // Stops the test here on an empty list, because front() below needs an element.
    ASSERT_EQ(listing.devices.size(), 1u) << "only lavapipe is pinned";
    auto const& lavapipe = listing.devices.front();
    EXPECT_TRUE(lavapipe.name.contains(QLatin1String("llvmpipe"))) << lavapipe.name.toStdString();
    EXPECT_EQ(lavapipe.type, DeviceType::Cpu);
    EXPECT_TRUE(lavapipe.supported);
    EXPECT_NE(lavapipe.vendorId, 0u);
    // The only device is a CPU, so the default falls back to it for want of a GPU.
    EXPECT_EQ(metal::defaultDeviceIndex(listing.devices), 0);
    EXPECT_EQ(metal::deviceIndexByName(listing.devices, lavapipe.name), 0);
}

TEST(MetalDeviceList, WithoutADriverSaysSo)
{
    test_support::setUpVulkan();
    // The variable must be set by now, since a std::string cannot be built from the null that
    // getenv returns for an unset name. A copy is kept because setenv may invalidate getenv's
    // pointer.
    std::string const saved = std::getenv("VK_DRIVER_FILES");
    ::setenv("VK_DRIVER_FILES", "/nonexistent/vulkan-driver.json", 1);
    ::setenv("VK_ICD_FILENAMES", "/nonexistent/vulkan-driver.json", 1);
    // The environment has to be read anew on each call: this listing must miss the driver, and the
    // one after the restore must find it.
    auto const listing = metal::listDevices();
    ::setenv("VK_DRIVER_FILES", saved.c_str(), 1);
    ::setenv("VK_ICD_FILENAMES", saved.c_str(), 1);
    EXPECT_TRUE(listing.devices.empty());
    EXPECT_EQ(listing.failure, QStringLiteral("no Vulkan driver"));
    EXPECT_FALSE(metal::listDevices().devices.empty()) << "the driver is back";
}

TEST(MetalDeviceChoice, DefaultDeviceIsTheFirstSupportedGpuElseTheFirstSupportedDevice)
{
    struct Case
    {
        char const* what;
        std::vector<DeviceDescription> devices;
        int expected;
    };
    // List order decides within a group, whatever the type. The integrated GPU at 0 beats the
    // discrete one at 1, and with no GPU, Other at 1 beats the CPU at 2 once the unsupported entry
    // at 0 is passed over.
    Case const cases[] = {
        {"no device", {}, -1},
        {"only a rasteriser", {described("llvmpipe", DeviceType::Cpu)}, 0},
        {"a GPU after the rasteriser", {described("llvmpipe", DeviceType::Cpu), described("Radeon", DeviceType::DiscreteGpu)}, 1},
        {"an unsupported GPU is passed over",
         {described("Old", DeviceType::DiscreteGpu, false), described("llvmpipe", DeviceType::Cpu)}, 1},
        {"the first of two GPUs", {described("Intel", DeviceType::IntegratedGpu), described("Radeon", DeviceType::DiscreteGpu)}, 0},
        {"a virtual GPU is hardware", {described("Other", DeviceType::Other), described("virgl", DeviceType::VirtualGpu)}, 1},
        {"no GPU: the first supported", {described("Old", DeviceType::Cpu, false), described("Other", DeviceType::Other), described("llvmpipe", DeviceType::Cpu)}, 1},
        {"nothing supported", {described("Old", DeviceType::DiscreteGpu, false), described("llvmpipe", DeviceType::Cpu, false)}, -1},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(metal::defaultDeviceIndex(c.devices), c.expected) << c.what;
    }
}

TEST(MetalDeviceChoice, NamedDeviceMatchesExactlyAndOnlyWhenSupported)
{
    std::vector<DeviceDescription> const devices = {described("AMD Radeon RX 6600", DeviceType::DiscreteGpu),
                                                    described("llvmpipe (LLVM 15.0.6, 256 bits)", DeviceType::Cpu),
                                                    described("Old GPU", DeviceType::DiscreteGpu, false)};
    struct Case
    {
        char const* name;
        int expected;
    };
    // Another letter case, a mere prefix or a trailing space is enough to miss. "Old GPU" matches
    // to the letter and still gives -1, because it is unsupported.
    Case const cases[] = {
        {"AMD Radeon RX 6600", 0},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 1},
        {"amd radeon rx 6600", -1},
        {"AMD RADEON RX 6600", -1},
        {"AMD Radeon", -1},
        {"AMD Radeon RX 6600 ", -1},
        {"Old GPU", -1},
        {"", -1},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(metal::deviceIndexByName(devices, QString::fromUtf8(c.name)), c.expected) << '"' << c.name << '"';
    }
}

TEST(MetalDeviceChoice, OnlyGraphicsProcessorsAreHardware)
{
    struct Case
    {
        DeviceType type;
        bool hardware;
    };
    Case const cases[] = {{DeviceType::Other, false},
                          {DeviceType::IntegratedGpu, true},
                          {DeviceType::DiscreteGpu, true},
                          {DeviceType::VirtualGpu, true},
                          {DeviceType::Cpu, false}};
    for (auto const& c : cases) {
        EXPECT_EQ(metal::isHardware(c.type), c.hardware) << static_cast<int>(c.type);
    }
}

TEST(MetalDevice, RefusesAnIndexTheLoaderDoesNotHave)
{
    test_support::setUpVulkan();
    int const count = static_cast<int>(metal::listDevices().devices.size());
    // One below the range, the first index past its end, and one well beyond: with a single device
    // these are -1, 1 and 6.
    for (int index : {-1, count, count + 5}) {
        try {
            metal::Device::create(index, metal::DeviceOptions{});
            ADD_FAILURE() << "a device of index " << index;
        } catch (std::runtime_error const& e) {
            // The message has to name the refused index, for example "index -1".
            EXPECT_NE(std::string(e.what()).find("index " + std::to_string(index)), std::string::npos) << e.what();
        }
    }
}

TEST(MetalDevice, DescribesItsDeviceAndLimits)
{
    auto device = test_support::vulkanDevice();
    EXPECT_EQ(device->description().type, DeviceType::Cpu);
    EXPECT_TRUE(device->isHealthy());
    // 4096 is the least that Vulkan lets a device offer for 2D images.
    EXPECT_GE(device->maxImageDimension(), 4096u);
    EXPECT_NE(device->handle(), VK_NULL_HANDLE);
    // With all bits set the mask excludes no memory type, so the property flags alone decide. 0 is
    // a valid index, hence the comparison with 0 and the -1 for none.
    EXPECT_GE(device->memoryType(~0u, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT), 0);
    EXPECT_EQ(device->memoryType(0u, 0), -1) << "no type allowed";
}

TEST(MetalDevice, ValidationMessagesReachTheHandler)
{
    auto device = test_support::vulkanDevice();
    // Must exist before the faulty call below, whose message it is to collect.
    test_support::VulkanMessageCapture capture;
    // A buffer of no usage is invalid.
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = 16;
    info.usage = 0;
    VkBuffer buffer = VK_NULL_HANDLE;
    vkCreateBuffer(device->handle(), &info, nullptr, &buffer);
    // The layer may report the call and still let it through, so a handle can come back and then
    // has to be destroyed.
    if (buffer != VK_NULL_HANDLE) {
        vkDestroyBuffer(device->handle(), buffer, nullptr);
    }
    auto const messages = capture.messages();
    ASSERT_FALSE(messages.empty());
    // Only the start of the identifier is compared, which leaves its ending open.
    EXPECT_TRUE(messages.front().contains(QLatin1String("VUID-VkBufferCreateInfo-usage")))
        << messages.front().toStdString();
}
