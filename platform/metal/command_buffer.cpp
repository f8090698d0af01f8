/*
 * Records draws, dispatches and copies into a Vulkan command buffer and submits it on commit. An
 * encoder stands for the one pass its command buffer has open: it gathers pipeline, bytes and
 * textures and turns them into commands at a draw or dispatch. Images touched since the last
 * barrier are listed, so a render pass can do without a barrier when its images are not among
 * them, while compute passes and copies place one each time. A batch collects many recordings in
 * one command buffer, and the device's orderMutex makes submission follow the order of commits.
 */
#include "platform/metal/command_buffer.h"

#include "platform/metal/device.h"
#include "platform/metal/internal.h"
#include "platform/metal/pipeline.h"
#include "platform/metal/resources.h"

#include "libcore/log/log_wrapper.h"

#include <algorithm>
#include <cstring>

namespace platform::metal {

namespace {

// The smallest chunk of bytes memory a command buffer takes; bigger bytes get a chunk of their own size.
constexpr VkDeviceSize kArenaChunk = 64 * 1024;
// A batch commits itself after this many recordings, so that work nobody reads back neither waits long nor keeps
// what it draws with alive for long.
constexpr unsigned kRecordingsPerBatch = 256;
// Descriptor sets a pool holds; a command buffer takes another pool when one is full.
constexpr std::uint32_t kSetsPerPool = 64;

// Works for any alignment but 0, not only powers of two: 70 with alignment 64 gives 133 / 64 * 64
// = 128, and 128 stays 128.
VkDeviceSize alignUp(VkDeviceSize value, VkDeviceSize alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

using Bytes = CommandBuffer::Impl::Bytes;
using Pass = CommandBuffer::Impl::Pass;

} // namespace

// CommandBuffer::Impl

void CommandBuffer::Impl::fail(QString const& why)
{
    // The first reason stands and is logged once. Later ones are dropped, as is one that comes
    // after the commit.
    if (!recordFailure.isEmpty() || committed) {
        return;
    }
    recordFailure = why;
    VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "A command buffer cannot be recorded: " << why;
}

// Takes the mutex that errorDescription takes, so that a reader on another thread does not see the
// text half changed.
void CommandBuffer::Impl::setError(QString const& why)
{
    std::lock_guard lock(mutex);
    error = why;
}

// Orders all earlier commands before the stages in to and makes their writes visible to the
// accesses named. The source side is the broadest there is, so a caller need not know what ran
// before. It is not recorded while rendering is begun, which is why prepareDraw ends the rendering
// first.
void CommandBuffer::Impl::barrier(VkPipelineStageFlags to, VkAccessFlags access)
{
    VkMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = access;
    vkCmdPipelineBarrier(handle, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, to, 0, 1, &barrier, 0, nullptr, 0, nullptr);
    // The lists hold only what was touched since the last barrier. An image is therefore listed
    // after the barrier its command needs; an entry made before would be lost here.
    written.clear();
    read.clear();
}

// Compares plain addresses. They stay unique because the images listed have also been given to
// keepAlive, so none is freed and its address reused during recording.
bool CommandBuffer::Impl::wasWritten(Image const* image) const
{
    return std::find(written.begin(), written.end(), image) != written.end();
}

// A new write has to wait for earlier reads as well as earlier writes; a new read waits only for
// writes, for which wasWritten is enough.
bool CommandBuffer::Impl::wasTouched(Image const* image) const
{
    return wasWritten(image) || std::find(read.begin(), read.end(), image) != read.end();
}

// Copies bytes into the arena of the command buffer's resources and tells where they lie. The
// search goes forward only: it tries the current chunk, then those after it, and makes a new one
// past the last. On failure the command buffer fails and *where is left untouched.
bool CommandBuffer::Impl::copyBytes(void const* bytes, std::size_t length, Bytes* where)
{
    auto& r = *resources;
    // A descriptor's range is never empty, and whole words keep the shader's last field inside it.
    VkDeviceSize const range = alignUp(std::max<VkDeviceSize>(length, 4), 4);
    VkDeviceSize const alignment = device->impl().bytesAlignment;
    if (range > device->impl().limits.maxUniformBufferRange) {
        fail(QStringLiteral("%1 bytes are more than a uniform buffer holds (%2)")
                 .arg(length)
                 .arg(device->impl().limits.maxUniformBufferRange));
        return false;
    }
    for (;;) {
        if (r.currentChunk < r.arena.size()) {
            auto& chunk = r.arena[r.currentChunk];
            // Uniform buffer offsets must lie on the device's boundary, so gaps may open between
            // ranges: after 12 bytes, with an alignment of 64, the next range begins at 64.
            VkDeviceSize const offset = alignUp(r.chunkOffset, alignment);
            if (offset + range <= chunk.size) {
                auto* target = static_cast<unsigned char*>(chunk.data) + offset;
                if (length > 0) {
                    std::memcpy(target, bytes, length);
                }
                // Zeroes the padding, so that the shader sees no leftovers of an earlier use: 10
                // bytes take a range of 12 with two zero bytes at its end, and 0 bytes take 4 zero
                // ones.
                std::memset(target + length, 0, static_cast<std::size_t>(range - length));
                r.chunkOffset = offset + range;
                *where = {chunk.buffer, offset, range};
                return true;
            }
            // The rest of this chunk stays unused, even if smaller bytes that would fit come
            // later, because the search does not go back.
            ++r.currentChunk;
            r.chunkOffset = 0;
            continue;
        }
        detail::HostMemory chunk;
        QString why;
        // Sizes are whole multiples of 64 KiB, so a range of 70000 bytes gets a chunk of 131072.
        if (detail::createHostMemory(*device, std::max(kArenaChunk, alignUp(range, kArenaChunk)),
                                     VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, &chunk, &why) != VK_SUCCESS) {
            fail(QStringLiteral("No memory for the bytes of the encoders: %1").arg(why));
            return false;
        }
        // currentChunk equals the old size of the arena here, so the next turn of the loop finds
        // the new chunk, which is large enough to end the search.
        r.arena.push_back(chunk);
    }
}

// Takes one set from the current pool and moves on to the next, or to a new one, when it is full.
// 130 sets need at least three pools of 64. Returns VK_NULL_HANDLE only after it has failed the
// command buffer, so callers just stop.
VkDescriptorSet CommandBuffer::Impl::allocateSet(VkDescriptorSetLayout layout)
{
    auto& r = *resources;
    VkDevice const vk = device->handle();
    bool fresh = false;
    for (;;) {
        while (r.currentPool < r.descriptorPools.size()) {
            VkDescriptorSetAllocateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
            info.descriptorPool = r.descriptorPools[r.currentPool];
            info.descriptorSetCount = 1;
            info.pSetLayouts = &layout;
            VkDescriptorSet set = VK_NULL_HANDLE;
            VkResult const result = vkAllocateDescriptorSets(vk, &info, &set);
            if (result == VK_SUCCESS) {
                return set;
            }
            // These two results mean that this pool has no room, and another may have. With any
            // other result no further pool is tried.
            if (result != VK_ERROR_OUT_OF_POOL_MEMORY && result != VK_ERROR_FRAGMENTED_POOL) {
                device->noteFailure(result, "vkAllocateDescriptorSets");
                fail(QStringLiteral("vkAllocateDescriptorSets answered %1").arg(resultText(result)));
                return VK_NULL_HANDLE;
            }
            ++r.currentPool;
        }
        // A set that does not fit into an empty pool would otherwise make pool after pool without
        // end, so one call creates at most one.
        if (fresh) {
            fail(QStringLiteral("A new descriptor pool holds no set"));
            return VK_NULL_HANDLE;
        }
        VkDescriptorPoolSize const sizes[] = {
            {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, kSetsPerPool * (kMaxVertexBytes + kMaxFragmentBytes)},
            {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kSetsPerPool * kMaxFragmentTextures},
            {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, kSetsPerPool * kMaxComputeTextures},
        };
        VkDescriptorPoolCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
        info.maxSets = kSetsPerPool;
        info.poolSizeCount = 3;
        info.pPoolSizes = sizes;
        VkDescriptorPool pool = VK_NULL_HANDLE;
        VkResult const result = vkCreateDescriptorPool(vk, &info, nullptr, &pool);
        if (result != VK_SUCCESS) {
            device->noteFailure(result, "vkCreateDescriptorPool");
            fail(QStringLiteral("vkCreateDescriptorPool answered %1").arg(resultText(result)));
            return VK_NULL_HANDLE;
        }
        r.descriptorPools.push_back(pool);
        r.currentPool = r.descriptorPools.size() - 1;
        fresh = true;
    }
}

namespace {

// The bytes and textures an encoder has set. Bytes of slot i are the uniform buffer of binding i, texture i the
// image of binding textureBinding + i; they are written into a new descriptor set at the first draw or dispatch after
// a change.
template <unsigned ByteSlots, unsigned TextureSlots> class Bindings
{
public:
    // The bytes are copied at once, so the caller may reuse its memory on return. Each call takes
    // new arena space, so draws recorded earlier keep the values they were recorded with. index
    // counts within one kind of bytes, and first shifts it to that kind's bindings. When the copy
    // fails, the slot keeps its former bytes.
    void setBytes(CommandBuffer::Impl& b, unsigned first, unsigned count, unsigned index, void const* bytes,
                  std::size_t length, char const* what)
    {
        if (index >= count) {
            b.fail(QStringLiteral("There are no %1 bytes of index %2").arg(QLatin1String(what)).arg(index));
            return;
        }
        Bytes where;
        if (b.copyBytes(bytes, length, &where)) {
            m_bytes[first + index] = where;
            m_dirty = true;
        }
    }

    // A null texture empties the slot. One refused for its index or usage fails the command buffer
    // and leaves the slot as it was. One accepted is also kept by the command buffer, because a
    // later call may replace it here while draws already recorded still use it.
    void setTexture(CommandBuffer& buffer, unsigned index, std::shared_ptr<Image> const& texture, unsigned usage,
                    char const* what)
    {
        if (index >= TextureSlots) {
            buffer.impl().fail(
                QStringLiteral("There is no %1 texture of index %2").arg(QLatin1String(what)).arg(index));
            return;
        }
        if (texture && !(texture->usage() & usage)) {
            buffer.impl().fail(QStringLiteral("The %1 texture of index %2 is not made for its use")
                                   .arg(QLatin1String(what))
                                   .arg(index));
            return;
        }
        if (texture) {
            buffer.keepAlive(texture);
        }
        m_textures[index] = texture;
        m_dirty = true;
    }

    // False when no set could be had (the buffer has failed).
    bool bind(CommandBuffer::Impl& b, VkPipelineBindPoint point, VkDescriptorSetLayout setLayout,
              VkPipelineLayout layout, unsigned textureBinding, VkDescriptorType textureType)
    {
        // Nothing has changed since the last bind, so the set bound then still serves this
        // encoder.
        if (!m_dirty) {
            return true;
        }
        // A set that recorded commands use may not be rewritten before they have run, so a change
        // takes a new set and leaves the old one alone.
        VkDescriptorSet const set = b.allocateSet(setLayout);
        if (set == VK_NULL_HANDLE) {
            return false;
        }
        // The writes point into buffers and images, so these arrays must stay in place until
        // vkUpdateDescriptorSets has read them. They have room for the case where each slot is
        // filled.
        std::array<VkDescriptorBufferInfo, ByteSlots> buffers{};
        std::array<VkDescriptorImageInfo, TextureSlots> images{};
        std::array<VkWriteDescriptorSet, ByteSlots + TextureSlots> writes{};
        std::uint32_t count = 0;
        auto write = [&](unsigned binding, VkDescriptorType type) -> VkWriteDescriptorSet& {
            auto& w = writes[count++];
            w.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            w.dstSet = set;
            w.dstBinding = binding;
            w.descriptorCount = 1;
            w.descriptorType = type;
            return w;
        };
        for (unsigned i = 0; i < ByteSlots; ++i) {
            // An empty slot gets no write and its descriptor stays undefined, so whatever the
            // pipeline's shaders read must be set before the draw or dispatch.
            if (m_bytes[i]) {
                buffers[i] = {m_bytes[i]->buffer, m_bytes[i]->offset, m_bytes[i]->range};
                write(i, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER).pBufferInfo = &buffers[i];
            }
        }
        for (unsigned i = 0; i < TextureSlots; ++i) {
            if (m_textures[i]) {
                images[i] = {VK_NULL_HANDLE, m_textures[i]->view(), VK_IMAGE_LAYOUT_GENERAL};
                write(textureBinding + i, textureType).pImageInfo = &images[i];
            }
        }
        vkUpdateDescriptorSets(b.device->handle(), count, writes.data(), 0, nullptr);
        vkCmdBindDescriptorSets(b.handle, point, layout, 0, 1, &set, 0, nullptr);
        // Cleared last, so that a bind which found no set leaves the changes pending.
        m_dirty = false;
        return true;
    }

    std::array<std::shared_ptr<Image>, TextureSlots> const& textures() const { return m_textures; }

private:
    std::array<std::optional<Bytes>, ByteSlots> m_bytes;
    std::array<std::shared_ptr<Image>, TextureSlots> m_textures;
    // True from the start: the first draw or dispatch of an encoder binds a set of its own even
    // when nothing was set, and does not rely on what an earlier pass left bound.
    bool m_dirty = true;
};

// What both encoders hold: their command buffer, their pass, the pipeline bound last.
struct EncoderCommon
{
    // Not owned, so an active encoder must end before its command buffer goes. Ending an inactive
    // one does not touch the buffer, as open tests active first.
    CommandBuffer* buffer = nullptr;
    unsigned pass = 0;
    bool active = false;
    // Kept for each encoder, so a new pass binds its pipeline afresh. Comparing handles is enough,
    // because setPipeline has the command buffer keep the pipelines and a handle in use is not
    // given out again.
    VkPipeline bound = VK_NULL_HANDLE;

