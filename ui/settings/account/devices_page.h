#pragma once

#include "core/facade/service.h"

#include <QWidget>

#include <memory>

namespace ui::settings::view::account {

// One device of the account: a rounded row with the icon of its kind and its name, marked as this device when its
// id is this installation's exactly. Transparent for the mouse.
class Item : public QWidget
{
    Q_OBJECT

public:
    explicit Item(core::facade::AccountDevice const& device);
    ~Item() override;

    core::facade::AccountDevice device() const;
    // Takes the current theme's colours and font; the page calls it on every theme change.
    void updateTheme();
    // The row's text and icon, for the owner and for tests.
    QString text() const;
    QString iconPath() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The Account page's content while signed in: who is signed in, the "Manage" link to the profile page, and the
// account's devices with a "Refresh" link that is off while a list is asked for. The host asks for the list with
// refreshDevices() whenever the account becomes signed in, and signs out through logout().
//
// UI thread only. A null service makes a page that sends nothing.
class DevicesPage : public QWidget
{
    Q_OBJECT

public:
    DevicesPage(core::facade::Service* service, QWidget* parent);
    ~DevicesPage() override;

    void retranslateUI();
    void refreshDevices();
    void logout();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::account
