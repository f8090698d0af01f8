#include "libcore/network/manager.h"

#include "libcore/misc/identity.h"
#include "libcore/network/reply.h"
#include "libcore/network/timeouts.h"
#include "libcore/settings/network.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>

#include <stdexcept>

namespace core::network {

struct Manager::Impl
{
    Impl(Manager* owner, core::settings::Network* settings)
        : q(owner), qt(new QNetworkAccessManager(owner)), settings(settings)
    {}

    QNetworkRequest prepare(QNetworkRequest request) const
    {
        if (request.transferTimeout() == 0)
            request.setTransferTimeout(static_cast<int>(requestTimeouts().stall.count()));
        // Redirects are followed by Reply, which limits them and decides where a body may go.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!request.hasRawHeader("User-Agent"))
            request.setRawHeader("User-Agent", core::misc::commonUserAgent().toUtf8());
        return request;
    }

    Manager* q;
    QNetworkAccessManager* qt;
    core::settings::Network* settings;
};

Manager::Manager(core::settings::Network* settings)
{
    if (!settings)
        throw std::invalid_argument("The request manager needs the network settings");
    d = std::make_unique<Impl>(this, settings);
    d->qt->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    using core::settings::Network;
    connect(settings, &Network::proxyEnabledChanged, this, &Manager::onProxyChanged);
    connect(settings, &Network::addressChanged, this, &Manager::onProxyChanged);
    connect(settings, &Network::portChanged, this, &Manager::onProxyChanged);
    connect(settings, &Network::usernameChanged, this, &Manager::onProxyChanged);
    connect(settings, &Network::passwordChanged, this, &Manager::onProxyChanged);
    onProxyChanged();
}

Manager::~Manager() = default;

QNetworkAccessManager* Manager::qtManager() const
{
    return d->qt;
}

core::settings::Network* Manager::settings() const
{
    return d->settings;
}

Reply* Manager::get(QNetworkRequest const& request)
{
    return new Reply(d->qt->get(d->prepare(request)));
}

Reply* Manager::post(QNetworkRequest const& request, QByteArray const& body)
{
    return new Reply(d->qt->post(d->prepare(request), body));
}

void Manager::onProxyChanged()
{
    d->qt->setProxy(d->settings->qtProxy());
}

} // namespace core::network
