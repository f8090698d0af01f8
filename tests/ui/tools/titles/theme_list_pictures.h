#pragma once

// The theme chooser's box and list with saved and built-in themes whose ids sort otherwise than their names, and its
// pictures in both themes.

#include "tests/support/pictures.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/tools/titles/theme_combo_box.h"
#include "ui/tools/titles/theme_list.h"

namespace theme_list_test {

using ui::tools::lower_third::Thumbnail;

inline QImage artwork(QColor const& color)
{
    QImage image(400, 100, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

class ThemeListFixture : public test_support::ThemedWidgets
{
protected:
    QMap<QString, Thumbnail> const mixed{
        {QStringLiteral("b-system"), {artwork(Qt::red), false, QString()}},
        {QStringLiteral("a-system"), {artwork(Qt::green), false, QString()}},
        {QStringLiteral("d-saved"), {artwork(Qt::blue), true, QStringLiteral("Alpha")}},
        {QStringLiteral("c-saved"), {artwork(Qt::yellow), true, QStringLiteral("Zulu")}},
    };
};

class ThemeListPictures : public ThemeListFixture
{
protected:
    // The list keeps its dark look in either theme of the application.
    void drawAll(char const* scale)
    {
        for (char const* const theme : {"standard-night", "standard-day"}) {
            application->themeManager()->load(QStringLiteral(":/themes/%1.json").arg(QLatin1String(theme)));
            settle();
            ui::tools::lower_third::DropDownList list(QStringLiteral("a-system"), mixed);
            list.setFixedWidth(list.sizeHint().width());
            // On the popup's ground, as the chooser shows it.
            QPalette palette = list.palette();
            palette.setColor(QPalette::Window, application->themeManager()->vezmoraDarkTheme()->header().normal(0));
            list.setPalette(palette);
            list.setAutoFillBackground(true);
            showTopLevel(&list);
            settle();
            ui::tools::lower_third::ThemeComboBox box;
            box.setTheme(QStringLiteral("a-system"), artwork(Qt::green));
            showTopLevel(&box);
            settle();
            test_support::keepPicture(
                test_support::widgetPicture(box),
                QStringLiteral("theme_box_%1_%2").arg(QLatin1String(theme), QLatin1String(scale)));
            test_support::keepPicture(
                test_support::widgetPicture(list),
                QStringLiteral("theme_list_%1_%2").arg(QLatin1String(theme), QLatin1String(scale)));
        }
    }
};

} // namespace theme_list_test
