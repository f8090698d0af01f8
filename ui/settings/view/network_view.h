#pragma once

#include "ui/settings/view_widget.h"

#include <QString>

#include <memory>
#include <optional>

namespace core::facade {
class Settings;
}
namespace ui::settings::tab_bar {
class Header;
}

namespace ui::settings::view {

// What the proxy address field holds, taken apart: the host the proxy settings store, and what the text carried
// besides (a user name and password, a port), which belong in their own fields. No host when the text names none
// or a host with blanks inside.
struct ProxyAddress
{
    std::optional<QString> host;
    QString username;
    QString password;
    bool hasCredentials = false;
    std::optional<unsigned int> port;
    // The text without the credentials, for the field.
    QString text;
};
ProxyAddress parseProxyAddress(QString const& text);

// The Network tab: the proxy of the program's own requests. Every edit is stored at once; a port above 65535 or an
// address that names no host shows the error look and keeps the last valid value stored.
class Network : public ui::settings::ViewWidget
{
    Q_OBJECT

public:
    Network(ui::settings::tab_bar::Header* header, core::facade::Settings* settings, QWidget* parent = nullptr);
    ~Network() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view
