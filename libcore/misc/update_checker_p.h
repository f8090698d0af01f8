#pragma once

#include "libcore/misc/update_checker.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace core::misc {

// The private part of UpdateChecker: the one timer of the daily chain and the watcher of the latest check.
class UpdateCheckerImpl : public QObject
{
    Q_OBJECT

public:
    UpdateCheckerImpl(UpdateChecker* checker, core::settings::General* general, UpdateCheckDelays delays);

    UpdateChecker* const checker;
    core::settings::General* const general;
    QFutureWatcher<QString> watcher;
    UpdateCheckDelays const delays;
    // Armed once and re-armed by every check that has a host to ask, so it stands for the whole chain.
    QTimer chainTimer;

    bool areUpdateNotificationsWanted() const;

public slots:
    void startCheckerIfNeaded();

private slots:
    void onTimer();
    void onLastVersion();
};

} // namespace core::misc
