#pragma once

// The webcam list and the name form on a real application object for the theme and on a real engine root, whose
// outputs facade stores the name; the form is typed into key by key as a user types.

#include "core/core/core.h"
#include "core/facade/outputs.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "tests/support/pictures.h"
#include "tests/support/typing.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/dialog_widget.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/main/main_window.h"
#include "ui/settings/virtual_webcams/item_form.h"
#include "ui/settings/virtual_webcams/items_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <memory>

namespace webcams_test {

using ui::controls::LineEdit;
using ui::settings::virtual_webcams::ItemForm;
using ui::settings::virtual_webcams::ItemsList;
using Desc = ui::settings::view::general::viewmodel::VirtualWebcamDesc;

class WebcamsTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        root = std::make_unique<test_support::FacadedRoot>();
        // The warning is shown over the main window.
        mainWindowHost = ui::main::MainWindow::createDialogHost();
        mainWindowHost->windowWidget()->resize(640, 480);
        mainWindowHost->show();
        form = std::make_unique<ItemForm>(root->facades.outputs());
        form->resize(300, 120);
        showTopLevel(form.get());
        field = form->findChild<LineEdit*>(QStringLiteral("cameraName"));
        ASSERT_NE(field, nullptr);
    }

    void TearDown() override
    {
        form.reset();
        mainWindowHost.reset();
        root.reset();
        ThemedWidgets::TearDown();
    }

    core::settings::General* general() const { return root->root->settings()->general(); }

    static void typeInto(LineEdit* field, QString const& text) { test_support::typeCharacters(field, text); }

    static void erase(LineEdit* field)
    {
        field->setFocus();
        field->moveCursorToEnd();
        while (!field->text().isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
    }

    // Runs the call; a dialog it shows is looked at (its labels' texts kept) and closed, as a user closes it.
    QStringList withDialogClosed(std::function<void()> const& call, std::function<void(QWidget&)> const& look = {})
    {
        QStringList texts;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* const dialog = qobject_cast<ui::common::DialogWidget*>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        texts << label->text();
                if (look)
                    look(*dialog);
                watch.stop();
                dialog->reject();
                return;
            }
        });
        watch.start();
        call();
        return texts;
    }

    std::unique_ptr<test_support::FacadedRoot> root;
    std::unique_ptr<ui::main::MainWindow> mainWindowHost;
    std::unique_ptr<ItemForm> form;
    LineEdit* field = nullptr;
};

} // namespace webcams_test
