#pragma once

#include "libcore/network/web/api/base_command.h"

#include <QObject>

#include <memory>

namespace core::network {
class Manager;
}

namespace core::network::web::api {

// The web API commands waiting to run, first in first out; the head is the one on the network. A command is
// started when it reaches the head and scheduled for deletion (deferred, so that slots still running on it stay
// valid) once its finished() has been delivered. The queue owns every command in it, and neither rejects nor
// merges commands of a type already queued: isExists() and findLastCommand() let a caller check first.
//
// UI thread, like the commands. A command's own time limits (see BaseCommand) keep one stalled answer from
// holding up every later command.
class CommandQueue : public QObject
{
    Q_OBJECT

public:
    explicit CommandQueue(core::network::Manager* manager);
    // Schedules every command still queued for deletion.
    ~CommandQueue() override;

    void pushCommand(BaseCommand* command);

    BaseCommand* executingCommand() const;
    BaseCommand* commandByIndex(int index) const;
    BaseCommand* findLastCommand(CommandType type) const;
    bool isExists(CommandType type) const;
    bool isEmpty() const;
    int count() const;

signals:
    void commandPushed();
    // While the finished command is still the head (executingCommand() returns it).
    void commandFinished();
    void nextCommandStarted();

public slots:
    void onCommandFinished();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api
