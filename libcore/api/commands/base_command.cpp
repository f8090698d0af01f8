#include "libcore/api/commands/base_command.h"

#include "libcore/api/results/general_result.h"

#include <QMetaType>

#include <mutex>
#include <random>
#include <unordered_set>

namespace core::api::commands {

namespace {

// The ids of the commands alive now. A collision among 2^31 values is rare, but it would give one command's
// answer another's session token, so a drawn id that is taken is drawn again.
struct IdRegistry
{
    std::mutex mutex;
    std::unordered_set<std::int32_t> ids;
    std::mt19937 generator{std::random_device{}()};
};

IdRegistry& registry()
{
    static IdRegistry instance;
    return instance;
}

std::int32_t takeId()
{
    IdRegistry& r = registry();
    std::uniform_int_distribution<std::int32_t> draw(0, 2147483647);
    std::lock_guard<std::mutex> lock(r.mutex);
    for (;;) {
        std::int32_t const id = draw(r.generator);
        if (r.ids.insert(id).second)
            return id;
    }
}

void releaseId(std::int32_t id)
{
    IdRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.ids.erase(id);
}

int const kResultMetaType = qRegisterMetaType<QSharedPointer<core::api::results::GeneralResult>>();

} // namespace

BaseCommand::BaseCommand(CommandType type) : m_commandId(takeId()), m_commandType(type)
{
    (void)kResultMetaType;
}

BaseCommand::~BaseCommand()
{
    releaseId(m_commandId);
}

std::int32_t BaseCommand::commandId() const
{
    return m_commandId;
}

CommandType BaseCommand::commandType() const
{
    return m_commandType;
}

QSharedPointer<BaseCommand> BaseCommand::self()
{
    return sharedFromThis();
}

void BaseCommand::refuse(QString const& error)
{
    emitResult(error);
}

void BaseCommand::emitResult(QString const& error)
{
    emitResult(QSharedPointer<results::GeneralResult>::create(self(), error));
}

void BaseCommand::emitResult(QSharedPointer<core::api::results::GeneralResult> const& result)
{
    emit this->result(result);
}

} // namespace core::api::commands

#include "moc_base_command.cpp"
