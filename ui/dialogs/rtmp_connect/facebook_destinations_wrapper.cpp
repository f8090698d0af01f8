/*
 * Asks the streaming facade for the user's destinations and caches the answer by type.
 * requestDestinations() stores the ticket of its request, the answer handler accepts just the
 * answer carrying that ticket, and finished() then tells listeners that the lists can be read.
 * Without a facade no request is made and the lists stay empty.
 */
#include "ui/dialogs/rtmp_connect/facebook_destinations_wrapper.h"

#include "libcore/log/log_wrapper.h"

#include <QMap>

namespace ui::dialogs::rtmp_connect {

using core::facade::FacebookDestination;
using core::facade::FacebookDestinations;
using core::facade::FacebookDestinationType;

class FacebookDestinationsWrapper::Impl
{
public:
    explicit Impl(core::facade::Streaming* streaming) : streaming(streaming) {}

    core::facade::Streaming* const streaming;
    bool requested = false;
    bool failed = false;
    // The request whose answer is awaited; 0 for none.
    int ticket = 0;
    QMap<FacebookDestinationType, QVector<FacebookDestination>> destinations;
};

FacebookDestinationsWrapper::FacebookDestinationsWrapper(core::facade::Streaming* streaming, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(streaming))
{
    if (!streaming)
        return;
    connect(streaming, &core::facade::Streaming::facebookDestinationsReceived, this,
            [this](int ticket, int error, FacebookDestinations const& answer) {
                // Answers to other requests are ignored. The test for 0 keeps an answer without a
                // ticket from matching the idle state.
                if (ticket == 0 || ticket != d->ticket)
                    return;
                // Cleared before finished() is emitted, so a listener may start a new request from
                // its slot without losing the new ticket.
                d->ticket = 0;
                d->failed = error != 0;
                if (d->failed) {
                    VZ_LOG(P7::Error, vz::log::Channel::WebApi)
                        << "Can't get Facebook stream destinations by web api: " << error;
                } else {
                    // Replaces the list of each type in the answer; a type the answer lacks keeps
                    // its earlier list.
                    for (auto const& typeAndList : answer)
                        d->destinations.insert(typeAndList.first, typeAndList.second);
                }
                emit finished(!d->failed);
            });
}

FacebookDestinationsWrapper::~FacebookDestinationsWrapper() = default;

core::facade::Streaming* FacebookDestinationsWrapper::streaming() const
{
    return d->streaming;
}

void FacebookDestinationsWrapper::requestDestinations()
{
    if (!d->streaming || (d->requested && !d->failed))
        return;
    // 0 means the request was not accepted; requested is then false and the next call tries again.
    // Example: ticket 7 is answered with an error, failed becomes true, and the next call asks
    // anew.
    d->ticket = d->streaming->requestFacebookDestinations();
    d->requested = d->ticket != 0;
    // A new request is awaited afresh: an error of the one before no longer counts once this one is under way.
    if (d->requested)
        d->failed = false;
}

bool FacebookDestinationsWrapper::destinationsRequired() const
{
    return d->requested;
}

QVector<FacebookDestination> FacebookDestinationsWrapper::destinations(FacebookDestinationType type) const
{
    return d->destinations.value(type);
}

bool FacebookDestinationsWrapper::error() const
{
    return d->failed;
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_facebook_destinations_wrapper.cpp"
