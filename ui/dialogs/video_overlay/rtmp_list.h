#pragma once

#include "ui/services.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs::rtmp_connect {
class CustomServerItem;
class NdiServiceItem;
class ServiceItem;
} // namespace ui::dialogs::rtmp_connect

namespace ui::dialogs::video_overlay {

// The Overlay Mode strip's live-streaming list: "Live Streaming" with a settings button (the main window's settings
// on the RTMP streaming page), the rows of the streaming dialog for Facebook, YouTube and Twitch, then one row per
// stored custom RTMP server, a line and the NDI output's row. The rows start and stop broadcasts as they do in the
// dialog and show the same state. The custom rows follow the stored list; a row's delete button removes its server
// (every stored entry of its uid) unless a running broadcast holds the list, when nothing changes.
//
// Without facades it shows the title and the settings button alone. Interface thread only; the facades and the
// services outlive it.
class RtmpList : public QWidget
{
    Q_OBJECT

public:
    RtmpList(core::facade::Facades* core, ui::Services const& services, QWidget* parent = nullptr);
    ~RtmpList() override;

    // The rows now, for tests and pictures.
    QList<ui::dialogs::rtmp_connect::ServiceItem*> serviceRows() const;
    QList<ui::dialogs::rtmp_connect::CustomServerItem*> customRows() const;
    ui::dialogs::rtmp_connect::NdiServiceItem* ndiRow() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay
