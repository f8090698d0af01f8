/*
 * Makes and destroys the Vulkan instance, lists and describes its physical devices, and routes
 * what the validation layer reports. createInstance asks the loader what it offers before
 * requesting it, then attaches a messenger whose callback, onMessage, passes each report to the
 * handler from setMessageHandler or, without one, to the log. That handler is one for the whole
 * process, behind one mutex, so it serves every instance and may be set before or after one is
 * made. destroyInstance undoes createInstance and also serves its failure path.
 */
#include "platform/metal/internal.h"

#include "libcore/log/log_wrapper.h"

#include <cstring>

namespace platform::metal {

namespace {

constexpr char kValidationLayer[] = "VK_LAYER_KHRONOS_validation";

// The mutex guards the pointer, not a run of the handler. The handler is const and replaced as a
// whole, so a copy of the pointer stays usable once the lock is released.
struct HandlerHolder
{
    std::mutex mutex;
    std::shared_ptr<MessageHandler const> handler;
};

// Never destroyed: the layer may report from a device that static destruction takes down.
HandlerHolder& handlerHolder()
{
    static auto* holder = new HandlerHolder;
    return *holder;
}

// May run on any thread that calls Vulkan, and on several at once, so it touches no shared state
// but the locked holder.
VKAPI_ATTR VkBool32 VKAPI_CALL onMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                         VkDebugUtilsMessageTypeFlagsEXT, VkDebugUtilsMessengerCallbackDataEXT const* data,
                                         void*)
{
    // The tests go from the gravest bit down and the first match wins. messengerInfo subscribes to
    // warnings and errors only, so with that messenger the two lower levels do not occur.
    MessageSeverity level = MessageSeverity::Verbose;
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
        level = MessageSeverity::Error;
    } else if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) {
        level = MessageSeverity::Warning;
    } else if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT) {
        level = MessageSeverity::Info;
    }
    // Vulkan's data is good only during the callback, so the handler gets its own copy of the
    // text; missing data or a null message becomes an empty text.
    QString const text = QString::fromUtf8(data && data->pMessage ? data->pMessage : "");
    // The pointer is copied under the lock and the handler called after it is released. A handler
    // may therefore call setMessageHandler without a deadlock, and one replaced in the meantime
    // lives until its call returns. It can thus still be running just after setMessageHandler came
    // back.
    std::shared_ptr<MessageHandler const> handler;
    {
        auto& holder = handlerHolder();
        std::lock_guard lock(holder.mutex);
        handler = holder.handler;
    }
    if (handler && *handler) {
        (*handler)(level, text);
    } else if (level == MessageSeverity::Error) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << text;
    } else if (level == MessageSeverity::Warning) {
        VZ_LOG(P7::Warning, vz::log::Channel::Vulkan) << text;
    }
    // VK_FALSE lets the Vulkan call that drew the report go on; VK_TRUE would ask the layer to
    // abort it.
    return VK_FALSE;
}

// createInstance uses the result twice: chained to the instance's creation and to make the lasting
// messenger. The user data stays null, because onMessage finds the handler through handlerHolder.
VkDebugUtilsMessengerCreateInfoEXT messengerInfo()
{
    VkDebugUtilsMessengerCreateInfoEXT info{};
    info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    info.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    // Not the performance hints: every image stays in the general layout on purpose, which they advise against.
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
    info.pfnUserCallback = &onMessage;
    return info;
}

// Any answer but VK_SUCCESS counts as absent, including VK_INCOMPLETE from a list that grew
// between the two calls; createInstance then goes on without the layer.
bool hasLayer(char const* name)
{
    std::uint32_t count = 0;
    if (vkEnumerateInstanceLayerProperties(&count, nullptr) != VK_SUCCESS) {
        return false;
    }
    std::vector<VkLayerProperties> layers(count);
    if (vkEnumerateInstanceLayerProperties(&count, layers.data()) != VK_SUCCESS) {
        return false;
    }
    for (auto const& layer : layers) {
        if (std::strcmp(layer.layerName, name) == 0) {
            return true;
        }
    }
    return false;
}

// A null layer asks for what the loader and the drivers offer, a layer's name for what that layer
// brings itself. Failures count as absent, as in hasLayer.
bool hasExtension(char const* layer, char const* name)
{
    std::uint32_t count = 0;
    if (vkEnumerateInstanceExtensionProperties(layer, &count, nullptr) != VK_SUCCESS) {
        return false;
    }
    std::vector<VkExtensionProperties> extensions(count);
    if (vkEnumerateInstanceExtensionProperties(layer, &count, extensions.data()) != VK_SUCCESS) {
        return false;
    }
    for (auto const& extension : extensions) {
        if (std::strcmp(extension.extensionName, name) == 0) {
            return true;
        }
    }
    return false;
}

