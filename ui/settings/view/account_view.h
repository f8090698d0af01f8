#pragma once

#include "ui/settings/view_widget.h"

#include <memory>

namespace core::facade {
class Service;
}
namespace ui::settings::tab_bar {
class Header;
}

namespace ui::settings::view {

// The Account tab: the login page while the user is signed out, the devices page and a Logout button in the header
// while signed in. It follows the account's sign-in for its whole life, shown or not.
class Account : public ui::settings::ViewWidget
{
    Q_OBJECT

public:
    Account(ui::settings::tab_bar::Header* header, core::facade::Service* service, QWidget* parent = nullptr);
    ~Account() override;

    // The Logout button in the header.
    QWidget* logoutButton() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view
