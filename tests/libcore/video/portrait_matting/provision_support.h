#pragma once

// What the tests of the matting engine's provision build on: an engine of their own that finds the "person" in a
// picture by its red channel, engine creations the test holds back, fails or lets through, a filter that
// composes the frame's pixels with the matte, and a provider that hands out a fresh future for every request.
// Standard locks throughout, which ThreadSanitizer sees.

#include "libcore/media/image_sample.h"
#include "libcore/video/portrait_matting/async_engine_creator.h"
#include "libcore/video/portrait_matting/engine_future.h"
#include "libcore/video/portrait_matting/i_engine.h"
#include "libcore/video/portrait_matting/i_engine_provider.h"
#include "libcore/video/portrait_matting/i_filter.h"
#include "libcore/video/portrait_matting/matte.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace provision_support {

using core::video::portrait_matting::EngineCreationDesc;
using core::video::portrait_matting::EngineFuture;
using core::video::portrait_matting::EngineParams;
using core::video::portrait_matting::EngineType;
using core::video::portrait_matting::Error;
using core::video::portrait_matting::IEngine;
using core::video::portrait_matting::IMatte;
using core::video::portrait_matting::ModelType;

// Runs the calling thread's events until the condition holds or the time is up; the condition's last answer.
inline bool waitFor(std::function<bool()> const& condition, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

// Delivers what is queued now (and what that queues in turn).
inline void deliverQueuedCalls()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// The mask of a picture's region: 255 where the red channel is above 127, 0 elsewhere, at the region's size.
inline QImage redMask(QImage const& picture, QRect const& region)
{
    QImage const part = picture.copy(region).convertToFormat(QImage::Format_ARGB32);
    QImage mask(part.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < part.height(); ++y) {
        auto const* const in = reinterpret_cast<QRgb const*>(part.constScanLine(y));
        uchar* const out = mask.scanLine(y);
        for (int x = 0; x < part.width(); ++x)
            out[x] = qRed(in[x]) > 127 ? 255 : 0;
    }
    return mask;
}

// An engine that computes its mask from the frame's pixels (picture frames only; nothing for others). It notes
// every call and checks that no two calls ever overlap, as the provider's proxy promises.
class RedChannelEngine : public IEngine
{
public:
    explicit RedChannelEngine(EngineParams params = {}) : params(params) {}
    ~RedChannelEngine() override { alive = false; }

    std::shared_ptr<IMatte> matte(std::shared_ptr<core::media::IVideoSample> const& sample, QRect const& roi,
                                  std::shared_ptr<IMatte> const& previous, core::video::render::IContext*) override
    {
        if (!alive || inside.exchange(true))
            ++overlaps;
        std::shared_ptr<IMatte> result;
        auto const* const picture = dynamic_cast<core::media::ImageSample const*>(sample.get());
        if (picture)
            result = std::make_shared<core::video::portrait_matting::CpuMatte>(redMask(picture->image(), roi));
        {
            std::lock_guard<std::mutex> lock(mutex);
            previousAnswers.push_back(previous);
            answers.push_back(result);
            regions.push_back(roi);
        }
        ++calls;
        inside = false;
        return result;
    }

    EngineParams const params;
    std::atomic<bool> alive{true};
    std::atomic<bool> inside{false};
    std::atomic<int> overlaps{0};
    std::atomic<int> calls{0};
    std::mutex mutex;
    std::vector<std::shared_ptr<IMatte>> previousAnswers;
    std::vector<std::shared_ptr<IMatte>> answers;
    std::vector<QRect> regions;
};

// The creations a test's creator makes: each is noted, may be held until the test lets it through, and fails with
// the error set for its engine type; the others build a RedChannelEngine.
class Creations
{
public:
    struct Failure
    {
        Error error;
        QString text;
    };

    core::video::portrait_matting::AsyncEngineCreator::CreateFunction function()
    {
        return [this](EngineCreationDesc const& desc, QString* text) { return create(desc, text); };
    }

    // From now on every creation waits until let through.
    void hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = true;
    }
    void letThrough(EngineParams const& params)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open.insert(params);
        m_changed.notify_all();
    }
    void letAllThrough()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }
    void failWith(EngineType type, Error error, QString const& text = QString())
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failures[int(type)] = {error, text};
    }
    // The creations that reached the function, in order.
    std::vector<EngineParams> started() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_started;
    }
    std::vector<std::shared_ptr<RedChannelEngine>> built() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_built;
    }
    std::vector<Qt::HANDLE> threads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

    ~Creations() { letAllThrough(); }

