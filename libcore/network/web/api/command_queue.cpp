#include "libcore/network/web/api/command_queue.h"

#include <QList>
#include <QPointer>

namespace core::network::web::api {

struct CommandQueue::Impl
{
    CommandQueue* q = nullptr;
    core::network::Manager* manager = nullptr;
    QList<BaseCommand*> commands;

    void startHead()
    {
        BaseCommand* const head = commands.first();
        connect(head, &BaseCommand::finished, q, &CommandQueue::onCommandFinished, Qt::UniqueConnection);
        head->start(manager);
        emit q->nextCommandStarted();
    }
};

CommandQueue::CommandQueue(core::network::Manager* manager) : d(std::make_unique<Impl>())
{
    d->q = this;
    d->manager = manager;
}

CommandQueue::~CommandQueue()
{
    for (BaseCommand* command : d->commands) {
        disconnect(command, nullptr, this, nullptr);
        command->deleteLater();
    }
}

void CommandQueue::pushCommand(BaseCommand* command)
{
    if (!command)
        return;
    d->commands.append(command);
    emit commandPushed();
    if (d->commands.size() == 1)
        d->startHead();
}

BaseCommand* CommandQueue::executingCommand() const
{
    return d->commands.isEmpty() ? nullptr : d->commands.first();
}

BaseCommand* CommandQueue::commandByIndex(int index) const
{
    return index < 0 || index >= d->commands.size() ? nullptr : d->commands.at(index);
}

BaseCommand* CommandQueue::findLastCommand(CommandType type) const
{
    for (int i = d->commands.size() - 1; i >= 0; --i) {
        if (d->commands.at(i)->type() == type)
            return d->commands.at(i);
    }
    return nullptr;
}

bool CommandQueue::isExists(CommandType type) const
{
    return findLastCommand(type) != nullptr;
}

bool CommandQueue::isEmpty() const
{
    return d->commands.isEmpty();
}

int CommandQueue::count() const
{
    return d->commands.size();
}

void CommandQueue::onCommandFinished()
{
    auto* const finished = qobject_cast<BaseCommand*>(sender());
    if (!finished || d->commands.isEmpty() || d->commands.first() != finished)
        return;
    QPointer<CommandQueue> const alive(this);
    emit commandFinished();
    // A listener may have destroyed the client, and the queue with it, which has let go of every command.
    if (!alive)
        return;
    d->commands.removeFirst();
    disconnect(finished, nullptr, this, nullptr);
    if (!d->commands.isEmpty())
        d->startHead();
    finished->deleteLater();
}

} // namespace core::network::web::api

#include "moc_command_queue.cpp"
