#include "libcore/media/desktop/capture_manager.h"

#include "libcore/media/desktop/i_capture_client.h"
#include "libcore/media/desktop/x11/display_helpers.h"
#include "libcore/media/desktop/x11/static_area_capturer.h"
#include "libcore/media/desktop/x11/window_capturer.h"
#include "libcore/settings/desktop.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>

#include <atomic>
#include <mutex>

namespace core::media::desktop {

namespace {

bool isMetal(video::ICore* core)
{
    return core && core->renderType() == video::RenderType::Metal;
}

bool cursorCaptureSetting()
{
    settings::Settings* const settings = settings::globalSettings();
    settings::Desktop* const desktop = settings ? settings->desktop() : nullptr;
    return desktop ? desktop->isCursorCaptureEnabled() : true;
}

// The shared capture of one target. Its forwarding setters and frame getters rely on the capturer's own locking;
// the hub's mutex guards only the set of capturing clients. Owned, jointly, by its clients.
class IHub : public QObject
{
public:
    virtual bool isValid() const = 0;
    virtual void setMaxResolutionHint(QSize const& size) = 0;
    virtual void setCursorCaptured(bool captured) = 0;
    virtual void setFPSHint(int fps) = 0;
    // The client's preview mark comes along, so that the hub never calls into a client, which may be in the middle
    // of its destruction on another thread.
    virtual void startCapturing(ICaptureClient const* client, bool preview) = 0;
    virtual void stopCapturing(ICaptureClient const* client) = 0;
    virtual bool isCapturing(ICaptureClient const* client) const = 0;
    virtual void updatePreviewMode(ICaptureClient const* client, bool preview) = 0;
    virtual QVector<DesktopFrame> currentFrames() const = 0;
    virtual QVector<DesktopFrame> detachedCurrentFrames() = 0;
};

class StaticAreaHub final : public IHub
{
public:
    explicit StaticAreaHub(std::unique_ptr<x11::StaticAreaCapturer> capturer) : m_capturer(std::move(capturer)) {}

    unsigned int displayID() const { return m_capturer->displayID(); }
    QRect area() const { return m_capturer->area(); }

    bool isValid() const override { return true; }
    void setMaxResolutionHint(QSize const& size) override { m_capturer->setMaxResolutionHint(size); }
    void setCursorCaptured(bool captured) override { m_capturer->setCursorCaptured(captured); }
    void setFPSHint(int fps) override { m_capturer->setFPSHint(fps); }

    void startCapturing(ICaptureClient const* client, bool) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_capturing.contains(client))
            return;
        m_capturing.insert(client);
        if (m_capturing.size() == 1)
            m_capturer->start();
    }

    void stopCapturing(ICaptureClient const* client) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_capturing.remove(client))
            return;
        if (m_capturing.isEmpty())
            m_capturer->stop();
    }

    bool isCapturing(ICaptureClient const* client) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_capturing.contains(client);
    }

    void updatePreviewMode(ICaptureClient const*, bool) override {}
    QVector<DesktopFrame> currentFrames() const override { return m_capturer->currentFrames(); }
    QVector<DesktopFrame> detachedCurrentFrames() override { return m_capturer->detachedCurrentFrames(); }

private:
    std::unique_ptr<x11::StaticAreaCapturer> const m_capturer;
    mutable std::mutex m_mutex;
    QSet<ICaptureClient const*> m_capturing;
};

class WindowCaptureHub final : public IHub
{
public:
    WindowCaptureHub(int windowId, video::ICore* core) : m_capturer(windowId, core) {}

    bool isValid() const override { return m_capturer.isValid(); }
    void setMaxResolutionHint(QSize const&) override {}
    void setCursorCaptured(bool captured) override { m_capturer.setCursorCaptured(captured); }
    void setFPSHint(int fps) override { m_capturer.setFPSHint(fps); }

    void startCapturing(ICaptureClient const* client, bool preview) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_capturing.insert(client, preview);
        m_capturer.setCapturingEnabled(true);
        recomputePreviewMode();
    }

    void stopCapturing(ICaptureClient const* client) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_capturing.remove(client);
        if (m_capturing.isEmpty())
            m_capturer.setCapturingEnabled(false);
        recomputePreviewMode();
    }

    bool isCapturing(ICaptureClient const* client) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_capturing.contains(client);
    }

    void updatePreviewMode(ICaptureClient const* client, bool preview) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const it = m_capturing.find(client);
        if (it != m_capturing.end())
            it.value() = preview;
        recomputePreviewMode();
    }

    QVector<DesktopFrame> currentFrames() const override
    {
        DesktopFrame frame = m_capturer.currentFrame();
        if (!frame.sample)
            return {};
        return {frame};
    }

    QVector<DesktopFrame> detachedCurrentFrames() override { return currentFrames(); }

private:
    // Mutex held. The preview rate only when every capturing client is preview-only; none counts as all.
    void recomputePreviewMode()
    {
        bool preview = true;
        for (bool clientPreview : qAsConst(m_capturing))
            preview = preview && clientPreview;
        m_capturer.setPreviewMode(preview);
    }

    x11::WindowCapturer m_capturer;
    mutable std::mutex m_mutex;
    QHash<ICaptureClient const*, bool> m_capturing;
};

