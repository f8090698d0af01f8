#include "ui/im/forms/add_form_parts.h"

#include "libcore/im/contact.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/im/forms/contact_request.h"
#include "ui/im/forms/form_rules.h"

#include <QVBoxLayout>

namespace ui::im {

AddFormParts::AddFormParts(QWidget* ownForm, ContactRequest* formRequest)
    : form(ownForm), request(formRequest), errorRow(new QWidget(ownForm)), errorText(createFormErrorText(ownForm))
{
    auto* const layout = new QVBoxLayout(errorRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(4_dpy);
    layout->addWidget(errorText);
    errorText->setObjectName(QStringLiteral("error"));
    errorRow->hide();
}

AddFormParts::~AddFormParts() = default;

ImLineEdit* AddFormParts::createEdit()
{
    auto* const edit = new ImLineEdit(form);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setFont(ui::fonts::mediumPx(13_dpy));
    return edit;
}

void AddFormParts::resetError(std::initializer_list<ImLineEdit*> edits)
{
    errorText->setText(QString());
    errorRow->hide();
    for (ImLineEdit* const edit : edits)
        edit->setError(false);
}

void AddFormParts::showError(ImLineEdit* marked, QString const& message)
{
    marked->setError(true);
    marked->setFocus(Qt::OtherFocusReason);
    errorText->setText(shownServerMessage(message));
    errorRow->show();
}

void AddFormParts::sendAdd(QString const& username, QString const& email, QString const& name,
                           QString const& identifier)
{
    request->send([&](core::facade::Messaging& messaging) { messaging.contactAdd(username, email, name); },
                  [identifier](core::im::ContactEvent event, core::im::Contact const& contact) {
                      bool const arrived =
                          event == core::im::ContactEvent::Initial || event == core::im::ContactEvent::Added;
                      return arrived && (identifier == contact.username() || identifier == contact.email());
                  });
}

} // namespace ui::im
