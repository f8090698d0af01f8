#pragma once

#include <QObject>
#include <QSharedPointer>

#include <memory>

namespace core {
class Core;
}
namespace core::api::commands {
class BaseCommand;
}

namespace core::api {

// The queue every remote-control command runs through: one command per turn of the UI event loop, in the order
// pushed, so that a command never runs inside another one and user input is handled between two commands. It
// does not look at results; each command emits its own. UI thread only.
class CommandProcessor : public QObject
{
    Q_OBJECT
public:
    // The engine root is not owned; it is handed to every command's execute.
    explicit CommandProcessor(core::Core* core);
    // Commands still queued are dropped unrun and never answer.
    ~CommandProcessor() override;

    // Commands waiting at most. A command pushed while the queue is full is refused at once with "internal
    // error" and never runs: a client that sends faster than the engine runs its requests cannot grow the queue
    // without end, and it hears of each one that was dropped.
    static constexpr int kMaxQueuedCommands = 1024;

    // Queues the command and posts a turn; it never runs a command itself. Virtual so that a test can watch what
    // the parser dispatches.
    virtual void pushCommand(QSharedPointer<core::api::commands::BaseCommand> const& command);

signals:
    void nextCommand();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::api
