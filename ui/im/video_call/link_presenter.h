#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <QString>

#include <memory>

namespace core::im {
class Contact;
}

namespace ui::im::video_call {

// The green panel in the chat column that tells the user the open contact is offline and offers a one-time call
// link to send to them. Links are handed in per contact (presentLink, at most one per contact, kept until the panel
// is closed for that contact); the owner says which contact is open (setPresentingContact), and the panel rolls out
// only for a contact it holds a link for, and rolls in and hides otherwise. The link shows as plain text, selectable,
// with a context menu to copy the selection or select it all. It starts hidden.
//
// UI thread only.
class LinkPresenter : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit LinkPresenter(QWidget* parent = nullptr);
    ~LinkPresenter() override;

    // Stores the link for the contact (replacing an earlier one); the panel shows it at once when the contact is the
    // open one, else when that contact is opened. An empty link or an empty contact is ignored.
    void presentLink(std::shared_ptr<core::im::Contact> const& contact, QString const& link);
    // The open contact, or an empty pointer for none.
    void setPresentingContact(std::shared_ptr<core::im::Contact> const& contact);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im::video_call
