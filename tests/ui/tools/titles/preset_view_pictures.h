#pragma once

// Pictures of the title editor on a real engine root in both themes: collapsed, expanded, its "more" menu, its theme
// chooser's list and its colour menu, each taken while it is open.

#include "tests/support/pictures.h"
#include "tests/ui/tools/titles/preset_view_fixture.h"
#include "ui/application.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/tools/titles/theme_list.h"

namespace preset_view_pictures {

using namespace preset_view_fixture;

class PresetViewPictures : public PresetViewTest
{
protected:
    static ui::tools::lower_third::DropDownList* shownList()
    {
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const list = qobject_cast<ui::tools::lower_third::DropDownList*>(widget))
                if (list->isVisible())
                    return list;
        return nullptr;
    }

    // Clicks the control and keeps a picture of the window it opens, found by the condition, then closes it.
    void keepOpened(QWidget* control, std::function<QWidget*()> const& opened, QString const& name)
    {
        Answer const answer([&] { return opened() != nullptr; },
                            [&] {
                                QTest::qWait(250);
                                QWidget* const window = opened()->window();
                                test_support::keepPicture(test_support::widgetPicture(*window), name);
                                window->close();
                            });
        ASSERT_TRUE(clickOn(control));
        EXPECT_TRUE(video_panel_fixture::waitUntil([&] { return answer.ran(); }, 10000)) << name.toStdString();
        settle(50);
    }

    void drawAll(char const* scale)
    {
        // A saved theme of a colour of its own beside the built-in ones, so that the list shows both sections (a
        // saved copy that looks like a built-in one is listed once).
        Objects::TitleLine line = title().title;
        line.backgroundColor = QColor(200, 40, 40);
        ASSERT_TRUE(objects().setTitleLine(objectId, titleId, false, line));
        ASSERT_TRUE(objects().saveTitle(objectId, titleId, QStringLiteral("Evening")));
        line = title().title;
        line.text = QStringLiteral("Harbour news");
        ASSERT_TRUE(objects().setTitleLine(objectId, titleId, false, line));
        ASSERT_TRUE(objects().renameTitle(objectId, titleId, QStringLiteral("Morning show")));
        settle();
        for (char const* const theme : {"night", "day"}) {
            application->themeManager()->load(QStringLiteral(":/themes/standard-%1.json").arg(QLatin1String(theme)));
            settle(50);
            auto const named = [&](char const* state) {
                return QStringLiteral("title_editor_%1_%2_%3")
                    .arg(QLatin1String(state), QLatin1String(theme), QLatin1String(scale));
            };
            editor.reset();
            open(false);
            test_support::keepPicture(test_support::widgetPicture(*editor), named("collapsed"));
            editor.reset();
            open(true);
            test_support::keepPicture(test_support::widgetPicture(*editor), named("expanded"));
            keepOpened(
                part<QWidget>("titleEditorMore"), [] { return static_cast<QWidget*>(openMenu()); }, named("menu"));
            keepOpened(
                part<QWidget>("titleEditorTheme"), [] { return static_cast<QWidget*>(shownList()); }, named("themes"));
            keepOpened(
                part<QWidget>("titleEditorTitleColor"), [] { return static_cast<QWidget*>(openMenu()); },
                named("colors"));
            // The hide-after error in its colour, after 61 typed.
            auto* const field = part<ui::controls::NumberEdit>("titleEditorHideAfter");
            ASSERT_TRUE(clickOn(field->lineEdit()));
            ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return field->lineEdit()->hasFocus(); }, 3000));
            ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+a")}));
            ASSERT_TRUE(test_support::runXdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("61")}));
            ASSERT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
            part<QWidget>("titleEditorTitleText")->setFocus();
            ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return field->value() == 60; }, 3000));
            fitToContent();
            test_support::keepPicture(test_support::widgetPicture(*editor), named("expanded_error"));
            ASSERT_TRUE(objects().setTitleHideAfter(objectId, titleId, 0));
            settle(50);
        }
    }
};

} // namespace preset_view_pictures
