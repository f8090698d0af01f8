#pragma once

#include "libcore/network/web/api/base_command.h"

namespace core::network::web::api {

// "get_streaming_tokens": the tokens with which the ingest setup of a streaming service signs in on its page.
class GetStreamingTokensCommand : public BaseCommand
{
    Q_OBJECT

public:
    // service: the streaming service's name, as the web API knows it.
    explicit GetStreamingTokensCommand(QString const& service);

    QString service() const;
    QString loginToken() const;
    QString token() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_service;
    QString m_loginToken;
    QString m_token;
};

} // namespace core::network::web::api