// The client side every kind shares: it keeps its hub alive and, while paused, the frames it had when it paused.
template <typename Interface> class BaseClient : public Interface
{
public:
    explicit BaseClient(std::shared_ptr<IHub> hub) : m_hub(std::move(hub)) {}

    ~BaseClient() override { m_hub->stopCapturing(self()); }

    bool isValid() const override { return m_hub->isValid(); }

    void startCapturing() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pausedFrames.clear();
        m_hub->startCapturing(self(), m_previewMode);
    }

    void pauseCapturing() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hub->stopCapturing(self());
        m_pausedFrames = m_hub->detachedCurrentFrames();
    }

    QVector<DesktopFrame> currentFrames() const override
    {
        if (m_hub->isCapturing(self()))
            return m_hub->currentFrames();
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pausedFrames;
    }

    QSize frameSize() const override
    {
        QRect const rect = this->area();
        if (rect.isValid())
            return rect.size();
        QRect united;
        for (DesktopFrame const& frame : currentFrames())
            united |= frame.rect;
        return united.isValid() ? united.size() : QSize(0, 0);
    }

    bool isPreviewMode() const override { return m_previewMode; }

    void setPreviewMode(bool preview) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_previewMode == preview)
            return;
        m_previewMode = preview;
        m_hub->updatePreviewMode(self(), preview);
    }

private:
    ICaptureClient const* self() const { return this; }

    mutable std::mutex m_mutex;
    std::shared_ptr<IHub> const m_hub;
    QVector<DesktopFrame> m_pausedFrames;
    std::atomic<bool> m_previewMode{false};
};

class StaticAreaClient final : public BaseClient<ICaptureClient>
{
public:
    StaticAreaClient(std::shared_ptr<IHub> hub, QRect const& area) : BaseClient(std::move(hub)), m_area(area) {}
    QRect area() const override { return m_area; }

private:
    QRect const m_area;
};

class AppWindowClient final : public BaseClient<ICaptureClient>
{
public:
    using BaseClient::BaseClient;
    QRect area() const override { return QRect(); }
};

class DynamicAreaClient final : public BaseClient<IDynamicAreaClient>
{
public:
    using BaseClient::BaseClient;
    QRect area() const override { return m_area.load(); }
    void setArea(QRect const& area) override { m_area.exchange(area); }

private:
    std::atomic<QRect> m_area{QRect()};
};

} // namespace

class CaptureManager::Impl : public QObject
{
public:
    video::ICore* const core;
    std::mutex mutex;
    QList<std::weak_ptr<StaticAreaHub>> hubs;
    QMap<int, std::weak_ptr<WindowCaptureHub>> windowHubs;
    std::weak_ptr<StaticAreaHub> dynamicHub;

    explicit Impl(video::ICore* videoCore) : core(videoCore)
    {
        if (core && !isMetal(core))
            connect(core, &video::ICore::resolutionTypeChanged, this, &Impl::onResolutionChanged, Qt::QueuedConnection);
        settings::Settings* const settings = settings::globalSettings();
        if (!settings)
            return;
        if (settings::Video* const video = settings->video())
            connect(video, &settings::Video::fpsChanged, this, &Impl::onFPSChanged, Qt::QueuedConnection);
        if (settings::Desktop* const desktop = settings->desktop())
            connect(desktop, &settings::Desktop::cursorCaptureEnabledChanged, this, &Impl::onCursorCapturedChanged,
                    Qt::QueuedConnection);
    }

    int fps() const { return core ? int(core->fps()) : 0; }

    // Registry mutex held.
    std::shared_ptr<StaticAreaHub> findHub(unsigned int displayId, QRect const& area) const
    {
        for (std::weak_ptr<StaticAreaHub> const& entry : hubs) {
            std::shared_ptr<StaticAreaHub> hub = entry.lock();
            if (!hub)
                continue;
            QRect const hubArea = hub->area();
            if (hub->displayID() == displayId && hubArea.left() == area.left() && hubArea.top() == area.top() &&
                hubArea.right() == area.right() && hubArea.bottom() == area.bottom())
                return hub;
        }
        return nullptr;
    }

    // Registry mutex held.
    void configure(IHub* hub)
    {
        connect(hub, &QObject::destroyed, this, &Impl::removeInvalidPtrs, Qt::QueuedConnection);
        if (core && !isMetal(core))
            hub->setMaxResolutionHint(video::resolution::size(core->resolutionType()));
        hub->setFPSHint(fps());
        hub->setCursorCaptured(cursorCaptureSetting());
    }

    // Registry mutex held.
    std::shared_ptr<StaticAreaHub> staticHub(unsigned int displayId, QRect const& area)
    {
        if (std::shared_ptr<StaticAreaHub> hub = findHub(displayId, area))
            return hub;
        auto capturer = displayId != 0 ? std::make_unique<x11::StaticAreaCapturer>(displayId, QRect(), core)
                                       : std::make_unique<x11::StaticAreaCapturer>(area, core);
        auto hub = std::make_shared<StaticAreaHub>(std::move(capturer));
        configure(hub.get());
        hubs.append(hub);
        return hub;
    }

