/*
 * Sends GET and POST requests through one Qt network manager and wraps each answer in a Reply.
 * Every request passes through prepare(), which fills in what the caller left open and turns off
 * Qt's own redirects. The proxy is set on the Qt manager at construction and again whenever the
 * settings report a change.
 */
#include "libcore/network/manager.h"

#include "libcore/network/curl_poster.h"

#include "libcore/misc/identity.h"
#include "libcore/network/http_only_access_manager.h"
#include "libcore/network/i_proxy_settings.h"
#include "libcore/network/reply.h"
#include "libcore/network/timeouts.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>

#include <stdexcept>

namespace core::network {

struct Manager::Impl
{
    Impl(Manager* owner, IProxySettings const* settings)
        : q(owner), qt(new HttpOnlyAccessManager(owner)), settings(settings)
    {}

    CurlPoster* poster = nullptr; // a child of the manager

    QNetworkRequest prepare(QNetworkRequest request) const
    {
        // Zero means the request sets no time-out; one that the caller chose is kept.
        if (request.transferTimeout() == 0)
            request.setTransferTimeout(static_cast<int>(requestTimeouts().stall.count()));
        // Redirects are followed by Reply, which limits them and decides where a body may go.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!request.hasRawHeader("User-Agent"))
            request.setRawHeader("User-Agent", core::misc::commonUserAgent().toUtf8());
        return request;
    }

    Manager* q;
    // A child of the manager: it outlives this struct, as QObject's destructor deletes children
    // after d is gone.
    QNetworkAccessManager* qt;
    IProxySettings const* settings;
};

Manager::Manager(IProxySettings const* settings)
{
    if (!settings)
        throw std::invalid_argument("The request manager needs the network settings");
    d = std::make_unique<Impl>(this, settings);
    // Covers requests sent straight through qtManager(), which skip prepare().
    d->qt->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    settings->connectChanges(this, [this] { onProxyChanged(); });
    // The connection reports later changes only, so the present proxy is applied here.
    onProxyChanged();
}

Manager::~Manager() = default;

CurlPoster* Manager::poster()
{
    if (!d->poster)
        d->poster = new CurlPoster(this);
    return d->poster;
}

QNetworkAccessManager* Manager::qtManager() const
{
    return d->qt;
}

IProxySettings const* Manager::settings() const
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

#include "moc_manager.cpp"
