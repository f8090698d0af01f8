#pragma once

#include "libcore/im/contact.h"
#include "ui/common/dialog_widget.h"

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

class ContactModelAdapter;

// The contact book: a fixed-size dialog titled "Contacts" listing every contact by name, with an "Add New Contact"
// button. Choosing a contact closes it as accepted and hands the contact on; the close button rejects it.
class ContactBookDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // Neither the messaging facade nor the model is owned; both outlive the dialog.
    ContactBookDialog(core::facade::Messaging* messaging, ContactModelAdapter* adapter, QWidget* parent = nullptr);
    ~ContactBookDialog() override;

signals:
    // The add button was clicked; the dialog stays open.
    void buttonAddNewContactClicked();
    // The contact the user chose, never an empty pointer; the dialog is accepted right after.
    void contactSelected(std::shared_ptr<core::im::Contact> const& contact);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
