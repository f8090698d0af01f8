#pragma once

#include "core/facade/rtmp_servers.h"

#include <QWidget>

#include <memory>

namespace ui::settings::view::rtmp {

class ServerInfoWidget;

// The page in which a custom RTMP server is added or edited, for a host that supplies the title and the buttons:
// the host switches it to a mode, calls applyChanges() from its confirm button and cancel() from its back button,
// and leaves it on completed().
//
// A running broadcast locks the server list: while it is locked nothing is stored, and a lock that comes while the
// form is open abandons the entry (the fields are emptied and completed() is emitted) so that the host returns.
class CustomServerForm : public QWidget
{
    Q_OBJECT

public:
    enum Mode
    {
        Add = 0,
        Edit = 1,
    };

    // Null servers: nothing is stored.
    explicit CustomServerForm(core::facade::RtmpServers* servers, QWidget* parent = nullptr);
    ~CustomServerForm() override;

    int mode() const;
    void switchToAddMode();
    void switchToEditMode(core::facade::RtmpServer const& server);
    // True, with completed(), when the server was stored. Wrong fields are marked and keep the form; a locked list
    // or a store that fails keeps the form with what was typed, and false.
    bool applyChanges();
    // Empties the fields and emits completed(); nothing is stored.
    void cancel();

    // Null before the first switch.
    ServerInfoWidget* fields() const;

signals:
    void completed();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::rtmp
