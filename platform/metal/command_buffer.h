#pragma once

#include <vulkan/vulkan.h>

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::metal {

class Buffer;
class CommandBuffer;
class ComputePipeline;
class Device;
class Image;
class RenderPipeline;

enum class CommandStatus
{
    NotCommitted,
    Committed,
    Completed,
    Error,
};

// One render pass into a BGRA8 render target. Made by CommandBuffer::beginRender; end() closes it, and the command
// buffer takes no other command while it is open. The pass is ordered after the earlier work of its command buffer
// that wrote or read its target, and each draw after the earlier work that wrote what it samples (a barrier there
// splits the pass, which goes on from what it drew). Bytes are copied when set; textures are kept alive by the command
// buffer until it completes. Each draw uses the pipeline, viewport, scissor, bytes and textures set last.
class RenderEncoder
{
public:
    RenderEncoder(RenderEncoder&&) noexcept;
    ~RenderEncoder();

    // In target pixels, y from the top; depth 0 to 1. The whole target at first.
    void setViewport(QRectF const& viewport);
    // In target pixels, y from the top, clamped to the target. The whole target at first.
    void setScissor(QRect const& scissor);
    void setPipeline(std::shared_ptr<RenderPipeline> const& pipeline);
    void setVertexBytes(unsigned index, void const* bytes, std::size_t length);
    void setFragmentBytes(unsigned index, void const* bytes, std::size_t length);
    void setFragmentTexture(unsigned index, std::shared_ptr<Image> const& texture);
    // Draws vertexCount vertices as one triangle strip; without a pipeline it draws nothing.
    void drawTriangleStrip(std::uint32_t vertexCount);
    void end();

private:
    friend class CommandBuffer;
    friend class CommandBatch;
    explicit RenderEncoder(CommandBuffer& buffer);
    class State;
    std::unique_ptr<State> d;
};

// Compute work, made by CommandBuffer::beginCompute; as RenderEncoder.
class ComputeEncoder
{
public:
    ComputeEncoder(ComputeEncoder&&) noexcept;
    ~ComputeEncoder();

    void setPipeline(std::shared_ptr<ComputePipeline> const& pipeline);
    void setBytes(unsigned index, void const* bytes, std::size_t length);
    void setTexture(unsigned index, std::shared_ptr<Image> const& texture);
    // Groups of the size the shader declares; without a pipeline nothing runs.
    void dispatch(std::uint32_t groupsX, std::uint32_t groupsY, std::uint32_t groupsZ = 1);
    void end();

private:
    friend class CommandBuffer;
    explicit ComputeEncoder(CommandBuffer& buffer);
    class State;
    std::unique_ptr<State> d;
};

// Work for the device's queue, recorded by one thread and committed once. Every command buffer begins with a full
// memory barrier, so what one committed buffer wrote is what a later one reads, and ends with one towards the CPU,
// so that the mapped memory of a Buffer holds what was copied into it once the buffer has completed. A commit first
// commits the device's open CommandBatch, so that the queue runs what was recorded before the commit first.
//
// Threads: recorded and committed on one thread; status(), errorDescription() and waitUntilCompleted() from any.
// The completion handlers run on the device's completion thread, in commit order across the device.
class CommandBuffer : public std::enable_shared_from_this<CommandBuffer>
{
public:
    ~CommandBuffer();

    CommandBuffer(CommandBuffer const&) = delete;
    CommandBuffer& operator=(CommandBuffer const&) = delete;

    Device& device() const;
    VkCommandBuffer handle() const;

    CommandStatus status() const;
    // Why the buffer ended with an error; empty otherwise.
    QString errorDescription() const;

    // Runs once the buffer has completed, with either status, or at once on commit when the submit failed. Only
    // before commit.
    void addCompletedHandler(std::function<void(CommandBuffer&)> handler);
    // Keeps an object alive until the buffer has completed (staging memory, images drawn into).
    void keepAlive(std::shared_ptr<void const> object);

    // Clear is red, green, blue, alpha from 0 to 1; without it the pass starts from what the target holds.
    RenderEncoder beginRender(std::shared_ptr<Image> const& target, std::optional<std::array<float, 4>> clear);
    ComputeEncoder beginCompute();
    // Rows of rowLength pixels of the image's format from offset on, into the region of the image.
    void copyBufferToImage(std::shared_ptr<Buffer> const& buffer, std::size_t offset, std::uint32_t rowLength,
                           std::shared_ptr<Image> const& image, QRect const& region);
    // The region of the image into the buffer from offset on, rows tightly packed.
    void copyImageToBuffer(std::shared_ptr<Image> const& image, QRect const& region,
                           std::shared_ptr<Buffer> const& buffer, std::size_t offset);

    // Submits the buffer without waiting. A failed submit completes the buffer with an error at once.
    void commit();
    // True when the buffer has completed, with either status, within the time; false at once for a buffer never
    // committed.
    bool waitUntilCompleted(std::chrono::nanoseconds timeout);

    class Impl;
    Impl& impl() const { return *d; }

private:
    friend class Device;
    CommandBuffer();
    std::unique_ptr<Impl> d;
};

// Successive work in one command buffer, committed when asked for rather than at every step: consecutive draws into
// one target share one render pass. The device has at most one open batch: recording into a batch first commits
// another open one, and every commit on the device (of a command buffer, or of another batch) first commits the
// open batch, so that the queue runs the work of all recorders in the order it was recorded.
//
// Threads: any; one recording at a time across the device (Recording holds the device's order lock). A Recording
// must not commit, wait for a command buffer or record into another batch while it lives.
class CommandBatch
{
public:
    // prepare, when given, runs on each command buffer the batch makes, before anything is recorded into it.
    explicit CommandBatch(std::shared_ptr<Device> device, std::function<void(CommandBuffer&)> prepare = {});
    // Commits what is open.
    ~CommandBatch();

    CommandBatch(CommandBatch const&) = delete;
    CommandBatch& operator=(CommandBatch const&) = delete;

    class Recording
    {
    public:
        Recording(Recording&&) noexcept;
        ~Recording();

        // The open command buffer with no pass open (a render pass left open is ended), for copies, compute work,
        // completion handlers and objects to keep. Never commit it: the batch does.
        CommandBuffer& buffer();
        // A render pass into the target: the open one when it draws into that target and no clear is asked for,
        // else a new one, which clears the target when asked to. Its viewport and scissor are the whole target, its
        // pipeline, bytes and textures those the last draw set.
        RenderEncoder& renderInto(std::shared_ptr<Image> const& target, std::optional<std::array<float, 4>> clear);

    private:
        friend class CommandBatch;
        Recording(CommandBatch& batch, std::unique_lock<std::mutex> lock);
        CommandBatch* m_batch;
        std::unique_lock<std::mutex> m_lock;
    };

    // Starts recording, after committing another batch of the device that is open.
    Recording record();
    // Submits what was recorded (nothing when nothing was) and returns its command buffer, null when there was none.
    std::shared_ptr<CommandBuffer> commit();

    class Impl;

private:
    std::shared_ptr<Impl> d;
};

} // namespace platform::metal
