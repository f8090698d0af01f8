#pragma once

// The calls facade's tests on the messaging tests' engine (tests/ui/im/messaging_fixture.h): signed in as "me" with
// B (contact 7) linked and online; what a call view told, and what the desktop said to the messaging stand-in.

#include "core/facade/calls.h"
#include "core/facade/facades.h"
#include "tests/support/eventually.h"
#include "tests/ui/im/messaging_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>

#include <utility>
#include <vector>

namespace calls_facade_test {

using core::facade::CallView;
using StateReport = std::pair<int, int>;

// Every stateChanged of a view, in order.
struct StateLog
{
    explicit StateLog(CallView& view)
    {
        QObject::connect(&view, &CallView::stateChanged, &view,
                         [this](int state, int status) { reports.emplace_back(state, status); });
    }
    bool waitFor(StateReport const& last, int timeoutMs = 10000) const
    {
        return test_support::eventuallyRunningEvents([&] { return !reports.empty() && reports.back() == last; },
                                                     timeoutMs);
    }
    std::vector<StateReport> reports;
};

class CallsFixture : protected im_test::MessagingFixture
{
protected:
    core::facade::Calls& calls() { return facades().calls(); }

    // The messaging-socket commands of that word the desktop sent, in order.
    std::vector<QJsonObject> sentFrames(QString const& command) const
    {
        std::vector<QJsonObject> frames;
        for (auto const& event : const_cast<CallsFixture*>(this)->messagingServer().events("text")) {
            QJsonObject const object = QJsonDocument::fromJson(event.text().toUtf8()).object();
            if (object.value("command").toString() == command)
                frames.push_back(object);
        }
        return frames;
    }
    // The channels the desktop left, in order.
    std::vector<QString> leftChannels() const
    {
        std::vector<QString> channels;
        for (QJsonObject const& frame : sentFrames("channel_leave"))
            channels.push_back(frame["data"].toObject()["channel"].toString());
        return channels;
    }
    bool waitForLeft(QString const& channel) const
    {
        return test_support::eventuallyRunningEvents(
            [&] {
                std::vector<QString> const left = leftChannels();
                return std::find(left.begin(), left.end(), channel) != left.end();
            },
            10000);
    }
};

} // namespace calls_facade_test
