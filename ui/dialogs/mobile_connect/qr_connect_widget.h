#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <QString>

#include <memory>

class QEvent;

namespace core::facade {
class Service;
}

namespace ui::dialogs::mobile_connect {

// The panel a phone is paired through: a title, a short explanation, the QR code of the phone app's auto-login link
// (the web site's "/autologin" address with the held invite token and the last login name) and a help link. While
// no invite token is held a spinner stands in place of the code. A click on the code drops the token and asks for
// a fresh one; the panel keeps no pairing state of its own and follows the token the service holds.
//
// UI thread only. A null service shows the spinner and asks for nothing.
class MobileQrConnectWidget : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit MobileQrConnectWidget(core::facade::Service* service, QWidget* parent = nullptr);
    ~MobileQrConnectWidget() override;

    // Shows the text as the code, leaving which of spinner and code shows alone.
    void showEncodedText(QString const& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::mobile_connect