    CommandBuffer::Impl& impl() const { return buffer->impl(); }
    // An encoder records only while the pass it was made for is the open one. The number tells
    // passes of one kind apart: the encoder of pass 3 stays closed once pass 4 is open.
    bool open(Pass kind) const
    {
        return active && impl().recording() && impl().pass == kind && impl().passNumber == pass;
    }
    void bindPipeline(VkPipelineBindPoint point, VkPipeline pipeline)
    {
        if (bound != pipeline) {
            vkCmdBindPipeline(impl().handle, point, pipeline);
            bound = pipeline;
        }
    }
};

} // namespace

// RenderEncoder

class RenderEncoder::State : public EncoderCommon
{
public:
    std::shared_ptr<Image> target;
    // Rendering begins at the first draw (or at the end, for a clear alone), once it is known what the draw samples.
    bool begun = false;
    std::optional<std::array<float, 4>> clear;
    QRectF viewport;
    QRect scissor;
    std::shared_ptr<RenderPipeline> pipeline;
    Bindings<kMaxVertexBytes + kMaxFragmentBytes, kMaxFragmentTextures> bindings;

    bool open() const { return EncoderCommon::open(Pass::Render); }

    // Begins rendering into the target, clearing it when the pass was asked to and has not yet.
    void beginRendering()
    {
        auto& b = impl();
        VkRenderingAttachmentInfo colour{};
        colour.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        colour.imageView = target->view();
        colour.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
        // The clear happens once in a pass. It is reset below, so when prepareDraw ends rendering
        // and begins it again, the second beginning loads what the first one stored and does not
        // wipe it.
        colour.loadOp = clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        if (clear) {
            std::copy(clear->begin(), clear->end(), colour.clearValue.color.float32);
        }
        QSize const size = target->size();
        VkRenderingInfo info{};
        info.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
        info.renderArea = {{0, 0},
                           {static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height())}};
        info.layerCount = 1;
        info.colorAttachmentCount = 1;
        info.pColorAttachments = &colour;
        vkCmdBeginRendering(b.handle, &info);
        clear.reset();
        begun = true;
        // Listed here, after any barrier of prepareDraw has emptied the list, so that a later draw
        // sampling this target finds the conflict.
        b.written.push_back(target.get());
    }

