#pragma once

#include "core/facade/rtmp_servers.h"
#include "ui/settings/view/common/i_list_item.h"

#include <memory>

namespace ui::settings::view::rtmp {

// One row of the custom RTMP server list: the RTMP icon and the server's name, with an edit and a delete button
// while the pointer is over the row. The row asks its page to edit or delete its server; the page hands it another
// server when the stored list changes. While a broadcast locks the list the row is disabled and dimmed.
//
// Its in-place edit form (the server's fields inside the row) stores the edited server over the stored entry of
// the same uid.
class CustomServerItem : public ui::settings::view::common::IListItem
{
    Q_OBJECT

public:
    CustomServerItem(core::facade::RtmpServer const& server, core::facade::RtmpServers* servers,
                     QWidget* parent = nullptr);
    ~CustomServerItem() override;

    core::facade::RtmpServer serverInfo() const;
    // The row shows another server (its own form, if open, closes).
    void setServerInfo(core::facade::RtmpServer const& server);

    void transtoNormalForm() override;
    void transToEditForm() override;
    bool isEditForm() const override;

signals:
    void editRequested(core::facade::RtmpServer const& server);
    void deleteRequested();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::rtmp
