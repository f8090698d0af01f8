#pragma once

#include "ui/helpers/widget_impl_base.h"
#include "ui/im/widgets/im_line_edit.h"

#include <QString>

#include <initializer_list>

class QWidget;

namespace ui::controls {
class PlainText;
}

namespace ui::im {

class ContactRequest;

// What the two add forms share: the add request, its error line under the fields, and the fields' look. The
// form's Impl derives it; the form passes the request's started, finished and completed on as its own.
class AddFormParts : public ui::WidgetImplBase
{
public:
    AddFormParts(QWidget* form, ContactRequest* request);
    ~AddFormParts() override;

    // A field of the forms: medium 13 dp text, focus from the keyboard and the mouse.
    ImLineEdit* createEdit();

    // The error line is emptied and hidden, the fields lose their error marks.
    void resetError(std::initializer_list<ImLineEdit*> edits);
    // The field is marked and focused, the message shown under the fields.
    void showError(ImLineEdit* marked, QString const& message);

    // Sends the add with the texts as typed; the contact that arrives with `identifier` as its user name or e-mail
    // completes it.
    void sendAdd(QString const& username, QString const& email, QString const& name, QString const& identifier);

    QWidget* const form;
    ContactRequest* const request;
    QWidget* const errorRow;
    ui::controls::PlainText* const errorText;
};

} // namespace ui::im