    // Rendering begun, after a barrier when the draw samples what earlier work wrote since the last one (ending the
    // rendering begun before, which the new one goes on from).
    void prepareDraw()
    {
        auto& b = impl();
        // Say an earlier pass drew into an image sampled here. The first draw finds it in written,
        // places the barrier and begins rendering; by the second draw the list holds only this
        // pass's target, so rendering simply goes on.
        bool const hazard = std::any_of(bindings.textures().begin(), bindings.textures().end(),
                                        [&](auto const& texture) { return texture && b.wasWritten(texture.get()); });
        if (hazard) {
            if (begun) {
                vkCmdEndRendering(b.handle);
                begun = false;
            }
            b.barrier(VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT);
        }
        if (!begun) {
            beginRendering();
        }
        // Noted after the barrier, which would have dropped them. beginRender looks for them
        // before it lets a pass write into an image that was sampled. An image may be listed more
        // than once, which does not change what the search finds.
        for (auto const& texture : bindings.textures()) {
            if (texture) {
                b.read.push_back(texture.get());
            }
        }
    }
};

// Starts inactive. beginRender activates the encoder only after its checks have passed, so a
// refused pass yields an encoder whose calls do nothing.
RenderEncoder::RenderEncoder(CommandBuffer& buffer) : d(std::make_unique<State>())
{
    d->buffer = &buffer;
}

RenderEncoder::RenderEncoder(RenderEncoder&&) noexcept = default;

// A moved-from encoder has no state left, and must not end the pass that its successor now holds.
RenderEncoder::~RenderEncoder()
{
    if (d) {
        end();
    }
}

// Only remembered here and recorded at the draw, so the setters may be called in any order before
// it.
void RenderEncoder::setViewport(QRectF const& viewport)
{
    if (d->open()) {
        d->viewport = viewport;
    }
}

void RenderEncoder::setScissor(QRect const& scissor)
{
    if (d->open()) {
        d->scissor = scissor;
    }
}

// Null is accepted and makes the following draws do nothing. The command buffer keeps each
// pipeline set, since draws already recorded go on using it after another has taken its place.
void RenderEncoder::setPipeline(std::shared_ptr<RenderPipeline> const& pipeline)
{
    if (!d->open()) {
        return;
    }
    if (pipeline) {
        d->buffer->keepAlive(pipeline);
    }
    d->pipeline = pipeline;
}

void RenderEncoder::setVertexBytes(unsigned index, void const* bytes, std::size_t length)
{
    if (d->open()) {
        d->bindings.setBytes(d->impl(), kVertexBytesBinding, kMaxVertexBytes, index, bytes, length, "vertex");
    }
}

void RenderEncoder::setFragmentBytes(unsigned index, void const* bytes, std::size_t length)
{
    if (d->open()) {
        d->bindings.setBytes(d->impl(), kFragmentBytesBinding, kMaxFragmentBytes, index, bytes, length, "fragment");
    }
}

// Places no barrier yet: whether the texture was written since the last one is looked up at the
// draw, so a texture that is set but replaced before a draw costs none.
void RenderEncoder::setFragmentTexture(unsigned index, std::shared_ptr<Image> const& texture)
{
    if (d->open()) {
        d->bindings.setTexture(*d->buffer, index, texture, ImageSampled, "fragment");
    }
}

// Whatever makes a draw empty is tested before anything is recorded. A draw dropped here begins no
// rendering, so a pending clear is left for the next draw or for end.
void RenderEncoder::drawTriangleStrip(std::uint32_t vertexCount)
{
    if (!d->open() || !d->pipeline || vertexCount == 0) {
        return;
    }
    // Vulkan takes no negative scissor offset, so the rectangle is cut to the target: x -10 with
    // width 50 becomes x 0 with width 40.
    QRect const scissor = d->scissor.intersected(QRect(QPoint(0, 0), d->target->size()));
    // The comparisons are negated so that a NaN size is refused along with zero and negative ones.
    if (scissor.isEmpty() || !(d->viewport.width() > 0) || !(d->viewport.height() > 0)) {
        return;
    }
    d->target->noteWrite();
    auto& b = d->impl();
    Device::Impl const& device = b.device->impl();
    d->prepareDraw();
    d->bindPipeline(VK_PIPELINE_BIND_POINT_GRAPHICS, d->pipeline->handle());
    if (!d->bindings.bind(b, VK_PIPELINE_BIND_POINT_GRAPHICS, device.renderSetLayout, device.renderLayout,
                          kFragmentTextureBinding, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER)) {
        return;
    }
    VkViewport const viewport{static_cast<float>(d->viewport.x()),
                              static_cast<float>(d->viewport.y()),
                              static_cast<float>(d->viewport.width()),
                              static_cast<float>(d->viewport.height()),
                              0.0f,
                              1.0f};
    VkRect2D const rect{{scissor.x(), scissor.y()},
                        {static_cast<std::uint32_t>(scissor.width()), static_cast<std::uint32_t>(scissor.height())}};
    vkCmdSetViewport(b.handle, 0, 1, &viewport);
    vkCmdSetScissor(b.handle, 0, 1, &rect);
    vkCmdDraw(b.handle, vertexCount, 1, 0, 0);
}

// Only the encoder of the open pass closes it, so a second or late call cannot end a pass that
// another encoder has begun. The destructor calls this too, so an explicit call is needed only to
// close the pass earlier.
void RenderEncoder::end()
{
    if (d->open()) {
        // A pass that drew nothing still clears when asked to.
        if (!d->begun && d->clear) {
            d->beginRendering();
        }
        if (d->begun) {
            vkCmdEndRendering(d->impl().handle);
        }
        d->impl().pass = Pass::None;
    }
    d->active = false;
}

// ComputeEncoder

class ComputeEncoder::State : public EncoderCommon
{
public:
    std::shared_ptr<ComputePipeline> pipeline;
    Bindings<kMaxComputeBytes, kMaxComputeTextures> bindings;

