/*
 * Turns SPIR-V bytes into shader modules, and modules with an entry point into render and compute
 * pipelines. Each create function checks its arguments, then the device's health, and only then
 * calls the driver; a refusal gives null and a reason for a caller that passed somewhere to put
 * it. The objects hold a shared pointer to their device, so the device outlasts the handles they
 * destroy, and a pipeline also holds its shader functions. Pipelines take their layout from the
 * device, so those of one kind share the same bindings.
 */
#include "platform/metal/pipeline.h"

#include "platform/metal/device.h"
#include "platform/metal/internal.h"

#include <cstring>

namespace platform::metal {

namespace {

constexpr std::uint32_t kSpirvMagic = 0x07230203;
// The magic number, version, generator, bound and schema words.
constexpr int kSpirvHeaderBytes = 20;

// The function must hold a module, which the callers check first. pName points into the function's
// own byte array, so the function has to stay alive and unchanged until the pipeline is created.
VkPipelineShaderStageCreateInfo stage(VkShaderStageFlagBits kind, ShaderFunction const& function)
{
    VkPipelineShaderStageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    info.stage = kind;
    info.module = function.module->handle();
    info.pName = function.entryPoint.constData();
    return info;
}

} // namespace

ShaderModule::ShaderModule(std::shared_ptr<Device> device)
    : m_device(std::move(device))
{
}

std::shared_ptr<ShaderModule> ShaderModule::create(std::shared_ptr<Device> const& device, QByteArray const& spirv,
                                                   QString* why)
{
    // Comes first because the later checks call through the device.
    if (!device) {
        detail::say(why, QStringLiteral("There is no device to make the shader module on"));
        return nullptr;
    }
    // Covers empty input too, so the magic number below can be read. 16 bytes fail as shorter than
    // the header, 22 because they are not whole words; 20 pass, and the driver judges the rest.
    if (spirv.size() < kSpirvHeaderBytes || spirv.size() % 4 != 0) {
        detail::say(why, QStringLiteral("%1 bytes are no SPIR-V module: it is made of 32-bit words, 5 of them its header")
                     .arg(spirv.size()));
        return nullptr;
    }
    std::uint32_t magic = 0;
    // Copied rather than read through a cast, as the bytes may not be aligned for a 32-bit read.
    // The word is taken in the machine's byte order, so a module stored in the opposite order
    // reads as 0x03022307 and is refused.
    std::memcpy(&magic, spirv.constData(), sizeof magic);
    if (magic != kSpirvMagic) {
        detail::say(why, QStringLiteral("The bytes are no SPIR-V module: they begin with 0x%1, not 0x07230203")
                     .arg(magic, 8, 16, QLatin1Char('0')));
        return nullptr;
    }
    if (!device->isHealthy()) {
        detail::say(why, device->impl().failureText());
        return nullptr;
    }
    // The driver reads words: a copy of the bytes is aligned to them where a QByteArray need not be.
    std::vector<std::uint32_t> words(static_cast<std::size_t>(spirv.size()) / 4);
    std::memcpy(words.data(), spirv.constData(), static_cast<std::size_t>(spirv.size()));
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // Vulkan wants the size in bytes here, although pCode points to words.
    info.codeSize = static_cast<std::size_t>(spirv.size());
    info.pCode = words.data();
    // The constructor is private, so std::make_shared cannot reach it. The owner exists before the
    // driver is called, so a handle is never without an object to destroy it.
    std::shared_ptr<ShaderModule> module(new ShaderModule(device));
    VkResult const result = vkCreateShaderModule(device->handle(), &info, nullptr, &module->m_module);
    if (result != VK_SUCCESS) {
        // After a failure the handle may hold anything; null keeps the destructor from passing it
        // to Vulkan when module goes out of scope below.
        module->m_module = VK_NULL_HANDLE;
        device->noteFailure(result, "vkCreateShaderModule");
        detail::say(why, QStringLiteral("vkCreateShaderModule answered %1").arg(resultText(result)));
        return nullptr;
    }
    return module;
}

// m_device is released only after this body has run, so the VkDevice is still there even if this
// was its last user.
ShaderModule::~ShaderModule()
{
    if (m_module != VK_NULL_HANDLE) {
        vkDestroyShaderModule(m_device->handle(), m_module, nullptr);
    }
}

RenderPipeline::RenderPipeline(std::shared_ptr<Device> device)
    : m_device(std::move(device))
{
}

std::shared_ptr<RenderPipeline> RenderPipeline::create(std::shared_ptr<Device> const& device,
                                                       ShaderFunction const& vertex, ShaderFunction const& fragment,
                                                       Blending blending, QString* why)
{
    if (!device) {
        detail::say(why, QStringLiteral("There is no device to make the pipeline on"));
        return nullptr;
    }
    // An empty function has a null module, which stage would dereference.
    if (!vertex || !fragment) {
        detail::say(why, QStringLiteral("A render pipeline needs a vertex and a fragment function"));
        return nullptr;
    }
    // On an unhealthy device the caller gets the failure recorded there instead of a new attempt
    // at the driver.
    if (!device->isHealthy()) {
        detail::say(why, device->impl().failureText());
        return nullptr;
    }
    // The structures from here on are locals that point to each other and to the caller's
    // functions; Vulkan reads them only during the create call, so they need to last no longer
    // than this function.
    VkPipelineShaderStageCreateInfo const stages[] = {stage(VK_SHADER_STAGE_VERTEX_BIT, vertex),
                                                      stage(VK_SHADER_STAGE_FRAGMENT_BIT, fragment)};
    // Left without bindings or attributes, because the shaders fetch their vertices by index from
    // a uniform buffer.
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    // In a strip each vertex after the second adds a triangle, so 4 vertices draw a rectangle.
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    // Only the counts are fixed here. The values are dynamic state, so the encoder must set both
    // before it draws.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo rasterization{};
    rasterization.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    rasterization.polygonMode = VK_POLYGON_MODE_FILL;
    // With no culling, a strip is drawn whichever way it winds, so a mirrored rectangle does not
    // vanish.
    rasterization.cullMode = VK_CULL_MODE_NONE;
    rasterization.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    rasterization.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState attachment{};
    // Needed without blending as well: a mask of zero would write no channel at all.
    attachment.colorWriteMask =
        VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    // Any other value leaves blending off, and the source replaces the target. Here result =
    // source + target * (1 - source alpha): red 0.5 at alpha 0.5 over an opaque target with red
    // 0.2 gives red 0.5 + 0.2 * 0.5 = 0.6 and alpha 0.5 + 1 * 0.5 = 1. A source whose colour was
    // not multiplied by its alpha would come out too bright.
    if (blending == Blending::PremultipliedOver) {
        attachment.blendEnable = VK_TRUE;
        attachment.srcColorBlendFactor = VK_BLEND_FACTOR_ONE;
        attachment.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        attachment.colorBlendOp = VK_BLEND_OP_ADD;
        attachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        attachment.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        attachment.alphaBlendOp = VK_BLEND_OP_ADD;
    }
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = 1;
    blend.pAttachments = &attachment;
    VkDynamicState const dynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;
    // The pipeline can be used only in passes whose colour attachment has this same format;
    // another target format needs a pipeline of its own.
    VkFormat const colourFormat = VK_FORMAT_B8G8R8A8_UNORM;
    // Takes the place of a render pass object, which stays null in info: the pipeline is for
    // dynamic rendering, with one colour attachment. The depth and stencil formats stay undefined,
    // so no depth state is given either.
    VkPipelineRenderingCreateInfo rendering{};
    rendering.sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO;
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachmentFormats = &colourFormat;

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.pNext = &rendering;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &rasterization;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = device->impl().renderLayout;

    std::shared_ptr<RenderPipeline> pipeline(new RenderPipeline(device));
    VkResult const result =
        vkCreateGraphicsPipelines(device->handle(), VK_NULL_HANDLE, 1, &info, nullptr, &pipeline->m_pipeline);
    // Same handling as for a shader module: the handle is cleared for the destructor, the device
    // is told the result, and the caller gets the reason.
    if (result != VK_SUCCESS) {
        pipeline->m_pipeline = VK_NULL_HANDLE;
        device->noteFailure(result, "vkCreateGraphicsPipelines");
        detail::say(why, QStringLiteral("vkCreateGraphicsPipelines answered %1").arg(resultText(result)));
        return nullptr;
    }
    // Copies of the functions share ownership of the modules, so these live at least as long as
    // the pipeline. Vulkan itself needs them only until creation is done.
    pipeline->m_vertex = vertex;
    pipeline->m_fragment = fragment;
    return pipeline;
}

// Destroys the handle at once and waits for nothing, so whoever records with the pipeline must
// keep it alive until the device has finished that work.
RenderPipeline::~RenderPipeline()
{
    if (m_pipeline != VK_NULL_HANDLE) {
        vkDestroyPipeline(m_device->handle(), m_pipeline, nullptr);
    }
}

ComputePipeline::ComputePipeline(std::shared_ptr<Device> device)
    : m_device(std::move(device))
{
}

// Follows the same order as the render pipeline, but a single stage and a layout are all the state
// there is.
std::shared_ptr<ComputePipeline> ComputePipeline::create(std::shared_ptr<Device> const& device,
                                                         ShaderFunction const& function, QString* why)
{
    if (!device) {
        detail::say(why, QStringLiteral("There is no device to make the pipeline on"));
        return nullptr;
    }
    if (!function) {
        detail::say(why, QStringLiteral("A compute pipeline needs a function"));
        return nullptr;
    }
    if (!device->isHealthy()) {
        detail::say(why, device->impl().failureText());
        return nullptr;
    }
    VkComputePipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
    // The stage is copied into info, but its name still points into function, which outlives the
    // call below.
    info.stage = stage(VK_SHADER_STAGE_COMPUTE_BIT, function);
    info.layout = device->impl().computeLayout;
    std::shared_ptr<ComputePipeline> pipeline(new ComputePipeline(device));
    VkResult const result =
        vkCreateComputePipelines(device->handle(), VK_NULL_HANDLE, 1, &info, nullptr, &pipeline->m_pipeline);
    if (result != VK_SUCCESS) {
        pipeline->m_pipeline = VK_NULL_HANDLE;
        device->noteFailure(result, "vkCreateComputePipelines");
        detail::say(why, QStringLiteral("vkCreateComputePipelines answered %1").arg(resultText(result)));
        return nullptr;
    }
    // Reached only on success, so a pipeline handed to a caller has both its handle and its
    // function.
    pipeline->m_function = function;
    return pipeline;
}

// The same rule on work in flight holds here as for a render pipeline.
ComputePipeline::~ComputePipeline()
{
    if (m_pipeline != VK_NULL_HANDLE) {
        vkDestroyPipeline(m_device->handle(), m_pipeline, nullptr);
    }
}

} // namespace platform::metal
