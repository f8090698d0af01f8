#include "ui/im/forms/contact_request.h"

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"

#include <QCoreApplication>
#include <QTimer>

namespace ui::im {

ContactRequest::ContactRequest(core::facade::Messaging* messaging, core::im::ContactOperation operation,
                               QObject* parent)
    : QObject(parent), m_messaging(messaging), m_operation(operation), m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    m_deadline->setInterval(kDefaultAnswerDeadlineMs);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (!m_pending)
            return;
        end();
        emit failed(QCoreApplication::translate("ImWindow", "The server did not answer. Please try again."));
    });
    if (!m_messaging)
        return;
    connect(m_messaging, &core::facade::Messaging::contactListChanged, this,
            [this](core::im::ContactEvent event, std::shared_ptr<core::im::Contact> const& contact) {
                if (!m_pending || !contact || !m_completion || !m_completion(event, *contact))
                    return;
                end();
                emit completed();
            });
    connect(m_messaging, &core::facade::Messaging::operationFinished, this,
            [this](core::im::ContactOperation finished) {
                if (!m_pending || finished != m_operation)
                    return;
                end();
                emit completed();
            });
    connect(m_messaging, &core::facade::Messaging::operationError, this,
            [this](core::im::ContactOperation failedOperation, QString const& message) {
                if (!m_pending || failedOperation != m_operation)
                    return;
                end();
                emit failed(message);
            });
}

ContactRequest::~ContactRequest() = default;

bool ContactRequest::isPending() const
{
    return m_pending;
}

void ContactRequest::send(std::function<void(core::facade::Messaging&)> const& request, Completion completion)
{
    if (!m_messaging)
        return;
    m_completion = std::move(completion);
    m_deadline->start();
    request(*m_messaging);
    if (m_pending)
        return;
    m_pending = true;
    emit started();
}

void ContactRequest::setAnswerDeadline(int milliseconds)
{
    m_deadline->setInterval(milliseconds);
}

void ContactRequest::abandon()
{
    m_pending = false;
    m_deadline->stop();
}

void ContactRequest::end()
{
    m_pending = false;
    m_deadline->stop();
    emit finished();
}

} // namespace ui::im

#include "moc_contact_request.cpp"