private:
    std::pair<Error, std::shared_ptr<IEngine>> create(EngineCreationDesc const& desc, QString* text)
    {
        EngineParams const params{desc.engineType, desc.modelType};
        std::unique_lock<std::mutex> lock(m_mutex);
        m_started.push_back(params);
        m_threads.push_back(QThread::currentThreadId());
        m_changed.wait(lock, [&] { return !m_holding || m_open.count(params) != 0; });
        m_open.erase(params);
        auto const failure = m_failures.find(int(desc.engineType));
        if (failure != m_failures.end()) {
            if (text)
                *text = failure->second.text;
            return {failure->second.error, nullptr};
        }
        auto engine = std::make_shared<RedChannelEngine>(params);
        m_built.push_back(engine);
        return {Error::NoError, engine};
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    std::set<EngineParams> m_open;
    std::map<int, Failure> m_failures;
    std::vector<EngineParams> m_started;
    std::vector<Qt::HANDLE> m_threads;
    std::vector<std::shared_ptr<RedChannelEngine>> m_built;
};

// A provider that hands out a new future for every request and lets the test answer each.
class ManualProvider : public core::video::portrait_matting::IEngineProvider
{
public:
    std::shared_ptr<EngineFuture> provideAsync() override
    {
        auto future = core::video::portrait_matting::createEngineFuture();
        futures.push_back(future);
        return future;
    }
    std::vector<std::shared_ptr<EngineFuture>> futures;
};

// A filter that composes in main memory: the frame's pixels where the matte says person, the background's (or
// transparency) elsewhere; the blur is left out, the sigma and the adjustment noted.
class ComposingFilter : public core::video::portrait_matting::IFilter
{
public:
    bool isValid() const override { return true; }

    std::shared_ptr<core::media::IVideoSample> blurBG(std::shared_ptr<core::media::IVideoSample> const& frame,
                                                      std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                      unsigned int sigma, int adjustment,
                                                      core::video::render::IContext*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        sigmas.push_back(sigma);
        adjustments.push_back(adjustment);
        return compose(frame, matte, region, nullptr);
    }

    std::shared_ptr<core::media::IVideoSample> removeBG(std::shared_ptr<core::media::IVideoSample> const& frame,
                                                        std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                        std::shared_ptr<core::media::IVideoSample> const& background,
                                                        int adjustment, core::video::render::IContext*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        adjustments.push_back(adjustment);
        backgrounds.push_back(background);
        QImage behind(frame->size(), QImage::Format_ARGB32_Premultiplied);
        behind.fill(Qt::transparent);
        if (auto const* const picture = dynamic_cast<core::media::ImageSample const*>(background.get()))
            behind = picture->image().scaled(frame->size()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return compose(frame, matte, region, &behind);
    }

    std::mutex mutex;
    std::vector<unsigned int> sigmas;
    std::vector<int> adjustments;
    std::vector<std::shared_ptr<core::media::IVideoSample>> backgrounds;

private:
    // The frame with the pixels outside the person (by the matte over the region) taken from behind, or kept
    // (the blur's place) without it.
    static std::shared_ptr<core::media::IVideoSample> compose(std::shared_ptr<core::media::IVideoSample> const& frame,
                                                              std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                              QImage const* behind)
    {
        auto const* const picture = dynamic_cast<core::media::ImageSample const*>(frame.get());
        if (!picture || !matte)
            return {};
        QImage out = picture->image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage const mask = matte->mask().scaled(region.size()).convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                bool const inRegion = region.contains(x, y);
                bool const person = inRegion && mask.constScanLine(y - region.y())[x - region.x()] > 127;
                if (!person && behind)
                    out.setPixel(x, y, behind->pixel(x, y));
            }
        }
        return std::make_shared<core::media::ImageSample>(out);
    }
};

} // namespace provision_support