DeviceType deviceType(VkPhysicalDeviceType type)
{
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
        return DeviceType::IntegratedGpu;
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
        return DeviceType::DiscreteGpu;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
        return DeviceType::VirtualGpu;
    case VK_PHYSICAL_DEVICE_TYPE_CPU:
        return DeviceType::Cpu;
    default:
        return DeviceType::Other;
    }
}

} // namespace

void setMessageHandler(MessageHandler handler)
{
    // An empty function becomes a null pointer, which sends reports back to the log. The
    // allocation is done before the lock is taken, to keep the locked part short.
    auto shared = handler ? std::make_shared<MessageHandler const>(std::move(handler)) : nullptr;
    auto& holder = handlerHolder();
    std::lock_guard lock(holder.mutex);
    holder.handler = std::move(shared);
}

QString resultText(VkResult result)
{
    switch (result) {
// The name serves as both case label and text, so the two cannot drift apart. An alias with the
// value of a name already listed would be a duplicate case and not compile.
#define VZ_RESULT(name)                                                                                                \
    case name:                                                                                                         \
        return QStringLiteral(#name);
        VZ_RESULT(VK_SUCCESS)
        VZ_RESULT(VK_NOT_READY)
        VZ_RESULT(VK_TIMEOUT)
        VZ_RESULT(VK_EVENT_SET)
        VZ_RESULT(VK_EVENT_RESET)
        VZ_RESULT(VK_INCOMPLETE)
        VZ_RESULT(VK_ERROR_OUT_OF_HOST_MEMORY)
        VZ_RESULT(VK_ERROR_OUT_OF_DEVICE_MEMORY)
        VZ_RESULT(VK_ERROR_INITIALIZATION_FAILED)
        VZ_RESULT(VK_ERROR_DEVICE_LOST)
        VZ_RESULT(VK_ERROR_MEMORY_MAP_FAILED)
        VZ_RESULT(VK_ERROR_LAYER_NOT_PRESENT)
        VZ_RESULT(VK_ERROR_EXTENSION_NOT_PRESENT)
        VZ_RESULT(VK_ERROR_FEATURE_NOT_PRESENT)
        VZ_RESULT(VK_ERROR_INCOMPATIBLE_DRIVER)
        VZ_RESULT(VK_ERROR_TOO_MANY_OBJECTS)
        VZ_RESULT(VK_ERROR_FORMAT_NOT_SUPPORTED)
        VZ_RESULT(VK_ERROR_FRAGMENTED_POOL)
        VZ_RESULT(VK_ERROR_UNKNOWN)
        VZ_RESULT(VK_ERROR_OUT_OF_POOL_MEMORY)
        VZ_RESULT(VK_ERROR_INVALID_EXTERNAL_HANDLE)
        VZ_RESULT(VK_ERROR_FRAGMENTATION)
        VZ_RESULT(VK_ERROR_INVALID_OPAQUE_CAPTURE_ADDRESS)
        VZ_RESULT(VK_PIPELINE_COMPILE_REQUIRED)
        VZ_RESULT(VK_ERROR_INVALID_SHADER_NV)
#undef VZ_RESULT
    default:
        // Results not listed keep their number: VK_ERROR_SURFACE_LOST_KHR gives "VkResult
        // -1000000000".
        return QStringLiteral("VkResult %1").arg(static_cast<int>(result));
    }
}

namespace detail {

VkResult createInstance(bool validation, Instance* instance)
{
    *instance = {};
    std::vector<char const*> layers;
    std::vector<char const*> extensions;
    VkInstanceCreateFlags flags = 0;
    // The extension and the flag go together: the flag is valid only with the extension enabled,
    // and without the flag the loader leaves portability drivers out of the list of devices.
    if (hasExtension(nullptr, VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME)) {
        extensions.push_back(VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME);
        flags |= VK_INSTANCE_CREATE_ENUMERATE_PORTABILITY_BIT_KHR;
    }
    // Missing validation is no failure: the instance is made without it and only a warning is
    // logged. The messenger extension may come from the loader or from the layer itself, so both
    // are asked.
    if (validation) {
        if (!hasLayer(kValidationLayer)) {
            VZ_LOG(P7::Warning, vz::log::Channel::Vulkan)
                << "The Vulkan validation layer is not installed: the device runs without it";
        } else if (!hasExtension(nullptr, VK_EXT_DEBUG_UTILS_EXTENSION_NAME) &&
                   !hasExtension(kValidationLayer, VK_EXT_DEBUG_UTILS_EXTENSION_NAME)) {
            VZ_LOG(P7::Warning, vz::log::Channel::Vulkan)
                << "The Vulkan loader offers no debug messenger: the device runs without validation";
        } else {
            layers.push_back(kValidationLayer);
            extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
            // Set before the instance exists because the steps below decide by it; a failure
            // clears it again.
            instance->validation = true;
        }
    }

    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "Vezmora";
    application.pEngineName = "Vezmora";
    application.apiVersion = VK_API_VERSION_1_3;

    // The same messenger also hears what the layer says while the instance is made and destroyed.
    VkDebugUtilsMessengerCreateInfoEXT const messenger = messengerInfo();
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    // The chained messenger covers only the creation and destruction calls; the one made further
    // down covers the time between. Everything info points to is a local that must live until
    // vkCreateInstance returns.
    info.pNext = instance->validation ? &messenger : nullptr;
    info.flags = flags;
    info.pApplicationInfo = &application;
    info.enabledLayerCount = static_cast<std::uint32_t>(layers.size());
    info.ppEnabledLayerNames = layers.data();
    info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    VkResult result = vkCreateInstance(&info, nullptr, &instance->instance);
    if (result != VK_SUCCESS) {
        // The handle is not to be relied on after a failure; null makes a later destroyInstance do
        // nothing.
        instance->instance = VK_NULL_HANDLE;
        instance->validation = false;
        return result;
    }
    if (instance->validation) {
        // An extension's function is not sure to be exported by the loader, so it is looked up by
        // name on the instance.
        auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance->instance, "vkCreateDebugUtilsMessengerEXT"));
        result = create ? create(instance->instance, &messenger, nullptr, &instance->messenger)
                        : VK_ERROR_EXTENSION_NOT_PRESENT;
        if (result != VK_SUCCESS) {
            // Validation was asked for and found, so a messenger that cannot be made fails the
            // whole creation, and the caller gets an empty Instance back.
            destroyInstance(*instance);
            return result;
        }
    }
    return VK_SUCCESS;
}

