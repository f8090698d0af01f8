#include "libcore/network/web/service/base_rtmp_server_info.h"

namespace core::network::web::service {

struct BaseRtmpServerInfo::Impl
{
    BaseRtmpServerInfo* owner = nullptr;
    QString serviceName;
    bool newConnection = false;
    core::media::rtmp::ServerInfo serverInfo;
    Error error;
    SpecificRTMPServerData specificData;
};

BaseRtmpServerInfo::BaseRtmpServerInfo(QString const& serviceName) : d(std::make_unique<Impl>())
{
    qRegisterMetaType<Error>("core::network::web::service::Error");
    d->owner = this;
    d->serviceName = serviceName;
}

BaseRtmpServerInfo::~BaseRtmpServerInfo() = default;

QString BaseRtmpServerInfo::serviceName() const
{
    return d->serviceName;
}

void BaseRtmpServerInfo::login(IServiceHost* host)
{
    startLogin(host);
}

void BaseRtmpServerInfo::requestServerInfo(IServiceHost* host)
{
    startRequestServerInfo(host);
}

void BaseRtmpServerInfo::setError(Error const& error)
{
    d->error = error;
}

void BaseRtmpServerInfo::resetError()
{
    d->error = Error();
}

Error BaseRtmpServerInfo::error() const
{
    return d->error;
}

void BaseRtmpServerInfo::setNewConnection(bool newConnection)
{
    d->newConnection = newConnection;
}

bool BaseRtmpServerInfo::isNewConnection() const
{
    return d->newConnection;
}

core::media::rtmp::ServerInfo BaseRtmpServerInfo::serverInfo() const
{
    return d->serverInfo;
}

void BaseRtmpServerInfo::setServerInfo(core::media::rtmp::ServerInfo const& info)
{
    d->serverInfo = info;
}

SpecificRTMPServerData const& BaseRtmpServerInfo::specificData() const
{
    return d->specificData;
}

void BaseRtmpServerInfo::setSpecificData(SpecificRTMPServerData const& data)
{
    d->specificData = data;
}

} // namespace core::network::web::service

#include "moc_base_rtmp_server_info.cpp"
