#pragma once

// Pictures of the IP camera tab in both built-in themes: the empty list, the list with rows (one under the
// pointer), the new-camera editor, the editor's marks and login form, and the search popup searching, with
// found addresses (one under the pointer, one too long for the row) and with nothing found.

#include "tests/support/pictures.h"
#include "tests/ui/settings/ip_camera/ip_camera_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/popup.h"

#include <QEnterEvent>

namespace ip_camera_test {

using ui::common::theme::StandardTheme;
using ui::settings::view::ip_camera::IPCameraList;
using ui::settings::view::ip_camera::IPCameraListItem;

class IpCameraPictures : public IpCameraWidgets
{
protected:
    void keepAll(QString const& density)
    {
        for (StandardTheme const theme : {StandardTheme::day, StandardTheme::night}) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme));
            QString const themeName = application->themeManager()->currentTheme()->name();
            auto keep = [&](QWidget& widget, QString const& state) {
                settle(50);
                test_support::keepWidgetPicture(widget,
                                                QStringLiteral("ip_camera_%1_%2_%3").arg(themeName, state, density));
            };
            group().setCameras({});
            auto& view = openView();
            int const scale = density == QStringLiteral("200") ? 2 : 1;
            // Within the test display's screen, so that the pointer reaches every button.
            frame->resize(420 * scale, 480 * scale);
            keep(*frame, QStringLiteral("empty"));
            IPCameraDescriptor secured = camera(QStringLiteral("Front door"));
            secured.authorization = true;
            secured.login = QStringLiteral("anna");
            secured.password = QStringLiteral("s3cret-pass");
            group().setCameras({camera(QStringLiteral("Porch")), secured, camera(QString(300, QChar(0x6771)))});
            settle();
            keep(*frame, QStringLiteral("list"));
            auto const rows = frame->findChildren<ui::settings::view::ip_camera::Item*>();
            if (!rows.isEmpty()) {
                hover(rows.first()->findChild<QWidget*>(QStringLiteral("ipCameraPanel")));
                keep(*frame, QStringLiteral("list_hovered"));
            }

            // The editor as the tab shows it, slid in over the list.
            auto openInView = [&](QWidget* trigger) {
                click(trigger);
                test_support::eventuallyRunningEvents([&] { return view.isEditorOpen(); }, 3000);
                settle(400);
            };
            openInView(part<FlatButton>("addCamera"));
            ASSERT_TRUE(view.isEditorOpen());
            keep(*frame, QStringLiteral("editor_new"));
            // A taken name and an address the connector cannot open, found by the click; a wrong buffering time,
            // marked as it is typed.
            type(name(), QStringLiteral("porch"));
            type(url(), QStringLiteral("file:///tmp/x"));
            click(done());
            retype(buffering(), QStringLiteral("abc"));
            keep(*frame, QStringLiteral("editor_marks"));
            click(access());
            test_support::eventuallyRunningEvents([&] { return roll()->isRolledOut(); }, 3000);
            keep(*frame, QStringLiteral("editor_login_marks"));
            click(cancel());
            test_support::eventuallyRunningEvents([&] { return !view.isEditorOpen(); }, 3000);
            settle(400);
            auto const listed = frame->findChildren<ui::settings::view::ip_camera::Item*>();
            for (auto* const row : listed)
                if (row->info().name == secured.name)
                    openInView(row->findChild<QWidget*>(QStringLiteral("ipCameraPanel")));
            test_support::eventuallyRunningEvents([&] { return roll() && roll()->isRolledOut(); }, 3000);
            keep(*frame, QStringLiteral("editor_edit"));
            frame.reset();
            settle();

            // The in-place add row, on the light ground its list would give it: the link, then its editor.
            {
                auto* const row = new ui::settings::view::ip_camera::AddCameraButton(&sources());
                std::unique_ptr<QWidget> holder(row);
                row->resize(420 * scale, 60 * scale);
                row->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(row));
                keepOnGround(*row, QStringLiteral("ip_camera_%1_add_row_%2").arg(themeName, density));
                row->transToEditForm();
                row->resize(420 * scale, 480 * scale);
                keepOnGround(*row, QStringLiteral("ip_camera_%1_add_row_editor_%2").arg(themeName, density));
                row->transtoNormalForm();
                holder.reset();
                settle();
            }

            // The popup of an editor without the engine's search (no Probe leaves the test): the test hands it the
            // addresses.
            editor = std::make_unique<Editor>(nullptr, IPCameraDescriptor());
            editor->resize(420, 560);
            editor->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
            click(part<ui::controls::IconedButton>("onvifSearch"));
            settle(50);
            IPCameraList* const list = popupList();
            ASSERT_NE(list, nullptr);
            QWidget* const shown = list->window();
            keep(*shown, QStringLiteral("search_searching"));
            list->addCameraUrl(QStringLiteral("rtsp://192.168.1.20:554/stream/profile_1"));
            list->addCameraUrl(QStringLiteral("rtsp://192.168.1.21:554/") + QString(200, QLatin1Char('x')));
            list->addCameraUrl(QStringLiteral("rtsp://192.168.1.22:554/stream/profile_2"));
            settle(50);
            keep(*list->window(), QStringLiteral("search_found"));
            auto const found = list->findChildren<IPCameraListItem*>(QStringLiteral("foundAddress"));
            if (!found.isEmpty()) {
                hover(found.first());
                keep(*list->window(), QStringLiteral("search_found_hovered"));
            }
            test_support::eventuallyRunningEvents([&] { return !list->isSearching(); }, 8000);
            editor.reset();
            editor = std::make_unique<Editor>(nullptr, IPCameraDescriptor());
            editor->resize(420, 560);
            editor->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
            click(part<ui::controls::IconedButton>("onvifSearch"));
            IPCameraList* const none = popupList();
            ASSERT_NE(none, nullptr);
            test_support::eventuallyRunningEvents([&] { return !none->isSearching(); }, 8000);
            settle(50);
            keep(*none->window(), QStringLiteral("search_nothing_found"));
            editor.reset();
        }
    }

    // What the widget paints over the theme's light ground, which its host would paint.
    void keepOnGround(QWidget& widget, QString const& name)
    {
        settle(50);
        QImage shot(widget.size() * widget.devicePixelRatioF(), QImage::Format_ARGB32);
        shot.setDevicePixelRatio(widget.devicePixelRatioF());
        shot.fill(application->themeManager()->currentTheme()->backgroundLight());
        widget.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        test_support::keepPicture(shot, name);
    }

    static IPCameraList* popupList()
    {
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const list = qobject_cast<IPCameraList*>(widget); list && list->isVisible())
                return list;
        return nullptr;
    }

    static void hover(QWidget* widget)
    {
        QPoint const centre = widget->rect().center();
        QEnterEvent enter(centre, widget->mapTo(widget->window(), centre), widget->mapToGlobal(centre));
        QApplication::sendEvent(widget, &enter);
        widget->update();
    }
};

} // namespace ip_camera_test
