#pragma once

// Pictures of the webcam list and the name form in their states, in both built-in themes, for a person to look at.
// A program runs at one DPI: the 100 % and 200 % sheets are two entries, each with its QT_FONT_DPI.

#include "tests/ui/settings/virtual_webcams/webcams_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

namespace webcams_test {

class WebcamsPictures : public WebcamsTest
{
protected:
    void drawAll(char const* scale)
    {
        double const factor = form->logicalDpiY() / 72.0;
        form->resize(QSize(300, 120) * factor);
        ItemsList list;
        list.resize(QSize(300, 70) * factor);
        showTopLevel(&list);
        list.setWebcamList({Desc{QStringLiteral("Studio 2"), false}});
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            // The form has no ground of its own: the settings view it sits in paints the theme's.
            QPalette ground = form->palette();
            ground.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundLight());
            form->setPalette(ground);
            form->setAutoFillBackground(true);
            settle();
            auto keep = [&](QWidget& widget, char const* state) {
                settle();
                test_support::keepWidgetPicture(
                    widget, QStringLiteral("webcams_%1_%2_%3")
                                .arg(QLatin1String(state), QLatin1String(theme.name), QLatin1String(scale)));
            };
            keep(list, "list");
            form->setDeviceName(QStringLiteral("Studio 2"));
            keep(*form, "form_named");
            form->setDeviceName(QString());
            keep(*form, "form_new");
            form->setDeviceName(QStringLiteral("Studio 2"));
            erase(field);
            withDialogClosed([&] { form->applyChanges(); },
                             [&](QWidget& dialog) { keep(*dialog.window(), "warning"); });
            keep(*form, "form_error");
        }
    }
};

} // namespace webcams_test
