#pragma once

#include "libcore/network/web/api/base_command.h"
#include "libcore/network/web/api/stream_options.h"

#include <QStringList>

namespace core::network::web::api {

// The ingest addresses of a new Facebook broadcast, for the Facebook ingest lookup.
class GetFacebookStreamInfoCommand : public BaseServiceCommand
{
    Q_OBJECT

public:
    GetFacebookStreamInfoCommand(QString const& token, StreamParams const& params);
    ~GetFacebookStreamInfoCommand() override;

    QString id() const;
    QString streamUrl() const;
    // The ingest address the lookup uses.
    QString secureStreamUrl() const;
    QStringList streamSecondaryUrls() const;
    QStringList secureStreamSecondaryUrls() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_token;
    StreamParams m_params;
    QString m_id;
    QString m_streamUrl;
    QString m_secureStreamUrl;
    QStringList m_streamSecondaryUrls;
    QStringList m_secureStreamSecondaryUrls;
};

} // namespace core::network::web::api