    bool open() const { return EncoderCommon::open(Pass::Compute); }
};

ComputeEncoder::ComputeEncoder(CommandBuffer& buffer) : d(std::make_unique<State>())
{
    d->buffer = &buffer;
}

ComputeEncoder::ComputeEncoder(ComputeEncoder&&) noexcept = default;

ComputeEncoder::~ComputeEncoder()
{
    if (d) {
        end();
    }
}

void ComputeEncoder::setPipeline(std::shared_ptr<ComputePipeline> const& pipeline)
{
    if (!d->open()) {
        return;
    }
    if (pipeline) {
        d->buffer->keepAlive(pipeline);
    }
    d->pipeline = pipeline;
}

void ComputeEncoder::setBytes(unsigned index, void const* bytes, std::size_t length)
{
    if (d->open()) {
        d->bindings.setBytes(d->impl(), kComputeBytesBinding, kMaxComputeBytes, index, bytes, length, "compute");
    }
}

void ComputeEncoder::setTexture(unsigned index, std::shared_ptr<Image> const& texture)
{
    if (d->open()) {
        // A storage image may be written.
        if (texture) {
            texture->noteWrite();
        }
        d->bindings.setTexture(*d->buffer, index, texture, ImageStorage, "compute");
    }
}

// A dispatch without a pipeline, or with a zero count in one direction, is dropped before anything
// is recorded. Counts are in workgroups, not pixels: with groups 8 wide, 100 pixels take 13.
void ComputeEncoder::dispatch(std::uint32_t groupsX, std::uint32_t groupsY, std::uint32_t groupsZ)
{
    if (!d->open() || !d->pipeline || groupsX == 0 || groupsY == 0 || groupsZ == 0) {
        return;
    }
    auto& b = d->impl();
    Device::Impl const& device = b.device->impl();
    d->bindPipeline(VK_PIPELINE_BIND_POINT_COMPUTE, d->pipeline->handle());
    if (!d->bindings.bind(b, VK_PIPELINE_BIND_POINT_COMPUTE, device.computeSetLayout, device.computeLayout,
                          kComputeTextureBinding, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE)) {
        return;
    }
    vkCmdDispatch(b.handle, groupsX, groupsY, groupsZ);
    // One dispatch after the other, as Metal's serial encoders run them.
    b.barrier(VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT);
}

// Vulkan has no command that closes a compute pass, so only the bookkeeping changes.
void ComputeEncoder::end()
{
    if (d->open()) {
        d->impl().pass = Pass::None;
    }
    d->active = false;
}

// CommandBuffer

CommandBuffer::CommandBuffer() : d(std::make_unique<Impl>()) {}

CommandBuffer::~CommandBuffer()
{
    // A committed buffer goes only once the completion thread has handed its resources back.
    if (d->resources) {
        d->device->impl().recycle(std::move(d->resources), !d->submitted);
    }
}

Device& CommandBuffer::device() const
{
    return *d->device;
}

VkCommandBuffer CommandBuffer::handle() const
{
    return d->handle;
}

CommandStatus CommandBuffer::status() const
{
    return d->status;
}

// Returns a copy made under the lock, so the text the caller holds does not change with a later
// setError.
QString CommandBuffer::errorDescription() const
{
    std::lock_guard lock(d->mutex);
    return d->error;
}

void CommandBuffer::addCompletedHandler(std::function<void(CommandBuffer&)> handler)
{
    if (d->committed) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "A completion handler added after commit is not run";
        return;
    }
    // An empty function is left out, as calling one would throw.
    if (handler) {
        d->handlers.push_back(std::move(handler));
    }
}

