/*
 * Starts the interface engine around a test, clears the stored cameras, then builds either a lone
 * editor or the whole tab and drives it through real key and mouse events. Widgets are looked up
 * by object name under whichever of the two is open, so a test calls openEditor() or openView()
 * before using the lookups. Both windows hang on the running engine and are destroyed before it
 * stops.
 */
#pragma once

// The IP camera tab and its editor on a real engine root with the interface's application object, typed into and
// clicked as a user does. Each test starts from no stored camera.

#include "core/facade/sources.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "tests/support/eventually.h"
#include "tests/ui/interface_engine.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/ip_camera/editor.h"
#include "ui/settings/view/ip_camera/ip_camera_view.h"
#include "ui/settings/view/ip_camera/item.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ip_camera_test {

using core::settings::IPCameraDescriptor;
using ui::controls::CheckBox;
using ui::controls::FlatButton;
using ui::controls::LineEdit;
using ui::settings::view::ip_camera::Editor;

// Only the name and address are filled in; other fields keep the descriptor's defaults until a
// test sets them.
inline IPCameraDescriptor camera(QString const& name, QString const& url = QStringLiteral("rtsp://127.0.0.1:8554/cam"))
{
    IPCameraDescriptor made;
    made.name = name;
    made.url = url;
    return made;
}

class IpCameraWidgets : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface();
        group().setCameras({});
    }

    void TearDown() override
    {
        // The widgets were given the engine's sources, so they go first, while stopInterface() has
        // not yet run.
        editor.reset();
        frame.reset();
        settle();
        stopInterface();
    }

    core::settings::IPCamera& group() { return *root->root->settings()->ipcamera(); }
    core::facade::Sources& sources() { return root->facades.sources(); }

    Editor& openEditor(IPCameraDescriptor const& over = {})
    {
        editor = std::make_unique<Editor>(&sources(), over);
        editor->resize(420, 560);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        settle();
        return *editor;
    }

    ui::settings::view::IpCamera& openView()
    {
        frame = std::make_unique<ui::settings::tab_bar::View>(true);
        // The view is handed to the frame by setWidget(), and the fixture itself owns only the
        // frame.
        auto* const view = new ui::settings::view::IpCamera(frame->header(), &sources());
        frame->setWidget(view);
        frame->resize(420, 600);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        settle();
        return *view;
    }

    // A lone editor wins over the tab. An editor slid in inside the tab is not held in the editor
    // member, so it is found through frame.
    QWidget* top() const { return editor ? static_cast<QWidget*>(editor.get()) : frame.get(); }
    // Gives null when no child has both this type and this object name.
    template <typename T> T* part(char const* name) const { return top()->findChild<T*>(QString::fromLatin1(name)); }
    LineEdit* name() const { return part<LineEdit>("cameraName"); }
    LineEdit* url() const { return part<LineEdit>("cameraUrl"); }
    LineEdit* buffering() const { return part<LineEdit>("cameraBuffering"); }
    CheckBox* access() const { return part<CheckBox>("accessRequired"); }
    CheckBox* tcp() const { return part<CheckBox>("useTcp"); }
    FlatButton* done() const { return part<FlatButton>("doneButton"); }
    FlatButton* cancel() const { return part<FlatButton>("cancelButton"); }
    ui::containers::RollFrame* roll() const { return top()->findChild<ui::containers::RollFrame*>(); }
    // The login form's two fields, login first.
    QList<LineEdit*> loginFields() const
    {
        QWidget* const form = part<QWidget>("cameraLogin");
        return form ? form->findChildren<LineEdit*>() : QList<LineEdit*>();
    }

    // Types at the cursor without clearing, so existing text stays; retype() replaces it.
    static void type(LineEdit* field, QString const& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field, text);
        QApplication::processEvents();
    }

    static void retype(LineEdit* field, QString const& text)
    {
        // The old text goes by a key press, as a user would delete it, so an empty text leaves the
        // field empty.
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        type(field, text);
    }

    static void click(QWidget* widget)
    {
        QPoint const centre = widget->rect().center();
        // QTest sends the click straight to the widget, so the pointer is moved there separately.
        QCursor::setPos(widget->mapToGlobal(centre));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
        QApplication::processEvents();
    }

    std::unique_ptr<Editor> editor;
    std::unique_ptr<ui::settings::tab_bar::View> frame;
};

} // namespace ip_camera_test
