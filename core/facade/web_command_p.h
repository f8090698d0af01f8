#pragma once

// How the facades hand a web API command to the client and hear its end.

#include "libcore/network/web/api/base_command.h"
#include "libcore/network/web/api/client.h"

#include <QObject>

#include <memory>

namespace core::facade {

// Hands a new command to the client; a refused one is deleted here, an accepted one tells its end to onFinished
// (called with the command, on the context's thread, while the context lives).
template <typename Command, typename OnFinished>
bool pushWebCommand(core::network::web::api::Client* client, QObject* context, Command* command, OnFinished onFinished)
{
    std::unique_ptr<Command> owned(command);
    if (!client || !client->pushCommand(owned.get()))
        return false;
    Command* const accepted = owned.release();
    QObject::connect(accepted, &core::network::web::api::BaseCommand::finished, context,
                     [accepted, onFinished] { onFinished(*accepted); });
    return true;
}

} // namespace core::facade