    // Registry mutex held: every live registered hub, the area and display hubs first.
    QList<std::shared_ptr<IHub>> liveHubs() const
    {
        QList<std::shared_ptr<IHub>> result;
        for (std::weak_ptr<StaticAreaHub> const& entry : hubs) {
            if (std::shared_ptr<IHub> hub = entry.lock())
                result.append(hub);
        }
        for (std::weak_ptr<WindowCaptureHub> const& entry : windowHubs) {
            if (std::shared_ptr<IHub> hub = entry.lock())
                result.append(hub);
        }
        return result;
    }

    void onResolutionChanged()
    {
        if (!core)
            return;
        QSize const size = video::resolution::size(core->resolutionType());
        QList<std::shared_ptr<IHub>> live;
        {
            std::lock_guard<std::mutex> lock(mutex);
            live = liveHubs();
            for (std::shared_ptr<IHub> const& hub : live)
                hub->setMaxResolutionHint(size);
        }
        // A hub whose last client went meanwhile is destroyed here, outside the registry mutex.
    }

    void onFPSChanged()
    {
        int const rate = fps();
        QList<std::shared_ptr<IHub>> live;
        std::shared_ptr<StaticAreaHub> dynamic;
        {
            std::lock_guard<std::mutex> lock(mutex);
            live = liveHubs();
            for (std::shared_ptr<IHub> const& hub : live)
                hub->setFPSHint(rate);
            dynamic = dynamicHub.lock();
            if (dynamic)
                dynamic->setFPSHint(rate);
        }
    }

    void onCursorCapturedChanged()
    {
        bool const captured = cursorCaptureSetting();
        QList<std::shared_ptr<IHub>> live;
        std::shared_ptr<StaticAreaHub> dynamic;
        {
            std::lock_guard<std::mutex> lock(mutex);
            live = liveHubs();
            for (std::shared_ptr<IHub> const& hub : live)
                hub->setCursorCaptured(captured);
            dynamic = dynamicHub.lock();
            if (dynamic)
                dynamic->setCursorCaptured(captured);
        }
    }

    void removeInvalidPtrs()
    {
        std::lock_guard<std::mutex> lock(mutex);
        QList<std::weak_ptr<StaticAreaHub>> liveAreas;
        for (std::weak_ptr<StaticAreaHub> const& entry : hubs) {
            if (!entry.expired())
                liveAreas.append(entry);
        }
        QMap<int, std::weak_ptr<WindowCaptureHub>> liveWindows;
        for (auto it = windowHubs.cbegin(); it != windowHubs.cend(); ++it) {
            if (!it.value().expired())
                liveWindows.insert(it.key(), it.value());
        }
        hubs = liveAreas;
        windowHubs = liveWindows;
    }
};

CaptureManager::CaptureManager(video::ICore* core) : d(std::make_unique<Impl>(core)) {}

CaptureManager::~CaptureManager() = default;

std::shared_ptr<ICaptureClient> CaptureManager::createMonitorClient(QString const& name)
{
    unsigned int const displayId = x11::findDisplayByName(name);
    if (displayId == 0)
        return nullptr;
    std::shared_ptr<IHub> hub;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        hub = d->staticHub(displayId, QRect());
    }
    return std::make_shared<StaticAreaClient>(std::move(hub), QRect());
}

std::shared_ptr<ICaptureClient> CaptureManager::createStaticAreaClient(QRect const& area)
{
    std::shared_ptr<IHub> hub;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        hub = d->staticHub(0, area);
    }
    return std::make_shared<StaticAreaClient>(std::move(hub), area);
}

std::shared_ptr<IDynamicAreaClient> CaptureManager::createDynamicAreaClient()
{
    bool const metal = isMetal(d->core);
    std::shared_ptr<IHub> hub;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (metal) {
            hub = d->staticHub(0, QRect());
        } else {
            std::shared_ptr<StaticAreaHub> dynamic = d->dynamicHub.lock();
            if (!dynamic) {
                // Not registered, and never given a resolution hint: the area round the cursor is captured at
                // full resolution.
                dynamic = std::make_shared<StaticAreaHub>(std::make_unique<x11::StaticAreaCapturer>(QRect(), d->core));
                dynamic->setFPSHint(d->fps());
                dynamic->setCursorCaptured(cursorCaptureSetting());
                d->dynamicHub = dynamic;
            }
            hub = dynamic;
        }
    }
    return std::make_shared<DynamicAreaClient>(std::move(hub));
}

std::shared_ptr<ICaptureClient> CaptureManager::createAppWindowClient(int windowId)
{
    std::shared_ptr<IHub> hub;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        std::shared_ptr<WindowCaptureHub> window = d->windowHubs.value(windowId).lock();
        if (!window) {
            window = std::make_shared<WindowCaptureHub>(windowId, d->core);
            d->configure(window.get());
            d->windowHubs.insert(windowId, window);
        }
        hub = window;
    }
    return std::make_shared<AppWindowClient>(std::move(hub));
}

} // namespace core::media::desktop
