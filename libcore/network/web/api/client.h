#pragma once

#include "libcore/network/web/api/base_command.h"
#include "libcore/network/web/api/client_types.h"

#include <QObject>
#include <QString>

#include <memory>

namespace core::network {
class Manager;
}

namespace core::network::web::api {

class CommandQueue;

// The one web API client of the program. It holds the account's sign-in (its status and access token, with the
// social services' tokens of the browser sign-in), keeps them in the settings store object
// "network"/"web"/"api_client" (the tokens only in protected form), runs every command through its queue one at
// a time, and signs in by itself at construction from the auto-login files.
//
// Which commands it takes depends on the status: sign-in commands only while signed out, the sign-out only while
// signed in, the user's own commands not while signed out; the rest always. A command it takes belongs to the
// queue; one it refuses stays with the caller, who deletes it.
//
// UI thread, like the queue and the commands; all signals are direct.
class Client : public QObject
{
    Q_OBJECT

public:
    enum Status : int
    {
        Authorized = 0,
        Unauthorized = 1,
        Authorizing = 2,
    };
    Q_ENUM(Status)

    // manager must outlive the client.
    explicit Client(core::network::Manager* manager);
    ~Client() override;

    core::network::Manager* manager() const;
    Status status() const;
    AuthorizationType authorizationType() const;
    QString accessToken() const;
    QString lastFacebookToken() const;
    QString lastTwitterToken() const;
    QString lastGooglePlusToken() const;
    QString lastUsernameUsedToLogin() const;

    // True when the command was taken (the queue owns it now); false when refused (the caller deletes it).
    bool pushCommand(BaseCommand* command);

    // The queue, for callers that check what is waiting (isExists, findLastCommand).
    CommandQueue* queue() const;

signals:
    void statusChanged();

private slots:
    void onCommandFinished();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api
