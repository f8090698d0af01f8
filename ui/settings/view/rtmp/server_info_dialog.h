#pragma once

#include "core/facade/rtmp_servers.h"
#include "ui/common/dialog_widget.h"

#include <memory>

namespace ui::settings::view::rtmp {

// A modal dialog in which one custom RTMP server is created or edited: name, address, stream key and an optional
// login, which opens with an animation. Its OK button is enabled only while the input is valid; it stores nothing,
// the caller reads serverInfo() after an accepted result.
class ServerInfoDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // The servers are read for the duplicate check; null: no check.
    ServerInfoDialog(core::facade::RtmpServer const& server, core::facade::RtmpServers* servers);
    ~ServerInfoDialog() override;

    core::facade::RtmpServer serverInfo() const;
    // Accepted only while the OK button is enabled; otherwise nothing happens.
    void accept() override;
    void parentSizeChanged(QSize const& parentSize) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::rtmp
