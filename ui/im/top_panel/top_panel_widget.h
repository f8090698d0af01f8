#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace core::facade {
class Messaging;
}

namespace core::im {
class Contact;
}

namespace ui::im {

// A call's running time as hours, minutes and seconds, "01:02:05"; the hours keep counting past a day
// ("25:00:00").
QString callDurationText(unsigned int seconds);

// The strip above the conversation: the shown contact's name and one status line under it ("Online", a waiting
// call, the running call time or the time of the call that just ended), the call button and the contact menu
// (edit, block or unblock, delete). While the messaging connection is not up it shows "Connecting to server..."
// with a spinner instead; connected without a contact it hides.
//
// Its owner calls setContact on every change of the selected contact and updateContent whenever the messaging
// status changes, and handles the two signals. Blocking, unblocking and deleting go to the messaging facade. A
// panel made without a facade shows the connecting state and drives nothing.
class TopPanelWidget : public QWidget
{
    Q_OBJECT

public:
    TopPanelWidget(core::facade::Messaging* messaging, QWidget* parent);
    ~TopPanelWidget() override;

    // The same contact again changes nothing; null shows none.
    void setContact(std::shared_ptr<core::im::Contact> const& contact);
    std::shared_ptr<core::im::Contact> contact() const;
    // Refreshes what depends on the connection, the contact and its call, and rebuilds the menu.
    void updateContent();

signals:
    void callButtonClicked(int contactId);
    void needEditContact(int contactId);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
