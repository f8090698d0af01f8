/*
 * A TestEngine owns one Backend and passes it by reference through TestContext and TestFactory to
 * the TestConverters, so a test can steer and inspect them from its own thread while another runs
 * them. The engine must therefore outlive those converters. A converted sample leaves either
 * through the callback inside run() or through a queue emptied by checkUploaded(), as the switches
 * say at the end of that run(). RecordingCallback and ThreadNotingResource::Record have locks of
 * their own and let a test wait for delivery and destruction without the Backend.
 */
#pragma once

// A render back-end of the tests' own for driving the render task thread: frames and samples in main memory,
// converters that really copy the pixels, and switches that make a converter hand its results over at once or
// through checkUploaded(), keep them in flight, report itself full, or stop inside run() until released.

#include "libcore/media/i_video_sample.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_converter.h"
#include "libcore/video/interfaces/render/i_engine.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_resource.h"
#include "libcore/video/interfaces/render/i_upload_frame.h"

#include <QImage>
#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace task_test {

namespace media = core::media;
namespace render = core::video::render;
using namespace std::chrono_literals;

// A frame of 32-bit pixels whose bytes all hold the low byte of its tag; the tag is also its start time, so a
// converted sample tells which frame it came from.
class TestFrame : public render::IUploadFrame
{
public:
    // Four bytes are allotted per pixel whatever the format, so the default 4 by 2 frame has 32.
    // With tag 258 each byte is 2, while the start time stays 258 ms.
    explicit TestFrame(int tag, media::PixelFormat format = media::PixelFormat::ARGB32, int width = 4, int height = 2)
        : m_tag(tag), m_format(format), m_width(width), m_height(height),
          m_pixels(std::size_t(width) * std::size_t(height) * 4, std::uint8_t(tag))
    {}

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    std::chrono::milliseconds startTime() const override { return std::chrono::milliseconds(m_tag); }
    std::chrono::milliseconds endTime() const override { return std::chrono::milliseconds(m_tag + 1000); }
    media::PixelFormat format() const override { return m_format; }
    // The argument is ignored: there is one block of packed rows, 16 bytes each at the default
    // width of 4.
    int stride(int) const override { return m_width * 4; }
    std::uint8_t const* data() const override { return m_pixels.data(); }
    std::size_t bufferSize() const override { return m_pixels.size(); }

private:
    int const m_tag;
    media::PixelFormat const m_format;
    int const m_width;
    int const m_height;
    std::vector<std::uint8_t> const m_pixels;
};

inline std::shared_ptr<TestFrame> frame(int tag, media::PixelFormat format = media::PixelFormat::ARGB32)
{
    return std::make_shared<TestFrame>(tag, format);
}

// The sample has no image yet; TestConverter::run() assigns one and throws for a sample that is
// not an ImageSample.
inline std::shared_ptr<media::IVideoSample> target()
{
    return std::make_shared<media::ImageSample>();
}

// TestConverter copies pixels but no times, so this matches the frame's tag only once the code
// driving the converter has put the frame's start time on the sample.
inline int tagOf(media::IVideoSample const& sample)
{
    return int(sample.startTime().count());
}

class TestConverter;