void destroyInstance(Instance& instance)
{
    // The messenger belongs to the instance and must go first; even the lookup of its destroy
    // function needs the live instance.
    if (instance.messenger != VK_NULL_HANDLE) {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance.instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy) {
            destroy(instance.instance, instance.messenger, nullptr);
        }
    }
    if (instance.instance != VK_NULL_HANDLE) {
        vkDestroyInstance(instance.instance, nullptr);
    }
    // Clearing the handles makes a second call harmless.
    instance = {};
}

std::vector<VkPhysicalDevice> physicalDevices(VkInstance instance, VkResult* result)
{
    std::uint32_t count = 0;
    *result = vkEnumeratePhysicalDevices(instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    if (*result == VK_SUCCESS && count > 0) {
        *result = vkEnumeratePhysicalDevices(instance, &count, devices.data());
        // The second call may write fewer devices than the first counted, and the null rest is cut
        // off. If it finds more, say 3 after a count of 2, it answers VK_INCOMPLETE; the 2 it
        // wrote are kept and count as success.
        devices.resize(count);
        if (*result == VK_INCOMPLETE) {
            *result = VK_SUCCESS;
        }
    }
    if (*result != VK_SUCCESS) {
        devices.clear();
    }
    return devices;
}

// Needs no logical device, so it can describe devices that will not be used.
DeviceDescription describe(VkPhysicalDevice device, std::optional<std::uint32_t>* family)
{
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(device, &properties);
    DeviceDescription description;
    description.name = QString::fromUtf8(properties.deviceName);
    description.type = deviceType(properties.deviceType);
    description.vendorId = properties.vendorID;
    description.deviceId = properties.deviceID;

    std::uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
    std::optional<std::uint32_t> found;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto const needed = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
        // Both bits must be in the same family, as one queue takes render and compute work. With a
        // transfer-only family 0 and a family 1 with graphics and compute, found is 1.
        if ((families[i].queueFlags & needed) == needed && families[i].queueCount > 0) {
            found = i;
            break;
        }
    }
    // This is the device's own version, which can be lower than the instance's. Versions are
    // packed with the minor above the patch number, so 1.2.198 compares below 1.3.0 and 1.3.5
    // above it.
    description.supported = properties.apiVersion >= VK_API_VERSION_1_3 && found.has_value();
    if (family) {
        *family = found;
    }
    return description;
}

} // namespace detail

} // namespace platform::metal
