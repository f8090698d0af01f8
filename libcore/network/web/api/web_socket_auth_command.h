#pragma once

#include "libcore/network/web/api/base_command.h"

#include <memory>

namespace core::network::web::api {

// "ws_authorize": the address of the messaging WebSocket and the cookie it is opened with. Missing members read
// as empty texts without an error: the socket client checks both itself.
class WebSocketAuthCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit WebSocketAuthCommand(QString const& accessToken);
    ~WebSocketAuthCommand() override;

    QString accessToken() const;
    QString const& cookie() const;
    QString const& url() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::api
