#include "libcore/api/command_processor.h"

#include "libcore/api/commands/base_command.h"

#include <QList>

namespace core::api {

class CommandProcessor::Impl : public QObject
{
    Q_OBJECT
public:
    Impl(CommandProcessor* owner, core::Core* engineRoot) : processor(owner), core(engineRoot)
    {
        // Queued, so that each command runs in a turn of its own and a push from inside execute waits.
        connect(processor, &CommandProcessor::nextCommand, this, &Impl::processCommand, Qt::QueuedConnection);
    }

    void processCommand()
    {
        // More turns are posted than there are commands; the surplus ones find the queue empty.
        if (queue.isEmpty())
            return;
        // The local pointer keeps the command alive through its execute.
        QSharedPointer<commands::BaseCommand> const command = queue.takeFirst();
        if (command)
            command->execute(core);
        if (!queue.isEmpty())
            emit processor->nextCommand();
    }

    CommandProcessor* processor;
    core::Core* core;
    QList<QSharedPointer<commands::BaseCommand>> queue;
};

CommandProcessor::CommandProcessor(core::Core* core) : d(std::make_unique<Impl>(this, core)) {}

CommandProcessor::~CommandProcessor() = default;

void CommandProcessor::pushCommand(QSharedPointer<commands::BaseCommand> const& command)
{
    if (d->queue.size() >= kMaxQueuedCommands) {
        if (command)
            command->refuse(QString::fromLatin1(errors::kInternalError));
        return;
    }
    d->queue.append(command);
    emit nextCommand();
}

} // namespace core::api

#include "command_processor.moc"

#include "moc_command_processor.cpp"
