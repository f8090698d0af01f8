#pragma once

// A sheet of pictures for a person to look at, drawn once in each built-in theme: the fixture it stands on brings
// the theme loading; the pictures are named by what they show, the theme and the scale of the program's entry.

#include "tests/support/pictures.h"
#include "tests/ui/common/dialog_fixture.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace dialog_kit {

template <typename Fixture> class BothThemesSheet : public Fixture
{
protected:
    void keep(QWidget& widget, QString const& name)
    {
        test_support::keepPicture(dialog_test::picture(widget), QStringLiteral("%1_%2_%3").arg(name, themeName, scale));
    }

    // The start-up's store of built-in icons, which the resource icons are drawn from, stays for the whole sheet.
    void inBothThemes(char const* scaleName, std::function<void()> const& draw)
    {
        scale = QString::fromLatin1(scaleName);
        ui::common::initSvgIconRendererChacher();
        for (auto const& theme : test_support::standardThemes()) {
            this->loadTheme(theme);
            themeName = QString::fromLatin1(theme.name);
            draw();
        }
        ui::common::deinitSvgIconRendererChacher();
    }

    QString themeName;
    QString scale;
};

} // namespace dialog_kit
