#include "libcore/metrics/collector.h"

#include "core/core/core.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/metrics/action_storage.h"
#include "libcore/metrics/monitor_stats.h"
#include "libcore/metrics/os_stats.h"
#include "libcore/metrics/storage_object.h"
#include "libcore/metrics/video_box_stats.h"
#include "libcore/metrics/video_driver_stats.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/version.h"
#include "libcore/network/http.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/video/interfaces/i_core.h"

#include <json/value.h>
#include <json/writer.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSharedPointer>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>

namespace core::metrics {

namespace {

constexpr std::int64_t kReportPeriodMs = 86400000;
constexpr std::int64_t kShortestDelayMs = 1000;

QString const kElapsedTime = QStringLiteral("elapsed_time");
QString const kTimeZone = QStringLiteral("time_zone");

class TimerClock : public ICollectorClock
{
public:
    TimerClock()
    {
        m_running.start();
        m_timer.setSingleShot(true);
    }

    std::int64_t elapsed() const override { return m_running.elapsed(); }
    void restart() override { m_running.restart(); }
    void schedule(std::chrono::milliseconds delay, std::function<void()> check) override
    {
        m_timer.stop();
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(check));
        m_timer.start(int(delay.count()));
    }

private:
    QElapsedTimer m_running;
    QTimer m_timer;
};

std::string utf8(QString const& text)
{
    return text.toUtf8().toStdString();
}

// The collector's posts still under way. They use libcurl and the proxy settings, both of which the engine root
// takes down right after the collector, so the collector ends them and waits for them as it goes.
class PendingPosts : public network::ICurlProgressCallback
{
public:
    void reportProgress(float, float) override {}
    bool isCanceled() const override { return m_canceled.load(); }

    // False once the collector is going: the post is not started.
    bool begin()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_canceled.load())
            return false;
        ++m_running;
        return true;
    }
    void end()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_running;
        m_ended.notify_all();
    }
    // libcurl asks about once a second whether to go on, so a canceled post ends soon; the bound keeps a post that
    // does not from holding the program's exit for ever.
    bool cancelAndWait(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_canceled = true;
        return m_ended.wait_for(lock, bound, [this] { return m_running == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::atomic<bool> m_canceled{false};
    int m_running = 0;
};

void post(QString const& report, QString const& statisticsHost, network::ICurlProgressCallback* progress)
{
    QString host = statisticsHost;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    std::string const url = utf8(host + QStringLiteral("/stats_mac.php"));
    // Form-encoded, so that a '+', '&' or '%' of the report (a time zone such as "UTC+01:00", a process name)
    // reaches the server as it was written.
    std::string const body = "data=" + QUrl::toPercentEncoding(report).toStdString();
    try {
        network::http::post(url, body, {}, progress);
    } catch (std::exception const& error) {
        VZ_LOG(P7::Warning, vz::log::Channel::App) << "The usage report could not be posted: " << error.what();
    } catch (...) {
        VZ_LOG(P7::Warning, vz::log::Channel::App) << "The usage report could not be posted";
    }
}

QString currentTimeZoneName()
{
    return QTimeZone::systemTimeZone().displayName(QTimeZone::StandardTime, QTimeZone::OffsetName);
}

// Asked of a context made on the spot; "none" where no OpenGL context can be had.
QString openGLVersion()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QStringLiteral("none");
    QOpenGLContext context;
    if (!context.create())
        return QStringLiteral("none");
    QSurfaceFormat const format = context.format();
    return QStringLiteral("%1.%2").arg(format.majorVersion()).arg(format.minorVersion());
}

} // namespace

class Collector::Impl
{
public:
    Impl(Core* root, std::unique_ptr<ICollectorClock> runningClock)
        : core(root), clock(runningClock ? std::move(runningClock) : std::make_unique<TimerClock>())
    {
        telemetryDisabled = feature::manager()->isTelemetryDisabled();
        if (telemetryDisabled)
            VZ_LOG(P7::Info, vz::log::Channel::App) << "Metrics are disabled.";
        clock->restart();
        video::box::ICollection* const boxes = core->videoCore()->boxCollection();
        hardware.append(QSharedPointer<OsStats>::create());
        hardware.append(QSharedPointer<MonitorStats>::create());
        application.append(QSharedPointer<VideoBoxStats>::create(boxes));
        application.append(QSharedPointer<VideoDriverStats>::create(core));
    }

