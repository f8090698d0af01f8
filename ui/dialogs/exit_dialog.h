#pragma once

#include "ui/common/dialog_widget.h"

namespace ui {
class Application;
namespace settings {
class Settings;
}
} // namespace ui

namespace ui::dialogs {

// Asks before quitting when the user closes a dialog that may not be dismissed otherwise. "Exit" stores the
// "don't show again" choice in the interface's settings and then quits the application; "Cancel" only closes the
// question.
class ExitDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // Neither is owned. Without settings "Exit" stores no choice; without the application it quits nothing.
    ExitDialog(settings::Settings* settings, Application* application);
    ~ExitDialog() override;

protected:
    // Return and Enter alone choose nothing: quitting takes the "Exit" button itself (focused, or clicked).
    void keyPressEvent(QKeyEvent* event) override;
    // The focus starts on "Cancel": Return and Space press the focused button, and quitting must not be the one
    // a stray key chooses.
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::dialogs
