#include "libcore/video/effects/instantiator.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/dummy_effect.h"
#include "libcore/video/effects/vzv2/instantiate.h"
#ifdef VZ_INSTANTIATOR_HAVE_VZV1_EFFECTS
#include "libcore/video/effects/vzv1/instantiate.h"
#endif
#ifdef VZ_INSTANTIATOR_HAVE_VZE_EFFECTS
#include "libcore/video/effects/vze/instantiate.h"
#endif

#include <QFileInfo>
#include <QMap>
#include <QMetaObject>
#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace core::video::effects {

namespace {

std::unique_ptr<AbstractEffect> instantiateByFormat(QString const& path, QByteArray const& data)
{
    QString report = QStringLiteral("File '") + path + QStringLiteral("' is not valid effect.\n");
    try {
        return vzv2::instantiate(path, data);
    } catch (std::runtime_error const& error) {
        report += QStringLiteral("Error while creating as vzv2: ") + QString::fromUtf8(error.what()) + '\n';
    } catch (std::logic_error const& error) {
        report += QStringLiteral("Error while creating as vzv2: ") + QString::fromUtf8(error.what()) + '\n';
    }

#ifdef VZ_INSTANTIATOR_HAVE_VZV1_EFFECTS
    try {
        return vzv1::instantiate(path, data);
    } catch (std::runtime_error const& error) {
        report += QStringLiteral("Error while creating as vzv1: ") + QString::fromUtf8(error.what()) + '\n';
    } catch (std::logic_error const& error) {
        report += QStringLiteral("Error while creating as vzv1: ") + QString::fromUtf8(error.what()) + '\n';
    }
#else
    report += QStringLiteral("Error while creating as vzv1: this build has no reader for it\n");
#endif

#ifdef VZ_INSTANTIATOR_HAVE_VZE_EFFECTS
    // A vze face file without its properties raises std::out_of_range; it is refused like any other, so that the
    // callers, which expect a runtime error only, see the report.
    try {
        return vze::instantiate(path, data);
    } catch (std::runtime_error const& error) {
        report += QStringLiteral("Error while creating as vze: ") + QString::fromUtf8(error.what()) + '\n';
    } catch (std::logic_error const& error) {
        report += QStringLiteral("Error while creating as vze: ") + QString::fromUtf8(error.what()) + '\n';
    }
#else
    report += QStringLiteral("Error while creating as vze: this build has no reader for it\n");
#endif

    throw std::runtime_error(report.toStdString());
}

} // namespace

std::unique_ptr<AbstractEffect> instantiate(QString const& path, QByteArray const& data)
{
    if (!QFileInfo(path).isFile()) {
        VZ_LOG(P7::Warning, vz::log::Channel::Effects) << "There is no such file " << path;
        return nullptr;
    }
    std::unique_ptr<AbstractEffect> effect = instantiateByFormat(path, data);
    // The path goes with the effect, so that one the catalogue does not hold is still found (and packed) by it.
    if (effect)
        effect->setSourcePath(path);
    return effect;
}

struct Factory::Impl
{
    Factory* owner = nullptr;
    // A standard mutex, so that ThreadSanitizer follows what it orders.
    std::mutex lock;
    QThreadPool pool;
    QMap<int, QSharedPointer<AbstractEffect>> results;
    int nextId = 0;
};

namespace {

// One file built on the factory's pool, which deletes it after the run.
class Instantiator : public QRunnable
{
public:
    using Results = QMap<int, QSharedPointer<AbstractEffect>>;

    Instantiator(Factory* owner, std::mutex* lock, Results* results, QString path, QByteArray data, int id)
        : m_owner(owner), m_lock(lock), m_results(results), m_path(std::move(path)), m_data(std::move(data)), m_id(id)
    {
        m_published.store(true, std::memory_order_release);
    }

    void run() override
    {
        // The pool hands the work over under a lock of Qt's that ThreadSanitizer cannot see; this pairs what the
        // constructor wrote with what the pool's thread reads in a way it does.
        m_published.load(std::memory_order_acquire);
        QSharedPointer<AbstractEffect> effect;
        // No file may end the program from the pool's thread: whatever a reader throws makes a placeholder.
        try {
            effect = QSharedPointer<AbstractEffect>(instantiate(m_path, m_data).release());
        } catch (std::exception const& error) {
            VZ_LOG(P7::Warning, vz::log::Channel::Effects) << error.what();
            effect = QSharedPointer<AbstractEffect>(new DummyEffect());
        } catch (...) {
            effect = QSharedPointer<AbstractEffect>(new DummyEffect());
        }
        {
            std::lock_guard<std::mutex> locker(*m_lock);
            m_results->insert(m_id, effect);
        }
        // Queued: received on the factory's thread, never on the pool's.
        QMetaObject::invokeMethod(m_owner, "effectCreated", Qt::QueuedConnection, Q_ARG(int, m_id));
    }

private:
    Factory* const m_owner;
    std::mutex* const m_lock;
    Results* const m_results;
    QString const m_path;
    QByteArray const m_data;
    int const m_id;
    std::atomic<bool> m_published{false};
};

} // namespace

Factory::Factory(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->owner = this;
    d->pool.setMaxThreadCount(1);
}

Factory::~Factory()
{
    d->pool.clear();
    d->pool.waitForDone(-1);
    // The results nobody took are released after taking the lock the pool's thread stored them under: the end of
    // that thread's work is ordered by Qt's own lock, which ThreadSanitizer cannot see.
    Instantiator::Results unclaimed;
    {
        std::lock_guard<std::mutex> locker(d->lock);
        unclaimed.swap(d->results);
    }
}

void Factory::asyncCreate(QString const& path, QByteArray const& data, int& id)
{
    {
        std::lock_guard<std::mutex> locker(d->lock);
        id = d->nextId++;
    }
    d->pool.start(new Instantiator(this, &d->lock, &d->results, path, data, id), 0);
}

QSharedPointer<AbstractEffect> Factory::takeEffect(int id)
{
    std::lock_guard<std::mutex> locker(d->lock);
    return d->results.take(id);
}

} // namespace core::video::effects

#include "moc_instantiator.cpp"