// Holds what recorded commands use, since Vulkan handles keep nothing alive by themselves. A
// shared_ptr to void const takes an object of whatever type and still destroys it as what it is.
// It also keeps the plain pointers in written and read valid. Keeping an object twice only costs
// another reference.
void CommandBuffer::keepAlive(std::shared_ptr<void const> object)
{
    if (d->committed) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "An object kept alive after commit is not kept";
        return;
    }
    if (object) {
        d->kept.push_back(std::move(object));
    }
}

// Opens the pass but records no start of rendering: that waits for the first draw, which may need
// a barrier first. At most one pass is open at a time, and when a check fails the caller gets an
// inactive encoder, not an exception.
RenderEncoder CommandBuffer::beginRender(std::shared_ptr<Image> const& target,
                                         std::optional<std::array<float, 4>> clear)
{
    RenderEncoder encoder(*this);
    auto& b = *d;
    if (!b.recording()) {
        return encoder;
    }
    if (b.pass != Impl::Pass::None) {
        b.fail(QStringLiteral("A render pass begins while another pass is open"));
        return encoder;
    }
    if (!target || target->format() != PixelFormat::BGRA8 || !(target->usage() & ImageRenderTarget)) {
        b.fail(QStringLiteral("A render pass needs a BGRA8 render target"));
        return encoder;
    }
    // A Vulkan handle means something only to the device that made it.
    if (&target->device() != b.device.get()) {
        b.fail(QStringLiteral("The render target belongs to another device"));
        return encoder;
    }
    // After earlier work that wrote or read the target; what the draws sample is ordered at the draws.
    if (b.wasTouched(target.get())) {
        b.barrier(VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT);
    }
    keepAlive(target);
    target->noteWrite();
    QSize const size = target->size();
    b.pass = Impl::Pass::Render;
    ++b.passNumber;

    encoder.d->pass = b.passNumber;
    encoder.d->active = true;
    encoder.d->target = target;
    encoder.d->clear = clear;
    // The whole target is the default, so a caller drawing over all of it need set neither.
    encoder.d->viewport = QRectF(0, 0, size.width(), size.height());
    encoder.d->scissor = QRect(QPoint(0, 0), size);
    return encoder;
}

