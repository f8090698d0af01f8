#pragma once

#include "ui/dialogs/rtmp_connect/server_item_base.h"

#include <memory>

namespace core::facade {
class Streaming;
class StreamingAccount;
} // namespace core::facade

namespace ui::dialogs::rtmp_connect {

// The row of one streaming service (YouTube, Facebook or Twitch) in the streaming lists, a view over the service's
// account, which does the work: a "Login" button while signed out; edit and sign-out buttons and the stream button
// while signed in, the stream button reading "Connecting...", the running time or "Disconnecting..." from the
// account's status. Login is offered only while the account is idle, sign-out only while no stream is wanted.
// The row keeps no state of the service: a new row shows the account as it stands, and its end stops nothing.
// Interface thread only; the facades outlive the row.
class ServiceItem : public ServerItemBase
{
    Q_OBJECT

public:
    ServiceItem(core::facade::Streaming* streaming, core::facade::StreamingAccount* account);
    ~ServiceItem() override;

    core::facade::StreamingAccount* logicWrapper() const;
    // Asks for the service's description page (editRequested), signed in or not.
    void openToEdit();

    void startStreaming() override;
    void stopStreaming() override;
    // The service's description editor, writing each edit at once; none while signed out.
    QWidget* createEditWidget() override;

signals:
    void editRequested();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
