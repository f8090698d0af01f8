#pragma once

// The Vulkan back-end's tests run on lavapipe, Mesa's CPU rasteriser (always installed, see
// scripts/debian-packages.txt), under the validation layer: every warning or error the layer reports fails the
// running test with its text.
//
// Linking a call of this file is enough: its start pins lavapipe (VK_DRIVER_FILES and VK_ICD_FILENAMES, unless the
// environment sets them already), sets VZ_VULKAN_VALIDATION=1 (which the back-end's engine reads) and installs the
// message handler before main() runs. setUpVulkan() does the same again and may be called first thing by code that
// makes its own devices or engines without any other call of this file.

#include "platform/metal/device.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace test_support {

// The driver file of lavapipe.
inline constexpr char kLavapipeDriver[] = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";

void setUpVulkan();

// The validated lavapipe device the tests of a program share, made on first use and destroyed after the last test.
// Throws std::runtime_error when it cannot be made, which fails the calling test.
std::shared_ptr<platform::metal::Device> vulkanDevice();

// A validated lavapipe device of the caller's own, for a test that makes it unhealthy or destroys it.
std::shared_ptr<platform::metal::Device> newVulkanDevice();

// Every warning and error the layer reported in this program so far.
std::vector<QString> vulkanMessages();

// While one lives, the layer's warnings and errors are collected into it instead of failing the test: for the test
// that provokes one on purpose.
class VulkanMessageCapture
{
public:
    VulkanMessageCapture();
    ~VulkanMessageCapture();

    VulkanMessageCapture(VulkanMessageCapture const&) = delete;
    VulkanMessageCapture& operator=(VulkanMessageCapture const&) = delete;

    std::vector<QString> messages() const;

private:
    friend struct VulkanMessageSink;
    mutable std::mutex m_mutex;
    std::vector<QString> m_messages;
};

} // namespace test_support
