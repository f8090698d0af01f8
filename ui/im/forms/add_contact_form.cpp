#include "ui/im/forms/add_contact_form.h"

#include "ui/im/forms/contact_request.h"

namespace ui::im {

AddContactForm::AddContactForm(core::facade::Messaging* messaging)
    : m_request(new ContactRequest(messaging, core::im::ContactOperation::Add, this))
{
    connect(m_request, &ContactRequest::started, this, &AddContactForm::started);
    connect(m_request, &ContactRequest::finished, this, &AddContactForm::finished);
    connect(m_request, &ContactRequest::completed, this, &AddContactForm::completed);
}

AddContactForm::~AddContactForm() = default;

void AddContactForm::setAnswerDeadline(int milliseconds)
{
    m_request->setAnswerDeadline(milliseconds);
}

} // namespace ui::im

#include "moc_add_contact_form.cpp"