// What the back-end is told to do and what it saw; one mutex guards all of it.
struct Backend
{
    // The predicate runs with the mutex held, so it must read the fields directly: runs(), made()
    // or destroyed() would lock the same non-recursive mutex again. It is tested before sleeping,
    // so a change made earlier counts, and again on each notification. Changes made without one,
    // such as contextMovedTo, are noticed only at the next wake-up or at the timeout. The result
    // is false if the predicate still fails then.
    template <typename Predicate> bool waitFor(Predicate predicate, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, predicate);
    }

    // run() of a frame with this tag waits until unblock().
    void block(int tag)
    {
        std::lock_guard<std::mutex> lock(mutex);
        blockTag = tag;
        blocking = true;
        // Starting again from zero makes waitBlocked() wait for a run that stops after this call,
        // not for one counted earlier.
        blockedRuns = 0;
    }
    // True once a run() has stopped at the blocked tag. unblock() does not lower the count, so
    // this stays true until the next block().
    bool waitBlocked()
    {
        return waitFor([this] { return blockedRuns > 0; });
    }
    void unblock()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            blocking = false;
        }
        changed.notify_all();
    }
    // The change is made under the mutex, so several switches flip as one step; setting
    // directDelivery to false and holdUploads to true together leaves no moment at which a
    // converter sees just one of them. The function must not call Backend methods that lock.
    void set(std::function<void(Backend&)> const& change)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            change(*this);
        }
        changed.notify_all();
    }
    // Uploads are no longer held, and those held in flight become ready for checkUploaded(). A run() that has
    // begun but not yet finished thus never keeps its result in flight.
    void releaseUploads();
    // Returns a copy, since converters may append to the list as soon as the lock is released.
    std::vector<int> runs() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return runTags;
    }
    int made() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return convertersMade;
    }
    int destroyed() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return convertersDestroyed;
    }

    mutable std::mutex mutex;
    std::condition_variable changed;

    // Switches.
    // With a callback, hand each result to it inside run(), as the software back-end does; otherwise (or without
    // a callback) through checkUploaded(), as the OpenGL back-end does.
    bool directDelivery = true;
    // Results stay in flight (hasPendingUploads() true, checkUploaded() empty) until releaseUploads().
    bool holdUploads = false;
    // Affects only what canUploadMore() answers; run() does not look at it and still converts a
    // frame given to it.
    bool converterFull = false;
    bool blocking = false;
    int blockTag = -1;
    // Run on the converter's init(), on the render task thread.
    std::function<void()> onInit;

    // Records.
    std::vector<int> runTags;
    int blockedRuns = 0;
    int convertersMade = 0;
    int convertersDestroyed = 0;
    std::vector<media::PixelFormat> converterFormats;
    std::vector<render::IContext*> converterContexts;
    // Has one entry for each such event, not for each converter: one that is made, initialised
    // once, run twice and destroyed adds five.
    std::vector<std::thread::id> converterThreads; // made, initialised, run and destroyed on
    std::vector<QString> initThreadNames;
    // Overwritten by each init(), so it names the thread of the latest one, whereas
    // initThreadNames keeps them all.
    QThread* initQThread = nullptr;
    std::vector<int> adaptersAsked;
    // Kept for comparing identities. Entries are not removed when a context is destroyed, so they
    // must not be dereferenced without knowing that it still lives.
    std::vector<render::IContext*> contexts;
    QThread* contextMovedTo = nullptr;
    // Converters enter in their constructor and leave in their destructor, both under the mutex,
    // which keeps releaseUploads() from reaching one that is gone.
    std::vector<TestConverter*> live;
    // Both counters are raised before the mutex is taken and without a notification, hence atomic:
    // a test can read them without the lock.
    std::atomic<int> canUploadMoreCalls{0};
    std::atomic<int> checkUploadedCalls{0};
};

// Converts ARGB32 and BGRX frames into image samples by copying the pixels (BGRX with an opaque alpha).
class TestConverter : public render::IConverter
{
public:
    TestConverter(Backend& backend, media::PixelFormat format, media::IVideoSampleCallback* callback)
        : IConverter(render::ConverterFormat(format, QImage::Format_ARGB32_Premultiplied)), m_backend(backend),
          m_callback(callback)
    {
        std::lock_guard<std::mutex> lock(m_backend.mutex);
        m_backend.live.push_back(this);
        m_backend.converterThreads.push_back(std::this_thread::get_id());
    }

    ~TestConverter() override
    {
        {
            std::lock_guard<std::mutex> lock(m_backend.mutex);
            // This body runs before the members are destroyed, so a waiter that sees the new count
            // may find samples queued in this converter not yet released.
            ++m_backend.convertersDestroyed;
            m_backend.converterThreads.push_back(std::this_thread::get_id());
            // The search must succeed, as erasing end() is undefined; the constructor's push_back
            // ensures it.
            m_backend.live.erase(std::find(m_backend.live.begin(), m_backend.live.end(), this));
        }
        m_backend.changed.notify_all();
    }

