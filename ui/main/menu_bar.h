#pragma once

#include <QObject>

class QMenuBar;

namespace core::facade {
class Facades;
}

namespace ui::common {
class ModalDialogNotifier;
}

namespace ui::main {

// The application's menu bar: the "Vezmora" menu with Settings, Account and About (placed by their menu roles
// where the desktop has a global menu) and the "Help" menu with two web links, "Help Center" and "Video Tutorials",
// which open the same pages as the main menu's entries of those names. Settings, Account and About are
// disabled while a modal dialog runs, since each opens a page or dialog of its own.
class MenuBar : public QObject
{
    Q_OBJECT

public:
    // The about entry opens its dialog over these facades (none: it checks no version). The three entries follow
    // the modal runs counted on modalDialogs, its window's (none: they are left to onModalDialogShown and
    // onModalDialogHidden); it must outlive the menu bar.
    MenuBar(core::facade::Facades* core, common::ModalDialogNotifier* modalDialogs);
    ~MenuBar() override;

    void retranslateUI();
    // Counted: the three entries are enabled again once every shown dialog was hidden.
    void onModalDialogShown();
    void onModalDialogHidden();
    void showAboutDialog();

    // The bar itself, for the window to place as its top row; owned by the menu bar.
    QMenuBar* nativeBar() const;

signals:
    void needToShowSettings();
    void needToShowAccount();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
