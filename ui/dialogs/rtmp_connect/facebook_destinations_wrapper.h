#pragma once

#include "core/facade/streaming.h"

#include <QObject>
#include <QVector>

#include <memory>

namespace ui::dialogs::rtmp_connect {

// The user's Facebook groups, events and pages, downloaded once through the web service and kept by destination
// type, so that the Facebook editors a page or a row builds one after another share one download. A failed answer
// is asked for again at the next requestDestinations() and leaves the lists of the last good answer in place.
//
// Interface thread only. The streaming facade outlives it.
class FacebookDestinationsWrapper : public QObject
{
    Q_OBJECT

public:
    FacebookDestinationsWrapper(core::facade::Streaming* streaming, QObject* parent);
    ~FacebookDestinationsWrapper() override;

    core::facade::Streaming* streaming() const;

    // Starts a download unless one was accepted and its answer did not fail.
    void requestDestinations();
    // The last request was accepted by the web client.
    bool destinationsRequired() const;
    // The list of the last good answer for the type; empty before one arrived.
    QVector<core::facade::FacebookDestination> destinations(core::facade::FacebookDestinationType type) const;
    // The last answer reported an error.
    bool error() const;

signals:
    // Once per answer; true when it carried no error.
    void finished(bool success);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
