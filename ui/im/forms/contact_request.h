#pragma once

#include "libcore/im/contact_events.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTimer;

namespace core::facade {
class Messaging;
}
namespace core::im {
class Contact;
}

namespace ui::im {

// One contact request of the contact forms and dialogs (an add or a change) and its outcome. It is pending from
// the request until the messaging core reports the outcome: the contact arriving in the list as the request
// expects, the operation accepted (the core's operationFinished for it, which also ends an add whose contact the
// service spelled otherwise than typed), the operation refused (operationError for it), or, when none of these
// comes, the answer deadline. Results and errors of other operations are not its own.
//
// UI thread only, like the messaging facade.
class ContactRequest : public QObject
{
    Q_OBJECT

public:
    // A little past the web client's own deadline for an answer, so that its error comes first when it comes.
    static constexpr int kDefaultAnswerDeadlineMs = 125000;

    // Whether a contact-list event brings what the pending request asked for.
    using Completion = std::function<bool(core::im::ContactEvent, core::im::Contact const&)>;

    // Without the facade nothing is ever sent.
    ContactRequest(core::facade::Messaging* messaging, core::im::ContactOperation operation, QObject* parent);
    ~ContactRequest() override;

    bool isPending() const;

    // Sends the request through the facade; started() comes only when none was pending.
    void send(std::function<void(core::facade::Messaging&)> const& request, Completion completion);

    void setAnswerDeadline(int milliseconds);

    // Forgets the pending request without a signal: its outcome, when it comes, is no longer anyone's.
    void abandon();

signals:
    void started();
    // The pending state ended, before completed() or failed().
    void finished();
    void completed();
    // The server's message, or the words for a request left without an answer.
    void failed(QString const& message);

private:
    void end();

    core::facade::Messaging* const m_messaging;
    core::im::ContactOperation const m_operation;
    QTimer* const m_deadline;
    Completion m_completion;
    bool m_pending = false;
};

} // namespace ui::im