ComputeEncoder CommandBuffer::beginCompute()
{
    ComputeEncoder encoder(*this);
    auto& b = *d;
    if (!b.recording()) {
        return encoder;
    }
    if (b.pass != Impl::Pass::None) {
        b.fail(QStringLiteral("A compute pass begins while another pass is open"));
        return encoder;
    }
    // Placed without a look at the lists, because a dispatch does not compare its textures with
    // them as a draw does.
    b.barrier(VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT);
    b.pass = Impl::Pass::Compute;
    ++b.passNumber;
    encoder.d->pass = b.passNumber;
    encoder.d->active = true;
    return encoder;
}

namespace {

// The copy between the buffer, rows of rowLength pixels (0: the region's width) from offset on, and the region of the
// image, checked and ordered after what came before; none when the command buffer takes no copy or it does not fit,
// which fails the buffer.
std::optional<VkBufferImageCopy> prepareCopy(CommandBuffer& commands, std::shared_ptr<Buffer> const& buffer,
                                             std::size_t offset, std::uint32_t rowLength,
                                             std::shared_ptr<Image> const& image, QRect const& region)
{
    auto& b = commands.impl();
    if (!b.recording()) {
        return std::nullopt;
    }
    QString why;
    // A negative width counts as 0, so that the cast does not wrap; such a region is then refused
    // as empty.
    std::size_t const width = static_cast<std::size_t>(std::max(region.width(), 0));
    std::size_t const row = rowLength == 0 ? width : rowLength;
    // The order of these tests matters. Buffer and image are used only after the null test, and
    // the byte arithmetic comes after the empty test, since height - 1 would wrap for a height of
    // 0.
    if (b.pass != Pass::None) {
        why = QStringLiteral("A copy is recorded while a pass is open");
    } else if (!buffer || !image) {
        why = QStringLiteral("A copy needs a buffer and an image");
    } else if (region.isEmpty() || !QRect(QPoint(0, 0), image->size()).contains(region)) {
        why = QStringLiteral("The copy's region lies outside the image");
    } else if (row < width) {
        why = QStringLiteral("The copy's rows are shorter than its region");
    } else {
        std::size_t const pixel = static_cast<std::size_t>(bytesPerPixel(image->format()));
        // The last row ends with its own pixels, not with a full row length: a region of 10 x 4 in
        // rows of 16 at 4 bytes a pixel takes (3 * 16 + 10) * 4 = 232 bytes from offset, not 256.
        std::size_t const end = offset + ((static_cast<std::size_t>(region.height()) - 1) * row + width) * pixel;
        // Vulkan wants the offset on a pixel boundary. end lies one past the last byte, so a copy
        // that exactly fills the buffer passes.
        if (offset % pixel != 0 || end > buffer->size()) {
            why = QStringLiteral("The copy's pixels do not lie in the buffer");
        }
    }
    if (!why.isEmpty()) {
        b.fail(why);
        return std::nullopt;
    }
    // Needed before each copy because the lists name images only: an earlier copy may have written
    // this very buffer, and nothing would tell.
    b.barrier(VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT);
    commands.keepAlive(buffer);
    commands.keepAlive(image);
    VkBufferImageCopy copy{};
    copy.bufferOffset = offset;
    // Vulkan counts this in pixels, not bytes.
    copy.bufferRowLength = static_cast<std::uint32_t>(row);
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageOffset = {region.x(), region.y(), 0};
    copy.imageExtent = {static_cast<std::uint32_t>(region.width()), static_cast<std::uint32_t>(region.height()), 1};
    return copy;
}

} // namespace

