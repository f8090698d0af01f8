#pragma once

// The RTMP view as the settings page hosts it: in a page frame with its header and the bar under it.

#include "tests/ui/settings/rtmp/rtmp_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/rtmp/custom_server_form.h"
#include "ui/settings/view/rtmp/custom_server_item.h"
#include "ui/settings/view/rtmp/rtmp_bottom_panel.h"
#include "ui/settings/view/rtmp/rtmp_list_page.h"
#include "ui/settings/view/rtmp/server_info_widget.h"
#include "ui/settings/view/rtmp_view.h"

namespace rtmp_settings_test {

using ui::settings::view::Rtmp;
using ui::settings::view::rtmp::BottomPanel;
using ui::settings::view::rtmp::CustomServerItem;
using ui::settings::view::rtmp::SettingsPage;
using ServerInfo = core::media::rtmp::ServerInfo;

class RtmpView : public RtmpWidgets
{
protected:
    void TearDown() override
    {
        frame.reset();
        RtmpWidgets::TearDown();
    }

    Rtmp& view()
    {
        if (!frame) {
            frame = std::make_unique<ui::settings::tab_bar::View>(false);
            panel = new BottomPanel;
            rtmpView = new Rtmp(frame->header(), panel, &settings());
            frame->setWidget(rtmpView);
            frame->setBottomWidget(panel);
            frame->resize(460, 720);
            showTopLevel(frame.get());
            settle();
        }
        return *rtmpView;
    }

    static ServerInfo stored(char const* uid, char const* name, char const* url = "rtmp://127.0.0.1/live",
                             char const* key = "key")
    {
        return ServerInfo(QString::fromUtf8(uid), QString::fromUtf8(name), QString::fromUtf8(url),
                          QString::fromUtf8(key), false, QString(), QString());
    }

    QStringList storedNames() const
    {
        QStringList names;
        for (ServerInfo const& server : rtmp().servers())
            names << server.name;
        return names;
    }

    SettingsPage* listPage() { return part<SettingsPage>(&view(), "rtmpListPage"); }
    QWidget* form() { return part<QWidget>(&view(), "rtmpServerForm"); }
    ui::controls::FlatButton* action() { return part<ui::controls::FlatButton>(panel, "rtmpAction"); }
    ui::controls::FlatButton* cancelButton() { return part<ui::controls::FlatButton>(panel, "rtmpCancel"); }
    ui::controls::FlatButton* resetLink() { return part<ui::controls::FlatButton>(panel, "rtmpReset"); }
    CustomServerItem* row(int index) { return static_cast<CustomServerItem*>(listPage()->row(index)); }
    LineEdit* formField(char const* name) { return part<LineEdit>(form(), name); }
    ui::controls::CheckBox* access() { return part<ui::controls::CheckBox>(form(), "accessRequired"); }
    LineEdit* loginField(char const* name) { return part<LineEdit>(part<QWidget>(form(), "loginRoll"), name); }

    // The add form opened from the bar, as a user does.
    void openAddForm()
    {
        view();
        click(action());
        settle();
        ASSERT_EQ(view().currentPage(), Rtmp::FormPage);
    }

    void fillForm(QString const& name, QString const& url, QString const& key)
    {
        retype(formField("serverName"), name);
        retype(formField("serverUrl"), url);
        retype(formField("streamKey"), key);
    }

    // Hovers the row so its buttons show, and clicks one.
    void clickRowButton(int index, char const* button)
    {
        CustomServerItem* const item = row(index);
        ASSERT_NE(item, nullptr);
        QTest::mouseMove(item, item->rect().center());
        QCursor::setPos(item->mapToGlobal(item->rect().center()));
        QEvent enter(QEvent::Enter);
        item->setAttribute(Qt::WA_UnderMouse, true);
        QApplication::sendEvent(item, &enter);
        QWidget* const target = part<QWidget>(item, button);
        ASSERT_TRUE(target->isVisible()) << button;
        click(target);
        settle();
    }

    std::unique_ptr<ui::settings::tab_bar::View> frame;
    BottomPanel* panel = nullptr;
    Rtmp* rtmpView = nullptr;
};

} // namespace rtmp_settings_test
