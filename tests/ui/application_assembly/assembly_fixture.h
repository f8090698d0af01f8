#pragma once

// The whole program built by the application object on the test's own display, its modal dialogs answered as the
// user would answer them, so that a slot that shows one returns.

#include "ui/application.h"
#include "ui/common/dialog_widget.h"
#include "ui/controls/floating_widget.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace assembly_test {

// One modal dialog as it was seen, before it was answered.
struct SeenDialog
{
    QString kind; // "message box", "warning", "standard" or the class name of another dialog
    QString text; // the message
    bool windowExisted = false;
};

// Watches for modal dialogs every 20 ms (a timer of the UI thread, so it runs inside their own event loops),
// notes each one once, lets the test look at it, then closes it: message boxes are accepted, dialogs rejected.
class DialogAnswerer
{
public:
    DialogAnswerer()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
        timer.start();
    }

    std::vector<SeenDialog> seen;
    // Runs while the dialog is still open; a test may make the program do something meanwhile.
    std::function<void(QWidget*)> whileOpen;
    // When false, dialogs are noted but left open.
    bool answer = true;
    // Dialogs are accepted instead of rejected.
    bool acceptDialogs = false;

    std::vector<SeenDialog> ofKind(QString const& kind) const
    {
        std::vector<SeenDialog> found;
        for (SeenDialog const& dialog : seen)
            if (dialog.kind == kind)
                found.push_back(dialog);
        return found;
    }

private:
    void look()
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (!widget->isVisible() && !runsInHiddenWindow(widget))
                continue;
            auto* const box = qobject_cast<QMessageBox*>(widget);
            auto* const dialog = qobject_cast<ui::common::DialogWidget*>(widget);
            if (!box && !dialog)
                continue;
            bool known = false;
            for (QPointer<QWidget> const& earlier : noted)
                known = known || earlier == widget;
            if (!known) {
                noted.push_back(widget);
                SeenDialog entry;
                if (box) {
                    entry.kind = QStringLiteral("message box");
                    entry.text = box->text();
                } else if (auto* const warning = qobject_cast<ui::dialogs::WarningDialog*>(widget)) {
                    entry.kind = QStringLiteral("warning");
                    entry.text = warning->text();
                } else if (auto* const standard = qobject_cast<ui::dialogs::StandardDialog*>(widget)) {
                    entry.kind = QStringLiteral("standard");
                    entry.text = standard->message();
                } else {
                    entry.kind = QString::fromLatin1(widget->metaObject()->className());
                }
                entry.windowExisted = ui::app() && ui::app()->window();
                seen.push_back(entry);
                if (whileOpen)
                    whileOpen(widget);
            }
            if (!answer)
                continue;
            // Once per turn: closing changes the widget list.
            if (box)
                box->accept();
            else if (acceptDialogs)
                dialog->accept();
            else
                dialog->reject();
            return;
        }
    }

    // A dialog run over the main window while that is hidden: the window's presenter holds it in a floating window
    // of its own, not yet shown, while its loop runs all the same (the program may offer a sign-in from a hidden
    // window); the user would meet it once the main window shows.
    static bool runsInHiddenWindow(QWidget* widget)
    {
        ui::main::MainWindow* const window = ui::app() ? ui::app()->window() : nullptr;
        return window && !window->isVisible() && qobject_cast<ui::common::DialogWidget*>(widget) &&
               widget->window() != widget && qobject_cast<ui::controls::FloatingWidget*>(widget->window());
    }

    QTimer timer;
    std::vector<QPointer<QWidget>> noted;
};

// The whole program, its start-up's dialogs answered; the window shown as the entry shows it.
class AssemblyTest : public ::testing::Test
{
protected:
    void build(bool show = true)
    {
        application = std::make_unique<ui::Application>(ui::Application::WholeProgram{});
        if (show)
            application->setMode(ui::Application::ShowMainWindow);
        qApp->installEventFilter(application.get());
        QApplication::processEvents();
    }

    void TearDown() override
    {
        application.reset();
        QApplication::processEvents();
    }

    DialogAnswerer answerer;
    std::unique_ptr<ui::Application> application;
};

} // namespace assembly_test
