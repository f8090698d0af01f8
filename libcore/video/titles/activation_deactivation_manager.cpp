#include "libcore/video/titles/activation_deactivation_manager.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/titles/i_activation_model.h"
#include "libcore/video/titles/i_painter.h"
#include "libcore/video/titles/i_painter_factory.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace core::video::lower_third {

namespace {

constexpr vz::log::Channel logModule = vz::log::Channel::Titles;

class QtActivationTimer final : public IActivationTimer
{
public:
    QtActivationTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, &IActivationTimer::timeout);
    }

    void start(int intervalMs) override { m_timer.start(intervalMs); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

std::unique_ptr<IActivationTimer> makeTimer(ActivationTimerFactory const& factory)
{
    if (factory) {
        if (auto timer = factory())
            return timer;
    }
    return std::make_unique<QtActivationTimer>();
}

// Seconds as the timer's milliseconds; a stored value can be any int, and QTimer takes no more than an int.
int secondsToMs(int seconds)
{
    qint64 const ms = static_cast<qint64>(seconds) * 1000;
    return static_cast<int>(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

} // namespace

ActivationDeactivationManager::ActivationDeactivationManager(std::shared_ptr<IActivationModel> model,
                                                             std::shared_ptr<IPainterFactory> factory, bool rtlEnabled,
                                                             ActivationTimerFactory const& makeTimers)
    : QObject(nullptr), m_model(std::move(model)), m_factory(std::move(factory)),
      m_autoTurnOffTimer(makeTimer(makeTimers)), m_liveModeTimer(makeTimer(makeTimers)), m_rtlEnabled(rtlEnabled)
{
    connect(m_autoTurnOffTimer.get(), &IActivationTimer::timeout, this,
            &ActivationDeactivationManager::onAutoTurnOffAfterTimeout);
    connect(m_liveModeTimer.get(), &IActivationTimer::timeout, this,
            &ActivationDeactivationManager::onEnableLiveModeTimerTimeout);
}

ActivationDeactivationManager::~ActivationDeactivationManager() = default;

void ActivationDeactivationManager::activateLowerThird(int id)
{
    // The previous title goes off before this one is marked: switching the same title on again would otherwise
    // clear the flag just set, and it would come on air unmarked and without its auto-turn-off.
    if (m_lastActivatedId != -1)
        deactivateLowerThird(m_lastActivatedId);
    m_model->setActivatedUserLowerThird(id, true);
    m_lastActivatedId = id;

    UserLowerThirdInfo const info = m_model->getPreparedUserLowerThirdInfo(id);
    if (!info.metaInfo.isValid())
        return;
    if (m_model->getActivatedPainterLowerThirdId() == -1) {
        activateTitlePrivate(info);
        return;
    }
    // A title is still on the box, usually playing its exit: this one follows when that has ended.
    if (!isActivatingLowerThirdInQueue(id))
        m_queue.push_back(info);
}

void ActivationDeactivationManager::deactivateLowerThird(int id)
{
    m_autoTurnOffTimer->stop();
    m_model->setActivatedUserLowerThird(id, false);
    m_lastActivatedId = -1;
    if (m_model->getActivatedPainterLowerThirdId() != -1)
        m_model->playBackAnimationOfActivatedPainter();
    removeFromQueueIfActivating(id);
}

void ActivationDeactivationManager::deactivateLowerThirdBeforeRemove(int id)
{
    m_autoTurnOffTimer->stop();
    m_model->setActivatedUserLowerThird(id, false);
    m_lastActivatedId = -1;
    removeFromQueueIfActivating(id);
    // A title that was waiting is dropped with the removed one; it must not stay marked as on air, or it would
    // come back on air after a restart without ever having been shown.
    std::list<UserLowerThirdInfo> dropped;
    dropped.swap(m_queue);
    for (auto const& info : dropped)
        m_model->setActivatedUserLowerThird(info.metaInfo.id, false);
    onFinishedBackAnimation(id);
}

int ActivationDeactivationManager::getLastActivatedLowerThirdId() const
{
    return m_lastActivatedId;
}

void ActivationDeactivationManager::changeAnimationType(MetaInfo const& metaInfo, AnimationFiles const& animationFiles)
{
    // Another title's painter, maybe playing its exit, must not be replaced by this one's: this title would jump
    // on air in its place and the queue would never move on.
    if (metaInfo.id == -1 || m_model->getActivatedPainterLowerThirdId() != metaInfo.id)
        return;
    auto const painter = createPainterFor(metaInfo, animationFiles);
    if (!painter) {
        VZ_LOG(P7::Error, logModule) << "The title id " << metaInfo.id << " keeps its painter: none was made for "
                                     << "the animation type " << static_cast<int>(metaInfo.animationType);
        return;
    }
    bindPainter(painter);
    painter->updateLowerThird(metaInfo, animationFiles);
    painter->playLowerThird();
}

void ActivationDeactivationManager::updateQueuedLowerThird(UserLowerThirdInfo const& info)
{
    if (!info.metaInfo.isValid())
        return;
    for (auto& queued : m_queue) {
        if (queued.metaInfo.id == info.metaInfo.id) {
            // The queue marks the title switched on; a refresh never takes that back.
            bool const enabled = queued.metaInfo.enabled;
            queued = info;
            queued.metaInfo.enabled = enabled;
        }
    }
}

void ActivationDeactivationManager::changeAutoTurnOffAfterSec(int id, int seconds)
{
    // A title still waiting in the queue comes on air with its new time.
    for (auto& info : m_queue) {
        if (info.metaInfo.id == id)
            info.metaInfo.autoTurnOffAfterSec = seconds;
    }
    if (id != m_lastActivatedId || m_model->getActivatedPainterLowerThirdId() != id)
        return;
    m_autoTurnOffTimer->stop();
    // 0 means "never" here as everywhere else: a new value of 0 must not switch the title on air off at once.
    if (seconds > 0)
        startAutoTurnOffTimer(seconds);
}

void ActivationDeactivationManager::startAutoTurnOffAfterTimerIfNeed(MetaInfo const& metaInfo)
{
    if (metaInfo.enabled && metaInfo.autoTurnOffAfterSec > 0)
        startAutoTurnOffTimer(metaInfo.autoTurnOffAfterSec);
}

void ActivationDeactivationManager::setIsRtlEnabled(bool enabled)
{
    m_rtlEnabled = enabled;
}

void ActivationDeactivationManager::activateTitleOnEnableLiveMode(int id)
{
    if (id == -1) {
        deactivateTitleOnEnableLiveMode();
        return;
    }
    m_liveModeTitleId = id;
    m_liveModeTimer->start(liveModeDelayMs);
}

void ActivationDeactivationManager::deactivateTitleOnEnableLiveMode()
{
    m_liveModeTitleId = -1;
    m_liveModeTimer->stop();
}

int ActivationDeactivationManager::getActivatedUserTitleIdOnEnableLiveMode() const
{
    return m_liveModeTitleId;
}

void ActivationDeactivationManager::removeFromQueueIfActivating(int id)
{
    auto const found = std::find_if(m_queue.begin(), m_queue.end(),
                                    [id](UserLowerThirdInfo const& info) { return info.metaInfo.id == id; });
    if (found != m_queue.end())
        m_queue.erase(found);
}

bool ActivationDeactivationManager::isActivatingLowerThirdInQueue(int id) const
{
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [id](UserLowerThirdInfo const& info) { return info.metaInfo.id == id; });
}

void ActivationDeactivationManager::onFinishedBackAnimation(int lowerThirdId)
{
    m_model->setVisibleUserLowerThird(lowerThirdId, false);
    if (!m_queue.empty()) {
        UserLowerThirdInfo const next = m_queue.front();
        m_queue.pop_front();
        activateTitlePrivate(next);
        return;
    }
    bindPainter(m_factory->createNullPainter());
}

void ActivationDeactivationManager::onAutoTurnOffAfterTimeout()
{
    if (m_lastActivatedId != -1)
        m_model->deactivateUserLowerThird();
}

void ActivationDeactivationManager::onEnableLiveModeTimerTimeout()
{
    // The id stays, so that leaving live mode can take the title off again.
    if (m_liveModeTitleId != -1)
        activateLowerThird(m_liveModeTitleId);
}

void ActivationDeactivationManager::activateTitlePrivate(UserLowerThirdInfo const& info)
{
    int const id = info.metaInfo.id;
    auto const painter = createPainterFor(info.metaInfo, info.animationFiles);
    if (!painter) {
        // The box must not keep the painter that has just played out: its title would count as on air, and every
        // later title would wait for an exit that never comes.
        VZ_LOG(P7::Error, logModule) << "The title id " << id << " stays off the air: no painter was made for it";
        bindPainter(m_factory->createNullPainter());
        return;
    }
    m_model->setVisibleUserLowerThird(id, true);
    bindPainter(painter);
    painter->playAnimation();
    if (info.metaInfo.enabled && info.metaInfo.autoTurnOffAfterSec > 0)
        startAutoTurnOffTimer(info.metaInfo.autoTurnOffAfterSec);
}

void ActivationDeactivationManager::bindPainter(std::shared_ptr<IPainter> const& painter)
{
    if (!painter) {
        VZ_LOG(P7::Error, logModule) << "The painter factory gave no painter; the box keeps the one it has";
        return;
    }
    quint64 const bound = ++m_bindCount;
    // Only the painter bound last may move the queue on: a replaced painter's late report would otherwise take
    // the title that came after it off the box.
    connect(
        painter.get(), &IPainter::finishedBackAnimation, this,
        [this, bound](int lowerThirdId) {
            if (bound == m_bindCount)
                onFinishedBackAnimation(lowerThirdId);
        },
        Qt::QueuedConnection);
    m_model->setLowerThirdPainter(painter);
}

std::shared_ptr<IPainter> ActivationDeactivationManager::createPainterFor(MetaInfo const& metaInfo,
                                                                          AnimationFiles const& animationFiles)
{
    auto painter = m_factory->createPainter(metaInfo, animationFiles, m_rtlEnabled);
    if (painter || metaInfo.animationType == AnimationType::None)
        return painter;
    // A type outside the known ones can come back from the settings store, which keeps any number.
    VZ_LOG(P7::Warning, logModule) << "No painter for the animation type " << static_cast<int>(metaInfo.animationType)
                                   << " of the title id " << metaInfo.id << "; it is drawn without animation";
    MetaInfo plain = metaInfo;
    plain.animationType = AnimationType::None;
    return m_factory->createPainter(plain, animationFiles, m_rtlEnabled);
}

void ActivationDeactivationManager::startAutoTurnOffTimer(int seconds)
{
    m_autoTurnOffTimer->start(secondsToMs(seconds));
}

} // namespace core::video::lower_third

#include "moc_activation_deactivation_manager.cpp"