    void init() override
    {
        std::function<void()> onInit;
        {
            std::lock_guard<std::mutex> lock(m_backend.mutex);
            m_backend.converterThreads.push_back(std::this_thread::get_id());
            m_backend.initThreadNames.push_back(QThread::currentThread()->objectName());
            m_backend.initQThread = QThread::currentThread();
            onInit = m_backend.onInit;
        }
        // The hook is called on a copy, after the mutex is released, so it may itself use Backend
        // methods that lock, such as waitFor().
        if (onInit)
            onInit();
    }

    void run(std::shared_ptr<render::IUploadFrame> const& frame, std::shared_ptr<media::IVideoSample>& target) override
    {
        int const tag = int(frame->startTime().count());
        {
            std::unique_lock<std::mutex> lock(m_backend.mutex);
            // Noted before any blocking, so runs() already lists a frame whose conversion is still
            // stopped.
            m_backend.runTags.push_back(tag);
            m_backend.converterThreads.push_back(std::this_thread::get_id());
            if (m_backend.blocking && m_backend.blockTag == tag) {
                ++m_backend.blockedRuns;
                m_backend.changed.notify_all();
                // The wait gives up the mutex while sleeping, which lets unblock() take it. It has
                // no timeout: a test that blocks a tag must unblock it, or the converter's thread
                // never leaves run().
                m_backend.changed.wait(lock, [this] { return !m_backend.blocking; });
            }
        }
        m_backend.changed.notify_all();

        auto* const sample = dynamic_cast<media::ImageSample*>(target.get());
        if (!sample)
            throw std::invalid_argument("The test back-end converts into image samples only.");
        QImage image(frame->width(), frame->height(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < frame->height(); ++y) {
            std::uint8_t* const row = image.scanLine(y);
            // Rows are copied one by one because source and image each have their own row step. In
            // a default frame row 1 starts at byte 16.
            std::memcpy(row, frame->data() + std::size_t(y) * std::size_t(frame->stride(-1)),
                        std::size_t(frame->width()) * 4);
            if (frame->format() == media::PixelFormat::BGRX) {
                // On a little-endian machine the fourth byte of an ARGB32 pixel is its alpha. A
                // BGRX frame with tag 5 thus ends up with pixels 5, 5, 5, 255.
                for (int x = 0; x < frame->width(); ++x)
                    row[x * 4 + 3] = 0xff;
            }
        }
        sample->image() = image;

        bool direct = false;
        {
            // The way out is chosen only now, after blocking and copying, so a switch changed
            // while run() was stopped applies to this frame. Choosing and queueing under one lock
            // also orders them against releaseUploads(): either the sample is already in m_held
            // and gets moved, or holdUploads is seen as false and it goes to m_ready.
            std::lock_guard<std::mutex> lock(m_backend.mutex);
            direct = m_backend.directDelivery && m_callback;
            if (!direct)
                (m_backend.holdUploads ? m_held : m_ready).push_back(target);
        }
        // Called with the mutex released, so the callback can query the Backend without deadlock.
        if (direct)
            m_callback->onSampleConverted(target);
    }

    // Gives out one sample for each call, oldest first, so the caller repeats it until the pointer
    // is empty. An empty pointer can also mean that results are still held; hasPendingUploads()
    // tells the two apart.
    std::shared_ptr<media::IVideoSample> checkUploaded() override
    {
        ++m_backend.checkUploadedCalls;
        std::lock_guard<std::mutex> lock(m_backend.mutex);
        if (m_ready.empty())
            return {};
        std::shared_ptr<media::IVideoSample> sample = std::move(m_ready.front());
        m_ready.pop_front();
        return sample;
    }

    bool canUploadMore() const override
    {
        ++m_backend.canUploadMoreCalls;
        std::lock_guard<std::mutex> lock(m_backend.mutex);
        return !m_backend.converterFull;
    }

    bool hasPendingUploads() const override
    {
        std::lock_guard<std::mutex> lock(m_backend.mutex);
        // A sample that is ready but not collected still counts as pending, so this turns false
        // only after checkUploaded() has taken the last one.
        return !m_held.empty() || !m_ready.empty();
    }

    // Under the back-end's mutex.
    void releaseHeld()
    {
        // Held samples go behind those already ready, which keeps the order of conversion: ready 1
        // with held 2 and 3 becomes 1, 2, 3.
        while (!m_held.empty()) {
            m_ready.push_back(std::move(m_held.front()));
            m_held.pop_front();
        }
    }

private:
    Backend& m_backend;
    // May be null, in which case results go through the queues even with directDelivery set.
    media::IVideoSampleCallback* const m_callback;
    std::deque<std::shared_ptr<media::IVideoSample>> m_held;
    std::deque<std::shared_ptr<media::IVideoSample>> m_ready;
};

// Defined here because it calls into TestConverter, which is only declared where Backend is
// defined. It makes results available but delivers none: the converter's user still has to collect
// them with checkUploaded().
inline void Backend::releaseUploads()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        holdUploads = false;
        for (TestConverter* converter : live)
            converter->releaseHeld();
    }
    changed.notify_all();
}

