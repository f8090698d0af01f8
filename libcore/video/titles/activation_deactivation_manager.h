#pragma once

#include "libcore/video/titles/records.h"

#include <QObject>

#include <functional>
#include <list>
#include <memory>

namespace core::video::lower_third {

class IActivationModel;
class IPainter;
class IPainterFactory;

// A single-shot timer of the activation manager. The program's timers run on a QTimer of the manager's thread;
// tests hand in timers they step through ActivationDeactivationManager's last constructor argument, so that an
// auto-turn-off of seconds or the live-mode delay is checked without waiting for it.
class IActivationTimer : public QObject
{
    Q_OBJECT

public:
    IActivationTimer() : QObject(nullptr) {}
    // (Re)starts the countdown from now; a running countdown is dropped.
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

using ActivationTimerFactory = std::function<std::unique_ptr<IActivationTimer>()>;

// Brings the titles of one box on air and takes them off: a title comes on with its painter's entrance, goes off
// with its exit, and a title switched on while another is still playing out waits in the queue until that exit has
// ended. Runs the automatic turn-off of a title and the delayed turn-on when the box goes live.
//
// Threads: everything runs on the thread that owns the manager (the user-interface thread), where its timers fire.
// Painters report the end of their exit on the video thread; that report comes over a queued connection. The
// manager has no lock of its own; the model operations it calls take the model's locks, so the model calls the
// manager only while it holds none of them.
class ActivationDeactivationManager : public QObject
{
    Q_OBJECT

public:
    // makeTimer, when given, makes the auto-turn-off and the live-mode timers (in that order) instead of QTimers.
    ActivationDeactivationManager(std::shared_ptr<IActivationModel> model, std::shared_ptr<IPainterFactory> factory,
                                  bool rtlEnabled, ActivationTimerFactory const& makeTimer = {});
    ~ActivationDeactivationManager() override;

    void activateLowerThird(int id);
    // Off with the exit animation.
    void deactivateLowerThird(int id);
    // Off at once, without exit, before the title is removed from the list; the queue is emptied.
    void deactivateLowerThirdBeforeRemove(int id);
    int getLastActivatedLowerThirdId() const;

    // Replaces the painter of the title on air by one of the title's (new) animation type, shown at rest. Does
    // nothing for any other title: one that waits in the queue takes its new type through updateQueuedLowerThird.
    void changeAnimationType(MetaInfo const& metaInfo, AnimationFiles const& animationFiles);
    // A title waiting in the queue comes on air as it is now: its queued copy is replaced by `info`. Nothing
    // happens for a title that does not wait.
    void updateQueuedLowerThird(UserLowerThirdInfo const& info);
    // Restarts the auto-turn-off of the title switched on last from now; 0 or less means never, as everywhere else.
    void changeAutoTurnOffAfterSec(int id, int seconds);
    void startAutoTurnOffAfterTimerIfNeed(MetaInfo const& metaInfo);
    // Only painters made later see it.
    void setIsRtlEnabled(bool enabled);

    // Shows the title 2000 ms from now; -1 cancels.
    void activateTitleOnEnableLiveMode(int id);
    void deactivateTitleOnEnableLiveMode();
    int getActivatedUserTitleIdOnEnableLiveMode() const;

    void removeFromQueueIfActivating(int id);
    bool isActivatingLowerThirdInQueue(int id) const;

    static constexpr int liveModeDelayMs = 2000;

public slots:
    void onFinishedBackAnimation(int lowerThirdId);
    void onAutoTurnOffAfterTimeout();
    void onEnableLiveModeTimerTimeout();

private:
    void activateTitlePrivate(UserLowerThirdInfo const& info);
    void bindPainter(std::shared_ptr<IPainter> const& painter);
    std::shared_ptr<IPainter> createPainterFor(MetaInfo const& metaInfo, AnimationFiles const& animationFiles);
    void startAutoTurnOffTimer(int seconds);

    std::list<UserLowerThirdInfo> m_queue;
    std::shared_ptr<IActivationModel> m_model;
    std::shared_ptr<IPainterFactory> m_factory;
    std::unique_ptr<IActivationTimer> m_autoTurnOffTimer;
    std::unique_ptr<IActivationTimer> m_liveModeTimer;
    int m_lastActivatedId = -1;
    int m_liveModeTitleId = -1;
    bool m_rtlEnabled = false;
    // Counts bound painters: an exit reported by a painter that has since been replaced is not this box's news.
    quint64 m_bindCount = 0;
};

} // namespace core::video::lower_third
