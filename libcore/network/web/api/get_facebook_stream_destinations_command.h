#pragma once

#include "libcore/network/web/api/base_command.h"
#include "libcore/network/web/api/stream_options.h"

#include <QList>
#include <QPair>

namespace core::network::web::api {

// The groups, events and pages a Facebook broadcast can go to, for the streaming set-up window.
class GetFacebookStreamDestinationsCommand : public BaseCommand
{
    Q_OBJECT

public:
    using Destinations = QList<facebook::StreamDestination>;
    using Result = QList<QPair<facebook::StreamDestinationType, Destinations>>;

    // Asks for every destination type.
    explicit GetFacebookStreamDestinationsCommand(QString const& token);
    // Asks for one (Timeline has no list: the result is then empty).
    GetFacebookStreamDestinationsCommand(QString const& token, facebook::StreamDestinationType type);
    ~GetFacebookStreamDestinationsCommand() override;

    // One pair per type asked for, in the order groups, events, accounts, also when its list is empty.
    Result result() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_token;
    bool m_all = true;
    facebook::StreamDestinationType m_type = facebook::StreamDestinationType::Timeline;
    Result m_result;
};

} // namespace core::network::web::api
