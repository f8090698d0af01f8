#pragma once

#include "libcore/api/command_type.h"
#include "libcore/api/results/general_result.h"

#include <QEnableSharedFromThis>
#include <QObject>
#include <QSharedPointer>

#include <cstdint>

namespace core {
class Core;
}

namespace core::api::commands {

// One remote-control request, ready to run on the engine root. Always made into a
// QSharedPointer<BaseCommand>, so that its result can point back at it.
//
// The command id is random and unique among the commands alive in the process, so that the parser's
// bookkeeping by id can never hand one session's answer to another. Made, run and destroyed on the UI thread;
// the id registry alone is shared between threads and has its own lock.
class BaseCommand : public QObject, public QEnableSharedFromThis<BaseCommand>
{
    Q_OBJECT

public:
    explicit BaseCommand(CommandType type);
    ~BaseCommand() override;

    std::int32_t commandId() const;
    CommandType commandType() const;

    // Does the work through the engine root, then emits result exactly once, with a result whose command is this
    // one.
    virtual void execute(core::Core* core) = 0;
    // Emits the failure result with that text instead of running: for a command that cannot be taken.
    void refuse(QString const& error);

signals:
    void result(QSharedPointer<core::api::results::GeneralResult> const& result);

protected:
    // The shared pointer to this command, for the result.
    QSharedPointer<BaseCommand> self();
    // Emits a plain result: success for an empty error, else the failure with that text.
    void emitResult(QString const& error = QString());
    void emitResult(QSharedPointer<core::api::results::GeneralResult> const& result);

private:
    std::int32_t m_commandId;
    CommandType m_commandType;
};

} // namespace core::api::commands

Q_DECLARE_METATYPE(QSharedPointer<core::api::results::GeneralResult>)
