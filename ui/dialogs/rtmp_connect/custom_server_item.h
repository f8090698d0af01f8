#pragma once

#include "core/facade/rtmp_servers.h"
#include "ui/dialogs/rtmp_connect/server_item_base.h"

#include <memory>

namespace core::facade {
class Outputs;
}

namespace ui::dialogs::rtmp_connect {

// The row of one custom RTMP server in the streaming lists: its name beside the custom-server icon, the stream
// button that starts and stops the server's broadcast stream and shows how it stands ("Connecting...", the
// running time, "Disconnecting...", "Stream"), and an edit and a delete button, which only ask the list.
//
// The row keeps a copy of the server and no broadcast state: it finds its stream among the listed broadcast streams
// by the server's uid (any letter case) each time it looks, and follows the stream's states. While a stream opens
// or closes the whole row is disabled; while any broadcast holds the server list locked, edit and delete are.
// Interface thread only; both facades outlive the row.
class CustomServerItem : public ServerItemBase
{
    Q_OBJECT

public:
    CustomServerItem(core::facade::RtmpServer const& info, core::facade::Outputs* outputs,
                     core::facade::RtmpServers* servers);
    ~CustomServerItem() override;

    core::facade::RtmpServer info() const;

    void startStreaming() override;
    void stopStreaming() override;
    // None: the row has no edit form.
    QWidget* createEditWidget() override;

signals:
    void editRequested(core::facade::RtmpServer const& info);
    void deletionRequested(core::facade::RtmpServer const& info);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
