#pragma once

// The keyboard for the file dialog that opens next, given as a person gives it: through the X server.

#include "tests/ui/when_ready.h"
#include "tests/ui/x_keys.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace test_support {

inline QFileDialog* openFileDialog()
{
    for (QWidget* const widget : QApplication::topLevelWidgets())
        if (auto* const dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Gives the file dialog that opens next the keyboard as a person does (a click in its name field: there is no
// window manager), notes the folder it opened in and its name filters, and types the path and Return, or Escape for
// an empty path.
struct FileDialogAnswer
{
    QString openedIn;
    QStringList nameFilters;
    bool answered = false;
};
inline std::unique_ptr<WhenReady> answerFileDialog(QString const& path, FileDialogAnswer& answer)
{
    return std::make_unique<WhenReady>(
        [] { return openFileDialog() != nullptr; },
        [path, &answer] {
            QFileDialog* const dialog = openFileDialog();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            answer.openedIn = dialog->directory().absolutePath();
            answer.nameFilters = dialog->nameFilters();
            auto* const field = dialog->findChild<QLineEdit*>("fileNameEdit");
            QWidget* const target = field ? static_cast<QWidget*>(field) : dialog;
            QPoint const at = target->mapToGlobal(target->rect().center());
            test_support::runXdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }, 3000));
            if (path.isEmpty()) {
                test_support::pressKeys({"Escape"});
            } else {
                test_support::runXdotool({"key", "ctrl+a"});
                test_support::runXdotool({"type", "--delay", "5", path});
                test_support::pressKeys({"Return"});
            }
            answer.answered = true;
        });
}

} // namespace test_support
