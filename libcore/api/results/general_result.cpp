/*
 * Keeps a command together with its error text and derives success from that text alone, so a
 * failure must be given a non-empty text or isOk would report it as a success.
 */
#include "libcore/api/results/general_result.h"

#include "libcore/api/commands/base_command.h"

#include <utility>

namespace core::api::results {

GeneralResult::GeneralResult(QSharedPointer<core::api::commands::BaseCommand> command, QString error)
    : m_command(std::move(command)), m_error(std::move(error))
{
}

GeneralResult::~GeneralResult() = default;

QSharedPointer<core::api::commands::BaseCommand> GeneralResult::command() const
{
    return m_command;
}

bool GeneralResult::isOk() const
{
    return m_error.isEmpty();
}

QString GeneralResult::error() const
{
    return m_error;
}

} // namespace core::api::results