void CommandBuffer::copyBufferToImage(std::shared_ptr<Buffer> const& buffer, std::size_t offset,
                                      std::uint32_t rowLength, std::shared_ptr<Image> const& image, QRect const& region)
{
    if (auto const copy = prepareCopy(*this, buffer, offset, rowLength, image, region)) {
        vkCmdCopyBufferToImage(d->handle, buffer->handle(), image->handle(), VK_IMAGE_LAYOUT_GENERAL, 1, &*copy);
        image->noteWrite();
        // Listed after prepareCopy, whose barrier emptied the lists, so that a draw sampling the
        // image waits for this copy.
        d->written.push_back(image.get());
    }
}

// The rows land tightly packed, as the row length of 0 stands for the region's width. The CPU may
// read them once the command buffer has completed; commitOrdered places the barrier towards it.
void CommandBuffer::copyImageToBuffer(std::shared_ptr<Image> const& image, QRect const& region,
                                      std::shared_ptr<Buffer> const& buffer, std::size_t offset)
{
    if (auto const copy = prepareCopy(*this, buffer, offset, 0, image, region)) {
        vkCmdCopyImageToBuffer(d->handle, image->handle(), VK_IMAGE_LAYOUT_GENERAL, buffer->handle(), 1, &*copy);
        d->read.push_back(image.get());
    }
}

// Holds orderMutex until the buffer has been submitted, so buffers committed on several threads
// are submitted in the order in which they took the lock. The buffer must be owned by a
// shared_ptr, as shared_from_this requires.
void CommandBuffer::commit()
{
    if (d->batched) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "A batch's command buffer is committed by the batch alone";
        return;
    }
    Device::Impl& device = d->device->impl();
    std::lock_guard order(device.orderMutex);
    // What an open batch recorded came first.
    device.commitOpenBatch();
    d->commitOrdered(shared_from_this());
}

// Ends the recording and submits; the caller holds orderMutex. A buffer left with an open pass, or
// whose recording cannot be ended, fails here but still goes to submit.
void CommandBuffer::Impl::commitOrdered(std::shared_ptr<CommandBuffer> self)
{
    if (committed) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "A command buffer is committed twice";
        return;
    }
    if (recording()) {
        if (pass != Pass::None) {
            fail(QStringLiteral("The command buffer is committed while a pass is open"));
        } else {
            // Towards the CPU, which reads the buffers copied into once this one has completed.
            barrier(VK_PIPELINE_STAGE_HOST_BIT, VK_ACCESS_HOST_READ_BIT);
            VkResult const result = vkEndCommandBuffer(handle);
            if (result != VK_SUCCESS) {
                device->noteFailure(result, "vkEndCommandBuffer");
                fail(resultText(result));
            }
        }
    }
    // Set only after the last call of fail above, because fail drops reasons once this is true.
    committed = true;
    device->impl().submit(*device, std::move(self));
}

// True tells that the buffer has finished, not that it succeeded: on the completion thread Error
// counts as well, so a caller asks status for the outcome. False means that it was not committed
// or that the time ran out.
bool CommandBuffer::waitUntilCompleted(std::chrono::nanoseconds timeout)
{
    CommandStatus const now = d->status;
    if (now == CommandStatus::NotCommitted) {
        return false;
    }
    if (d->device->impl().thread.get_id() == std::this_thread::get_id()) {
        // The completion thread cannot wait for what it has yet to complete itself.
        return now == CommandStatus::Completed || now == CommandStatus::Error;
    }
    // A bound that steady_clock's arithmetic does not overflow.
    auto const bounded = std::min<std::chrono::nanoseconds>(timeout, std::chrono::hours(24 * 365));
    // The predicate is tested before the first wait, so a completion that came earlier is not
    // missed, and again after each wake, so a spurious one does not end the wait.
    std::unique_lock lock(d->mutex);
    return d->finishedCondition.wait_for(lock, bounded, [&] { return d->finished; });
}

