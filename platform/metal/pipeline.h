#pragma once

#include <vulkan/vulkan.h>

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform::metal {

class Device;

// How shaders meet the encoders (descriptor set 0, one layout for every pipeline):
// - Render pipelines: the vertex bytes of index i (0 to 3) are the uniform buffer of binding i; the
//   fragment bytes of index i (0 to 7) that of binding 4 + i; the fragment texture of index i (0 to 3) the combined
//   image sampler of binding 12 + i, sampled linearly and clamped to the edge. There is no vertex input: vertex
//   shaders read their vertices from the vertex bytes of index 0 by gl_VertexIndex.
// - Compute pipelines: the bytes of index i (0 to 3) are the uniform buffer of binding i; the texture of
//   index i (0 to 7) the storage image of binding 4 + i.
// Uniform buffers have the std430 layout (the device enables the standard layout for them), so a block of floats,
// integers and pairs of them lies in memory as the same C++ struct of 32-bit fields does. Uniform rather than
// storage buffers: a CPU rasteriser reads a uniform block's field once for a whole group of pixels, where it reads a
// storage buffer's pixel by pixel. A block is at most the device's maxUniformBufferRange (64 KiB at least).
// Clip space is Vulkan's: y = -1 is the top of the target.
constexpr unsigned kVertexBytesBinding = 0;
constexpr unsigned kFragmentBytesBinding = 4;
constexpr unsigned kFragmentTextureBinding = 12;
constexpr unsigned kComputeBytesBinding = 0;
constexpr unsigned kComputeTextureBinding = 4;
constexpr unsigned kMaxVertexBytes = 4;
constexpr unsigned kMaxFragmentBytes = 8;
constexpr unsigned kMaxFragmentTextures = 4;
constexpr unsigned kMaxComputeBytes = 4;
constexpr unsigned kMaxComputeTextures = 8;

// One SPIR-V module.
class ShaderModule
{
public:
    // Null, with the reason, for bytes that are not a SPIR-V module (size, magic number) or that the driver
    // refuses.
    static std::shared_ptr<ShaderModule> create(std::shared_ptr<Device> const& device, QByteArray const& spirv,
                                                QString* why);
    ~ShaderModule();

    ShaderModule(ShaderModule const&) = delete;
    ShaderModule& operator=(ShaderModule const&) = delete;

    VkShaderModule handle() const { return m_module; }

private:
    explicit ShaderModule(std::shared_ptr<Device> device);

    std::shared_ptr<Device> const m_device;
    VkShaderModule m_module = VK_NULL_HANDLE;
};

// A module and the name of its entry point.
struct ShaderFunction
{
    std::shared_ptr<ShaderModule> module;
    QByteArray entryPoint = "main";

    explicit operator bool() const { return module != nullptr; }
};

enum class Blending {
    None,
    // Premultiplied colour over what the target holds: source one, destination one minus source alpha, for colour
    // and alpha alike.
    PremultipliedOver,
};

// Draws triangle strips into BGRA8 render targets, with the viewport and the scissor set by the encoder.
class RenderPipeline
{
public:
    // Null, with the reason, for an empty function or a pipeline the driver refuses.
    static std::shared_ptr<RenderPipeline> create(std::shared_ptr<Device> const& device, ShaderFunction const& vertex,
                                                  ShaderFunction const& fragment, Blending blending, QString* why);
    ~RenderPipeline();

    RenderPipeline(RenderPipeline const&) = delete;
    RenderPipeline& operator=(RenderPipeline const&) = delete;

    VkPipeline handle() const { return m_pipeline; }

private:
    explicit RenderPipeline(std::shared_ptr<Device> device);

    std::shared_ptr<Device> const m_device;
    ShaderFunction m_vertex;
    ShaderFunction m_fragment;
    VkPipeline m_pipeline = VK_NULL_HANDLE;
};

class ComputePipeline
{
public:
    // Null, with the reason, for an empty function or a pipeline the driver refuses.
    static std::shared_ptr<ComputePipeline> create(std::shared_ptr<Device> const& device,
                                                   ShaderFunction const& function, QString* why);
    ~ComputePipeline();

    ComputePipeline(ComputePipeline const&) = delete;
    ComputePipeline& operator=(ComputePipeline const&) = delete;

    VkPipeline handle() const { return m_pipeline; }

private:
    explicit ComputePipeline(std::shared_ptr<Device> device);

    std::shared_ptr<Device> const m_device;
    ShaderFunction m_function;
    VkPipeline m_pipeline = VK_NULL_HANDLE;
};

} // namespace platform::metal