    ~Impl()
    {
        if (!posts->cancelAndWait(std::chrono::seconds(10)))
            VZ_LOG(P7::Warning, vz::log::Channel::App) << "A usage report was still being posted at exit";
        StorageObject metrics = StorageObject::metricsObject();
        std::int64_t const total = metrics.getValue(kElapsedTime).toLongLong() + clock->elapsed();
        metrics.setValue(kElapsedTime, int(std::min<std::int64_t>(total, std::numeric_limits<int>::max())));
        // The virtual-camera client collector stores its list as it goes.
        application.clear();
        hardware.clear();
    }

    void scheduleFirstCheck(Collector* owner)
    {
        StorageObject metrics = StorageObject::metricsObject();
        QVariant const stored = metrics.getValue(kElapsedTime);
        if (!stored.isValid()) {
            // A first start, or a removed metrics file: report at once.
            sendReport();
            metrics.setValue(kElapsedTime, 0);
            clock->restart();
            schedule(owner, kReportPeriodMs);
            return;
        }
        std::int64_t const total = stored.toLongLong() + clock->elapsed();
        // A negative count (a damaged store) waits no longer than a whole day; the timer takes no more anyway.
        schedule(owner, std::clamp(kReportPeriodMs - total, kShortestDelayMs, kReportPeriodMs));
    }

    void schedule(Collector* owner, std::int64_t delayMs)
    {
        clock->schedule(std::chrono::milliseconds(delayMs), [owner] { owner->onTimeout(); });
    }

    QString buildReport()
    {
        Json::Value hardwareJson(Json::objectValue);
        hardwareJson["isRdp"] = false;
        hardwareJson["openGLVersion"] = utf8(openGLVersion());
        for (auto const& stats : hardware)
            if (stats->isEnabled())
                stats->generate(hardwareJson);

        Json::Value applicationJson(Json::objectValue);
        applicationJson["actions"] = ActionStorage::generateJson();
        // Whether or not the report is posted, what it holds is not reported again.
        ActionStorage::deleteMetricsData();
        applicationJson["uid"] = utf8(misc::userId());
        applicationJson["appVersion"] = utf8(misc::applicationVersion());
        applicationJson["appName"] = utf8(QString::fromStdWString(feature::manager()->appNameSystem()));
        for (auto const& stats : application)
            if (stats->isEnabled())
                stats->generate(applicationJson);

        Json::Value root(Json::objectValue);
        root["metricsVersion"] = "2.0";
        root["hardware"] = hardwareJson;
        root["application"] = applicationJson;
        root["timeZone"] = utf8(currentTimeZoneName());
        return QString::fromStdString(root.toStyledString());
    }

    void sendReport()
    {
        StorageObject metrics = StorageObject::metricsObject();
        QString const current = currentTimeZoneName();
        QString stored = metrics.getValue(kTimeZone).toString();
        if (stored.isEmpty()) {
            metrics.setValue(kTimeZone, current);
            stored = current;
        }
        QString const report = buildReport();
        if (stored != current) {
            // The period's times mix two zones: its report is dropped.
            metrics.setValue(kTimeZone, current);
            return;
        }
        if (telemetryDisabled)
            return;
        QString const host = core->settings()->general()->statisticsHost();
        if (host.isEmpty()) {
            VZ_LOG(P7::Debug, vz::log::Channel::App) << "No statistics host is set: the usage report is not posted";
            return;
        }
        QThreadPool::globalInstance()->start([report, host, pending = posts] {
            if (!pending->begin())
                return;
            post(report, host, pending.get());
            pending->end();
        });
    }

    Core* const core;
    std::unique_ptr<ICollectorClock> const clock;
    QList<QSharedPointer<Stats>> hardware;
    QList<QSharedPointer<Stats>> application;
    bool telemetryDisabled = false;
    // Shared with the pool threads, which may still hold it after the collector has given up waiting.
    std::shared_ptr<PendingPosts> const posts = std::make_shared<PendingPosts>();
};

Collector::Collector(Core* core, std::unique_ptr<ICollectorClock> clock)
    : d(std::make_unique<Impl>(core, std::move(clock)))
{
    d->scheduleFirstCheck(this);
}

Collector::~Collector() = default;

void Collector::onTimeout()
{
    d->sendReport();
    StorageObject::metricsObject().setValue(kElapsedTime, 0);
    d->clock->restart();
    d->schedule(this, kReportPeriodMs);
}

void sendDataToServer(QString const& report, QString const& statisticsHost)
{
    post(report, statisticsHost, nullptr);
}

} // namespace core::metrics

#include "moc_collector.cpp"