// CommandBatch

std::shared_ptr<CommandBuffer> CommandBatch::Impl::commitLocked()
{
    // The caller holds orderMutex. This reference keeps the buffer alive while the encoder below
    // ends its pass into it, and is then the result; it is null when nothing was recorded since
    // the last commit.
    std::shared_ptr<CommandBuffer> committed = std::move(buffer);
    buffer.reset();
    // The encoder goes before the commit, because commitOrdered fails a buffer whose pass is open.
    // Its destructor ends the rendering and records a clear still pending.
    encoder.reset();
    recordings = 0;
    Device::Impl& d = device->impl();
    // Another batch may be the open one when this one has nothing to commit, and that one must not
    // be forgotten.
    if (d.openBatch == this) {
        d.openBatch = nullptr;
    }
    if (committed) {
        committed->impl().commitOrdered(committed);
    }
    return committed;
}

// The caller holds orderMutex. commitLocked resets openBatch, so a second call does nothing.
void Device::Impl::commitOpenBatch()
{
    if (openBatch) {
        openBatch->commitLocked();
    }
}

// prepare runs once for each command buffer the batch opens, not for each recording. It runs under
// orderMutex, so it must not record into a batch or commit one.
CommandBatch::CommandBatch(std::shared_ptr<Device> device, std::function<void(CommandBuffer&)> prepare)
    : d(std::make_shared<Impl>())
{
    d->device = std::move(device);
    d->prepare = std::move(prepare);
}

// Work recorded but not yet committed goes out here, and openBatch is left without a pointer to
// this batch. As commit locks orderMutex, a Recording held by this thread must be gone before.
CommandBatch::~CommandBatch()
{
    commit();
}

// The Recording holds orderMutex as long as it lives. Other threads wait for it before they record
// or commit, and its own thread must let go of it before doing either, since the mutex is not
// recursive.
CommandBatch::Recording CommandBatch::record()
{
    std::unique_lock lock(d->device->impl().orderMutex);
    return Recording(*this, std::move(lock));
}

std::shared_ptr<CommandBuffer> CommandBatch::commit()
{
    std::lock_guard order(d->device->impl().orderMutex);
    return d->commitLocked();
}

CommandBatch::Recording::Recording(CommandBatch& batch, std::unique_lock<std::mutex> lock)
    : m_batch(&batch), m_lock(std::move(lock))
{
    Impl& b = *batch.d;
    Device::Impl& device = b.device->impl();
    // Work another batch recorded earlier has to reach the GPU first, so that batch is committed
    // now. Batches used in turn commit at each change: recording into A, B and A again makes three
    // command buffers.
    if (device.openBatch && device.openBatch != &b) {
        device.openBatch->commitLocked();
    }
    if (!b.buffer) {
        b.buffer = b.device->createCommandBuffer();
        // Marked before prepare runs, so that a commit called from there is refused before it
        // reaches for orderMutex, which this thread already holds.
        b.buffer->impl().batched = true;
        if (b.prepare) {
            b.prepare(*b.buffer);
        }
    }
    device.openBatch = &b;
}

CommandBatch::Recording::Recording(Recording&&) noexcept = default;

// Counting at the end puts the automatic commit between recordings, not inside one: the 256th
// since the last commit triggers it. The lock is released only after this body. A moved-from
// Recording owns no lock and is not counted again.
CommandBatch::Recording::~Recording()
{
    if (m_lock.owns_lock()) {
        Impl& b = *m_batch->d;
        if (++b.recordings >= kRecordingsPerBatch) {
            b.commitLocked();
        }
    }
}

CommandBuffer& CommandBatch::Recording::buffer()
{
    // Ends the pass that renderInto may have left open, so that the caller can begin one of its
    // own or record a copy. A reference renderInto returned before is invalid from here on.
    Impl& b = *m_batch->d;
    b.encoder.reset();
    return *b.buffer;
}

RenderEncoder& CommandBatch::Recording::renderInto(std::shared_ptr<Image> const& target,
                                                   std::optional<std::array<float, 4>> clear)
{
    Impl& b = *m_batch->d;
    // Goes on in the open pass when the target is the same and no clear is asked for, which spares
    // ending and beginning rendering between recordings. Viewport and scissor go back to the whole
    // target, but pipeline, bytes and textures are those of the earlier recording, so a caller
    // sets what its draws use.
    if (b.encoder && !clear && b.encoder->d->open() && b.encoder->d->target == target) {
        QSize const size = target->size();
        b.encoder->setViewport(QRectF(0, 0, size.width(), size.height()));
        b.encoder->setScissor(QRect(QPoint(0, 0), size));
        return *b.encoder;
    }
    // The old encoder has to end first: the argument of emplace is evaluated before emplace
    // destroys the old value, and beginRender fails the command buffer while a pass is open.
    b.encoder.reset();
    b.encoder.emplace(b.buffer->beginRender(target, clear));
    return *b.encoder;
}

} // namespace platform::metal