class TestFactory : public render::IFactory
{
public:
    TestFactory(render::IContext* context, Backend& backend) : IFactory(context), m_backend(backend) {}

    media::IVideoSample* createSample(unsigned int width, unsigned int height, char const* data) const override
    {
        QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
        // The data must be packed rows of four bytes per pixel, 16 bytes for a 2 by 2 sample.
        // Without data the image keeps its size, but its pixels are uninitialised.
        if (data)
            std::memcpy(image.bits(), data, std::size_t(width) * height * 4);
        return new media::ImageSample(image);
    }
    // Painters and the layer transform are not provided: these three requests get null.
    core::video::IPainter* createPainter(media::ITexture*) const override { return nullptr; }
    render::IBlurPainter* createBlurPainter() const override { return nullptr; }
    std::shared_ptr<render::IGpuLayerTransform> createGpuLayerTransform(render::IContext*) const override { return {}; }
    render::IConverter* createImageConverter(render::IContext* context, media::PixelFormat format, media::YUVColorSpace,
                                             media::IVideoSampleCallback* callback) const override
    {
        // A refused format leaves the records untouched, so made() counts only converters that
        // really exist or existed.
        if (format != media::PixelFormat::ARGB32 && format != media::PixelFormat::BGRX)
            return nullptr;
        // Made before the lock is taken, since the constructor locks the same mutex.
        auto* const converter = new TestConverter(m_backend, format, callback);
        {
            std::lock_guard<std::mutex> lock(m_backend.mutex);
            ++m_backend.convertersMade;
            m_backend.converterFormats.push_back(format);
            m_backend.converterContexts.push_back(context);
        }
        m_backend.changed.notify_all();
        return converter;
    }

private:
    Backend& m_backend;
};

class TestContext : public render::IContext
{
public:
    // The context owns the factory and gives it a plain pointer back, so the two do not keep each
    // other alive. At that moment the context is still under construction.
    TestContext(Backend& backend, render::Type type, int adapterId, bool healthy)
        : m_backend(backend), m_type(type), m_adapterId(adapterId), m_healthy(healthy),
          m_factory(std::make_shared<TestFactory>(this, backend))
    {}

    int adapterId() const override { return m_adapterId; }
    // Only notes the thread asked for, without waking waiters; nothing is moved.
    void moveToThread(QThread* thread) override
    {
        std::lock_guard<std::mutex> lock(m_backend.mutex);
        m_backend.contextMovedTo = thread;
    }
    bool isHealthy() const override { return m_healthy; }
    std::shared_ptr<render::IFactory> factory() const override { return m_factory; }
    render::Type type() const override { return m_type; }

private:
    Backend& m_backend;
    render::Type const m_type;
    int const m_adapterId;
    bool const m_healthy;
    std::shared_ptr<TestFactory> const m_factory;
};

class TestEngine : public render::IEngine
{
public:
    static constexpr int MainAdapter = 3;

