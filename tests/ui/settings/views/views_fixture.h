#pragma once

// The Account and Network views as the settings page hosts them (each in a page frame with its header), on a real
// engine root whose web client talks to the web API stand-in on 127.0.0.1.

#include "libcore/settings/network.h"
#include "libcore/settings/settings.h"
#include "tests/ui/settings/account/account_pages_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/account_view.h"
#include "ui/settings/view/network_view.h"

#include <QClipboard>

namespace settings_views_test {

using account_pages_test::AccountStatus;
using account_pages_test::FlatButton;
using account_pages_test::LineEdit;
using account_pages_test::PlainText;
using ui::controls::CheckBox;

class SettingsViews : public account_pages_test::AccountPages
{
protected:
    // The settings store lives as long as the program: each test starts from no proxy.
    void SetUp() override
    {
        AccountPages::SetUp();
        network().setProxyEnabled(false);
        network().setAddress(QString());
        network().setPort(0);
        network().setUsername(QString());
        network().setPassword(QString());
    }

    void TearDown() override
    {
        frame.reset();
        AccountPages::TearDown();
    }

    ui::settings::view::Account& accountView()
    {
        auto* const view = new ui::settings::view::Account(makeFrame()->header(), service);
        frame->setWidget(view);
        showFrame();
        return *view;
    }

    ui::settings::view::Network& networkView()
    {
        auto* const view = new ui::settings::view::Network(makeFrame()->header(), &root->facades.settings());
        frame->setWidget(view);
        showFrame();
        return *view;
    }

    core::settings::Network& network() { return *root->root->settings()->network(); }

    template <typename T> T* field(char const* name) { return frame->findChild<T*>(QString::fromLatin1(name)); }
    CheckBox* useProxy() { return field<CheckBox>("useProxy"); }
    LineEdit* address() { return field<LineEdit>("proxyAddress"); }
    LineEdit* port() { return field<LineEdit>("proxyPort"); }
    LineEdit* proxyUser() { return field<LineEdit>("proxyUsername"); }
    LineEdit* proxyPassword() { return field<LineEdit>("proxyPassword"); }

    // Empties the field as a user does (all selected, then Backspace) and types the text.
    static void retype(LineEdit* field, QString const& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        type(field, text);
    }

    // Replaces the field's text through the clipboard, as a user pastes.
    static void paste(LineEdit* field, QString const& text)
    {
        QApplication::clipboard()->setText(text);
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }

    std::unique_ptr<ui::settings::tab_bar::View> frame;

private:
    ui::settings::tab_bar::View* makeFrame()
    {
        frame = std::make_unique<ui::settings::tab_bar::View>(false);
        frame->resize(420, 560);
        return frame.get();
    }

    void showFrame()
    {
        frame->show();
        QApplication::processEvents();
    }
};

} // namespace settings_views_test