    // The health flag is handed to each context made later and is fixed for its lifetime; false
    // gives contexts that report themselves unhealthy.
    explicit TestEngine(render::Type type = render::Type::Software, bool healthyContexts = true)
        : IEngine(type), m_healthy(healthyContexts)
    {}

    int mainAdapterId() override { return MainAdapter; }
    std::shared_ptr<render::IContext> createContext(int adapterId) override
    {
        auto context = std::make_shared<TestContext>(backend, type(), adapterId, m_healthy);
        std::lock_guard<std::mutex> lock(backend.mutex);
        backend.adaptersAsked.push_back(adapterId);
        // The plain pointer adds no ownership, so the context lives only as long as the caller's
        // shared pointer or copies of it.
        backend.contexts.push_back(context.get());
        return context;
    }

    Backend backend;

private:
    bool const m_healthy;
};

// Records what reaches it, in order: "s<tag>" for a sample, "done" for a completed queue. It notifies with its
// lock held, so a test that has seen the event it waited for may destroy it at once.
class RecordingCallback : public media::IVideoSampleCallback
{
public:
    // Events and threads grow together, so equal indexes belong together, while tags and samples
    // grow for samples only. After two samples and a completion there are three events and
    // threads, but two tags and samples.
    void onSampleConverted(std::shared_ptr<media::IVideoSample> const& sample) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The tag is read at delivery. When the converter delivers inside run(), the start time
        // must thus be on the sample before run() is called.
        m_events.push_back("s" + std::to_string(tagOf(*sample)));
        m_tags.push_back(tagOf(*sample));
        m_samples.push_back(sample);
        m_threads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
    }
    void onQueueCompleted() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back("done");
        m_threads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
    }

    // predicate is given the events so far, with the callback's lock held.
    template <typename Predicate> bool waitFor(Predicate predicate, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return predicate(m_events); });
    }
    // Counts samples and completions alike: "s1" followed by "done" satisfies a count of 2.
    bool waitForEvents(std::size_t count)
    {
        return waitFor([count](std::vector<std::string> const& events) { return events.size() >= count; });
    }
    // Satisfied by a completion that came before the call, so it cannot tell a second one from the
    // first; waitForEvents() with a higher count can.
    bool waitForDone()
    {
        return waitFor([](std::vector<std::string> const& events) {
            return std::find(events.begin(), events.end(), "done") != events.end();
        });
    }

    std::vector<std::string> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<int> tags() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tags;
    }
    std::vector<std::shared_ptr<media::IVideoSample>> samples() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_samples;
    }
    std::vector<std::thread::id> threads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::vector<int> m_tags;
    std::vector<std::shared_ptr<media::IVideoSample>> m_samples;
    std::vector<std::thread::id> m_threads;
};

// A resource that remembers the thread it was destroyed on.
class ThreadNotingResource : public render::IResource
{
public:
    // Kept apart from the resource and shared with the test, so the outcome can be read once the
    // resource is gone.
    struct Record
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool destroyed = false;
        std::thread::id thread;

        bool waitDestroyed(std::chrono::milliseconds timeout = 10s)
        {
            std::unique_lock<std::mutex> lock(mutex);
            return changed.wait_for(lock, timeout, [this] { return destroyed; });
        }
        bool isDestroyed()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return destroyed;
        }
        // Until the resource is destroyed this is the default id, which belongs to no thread; wait
        // with waitDestroyed() before comparing.
        std::thread::id destroyedOn()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return thread;
        }
    };

    explicit ThreadNotingResource(std::shared_ptr<Record> record) : m_record(std::move(record)) {}
    ~ThreadNotingResource() override
    {
        {
            std::lock_guard<std::mutex> lock(m_record->mutex);
            m_record->destroyed = true;
            m_record->thread = std::this_thread::get_id();
        }
        // m_record is released only after this body ends, so the Record outlasts the notification
        // even if a woken waiter drops its own reference at once.
        m_record->changed.notify_all();
    }

private:
    std::shared_ptr<Record> const m_record;
};

} // namespace task_test
