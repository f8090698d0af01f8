#pragma once

// What each screen density's program checks of the day/night switch: its size and pictures taken from the
// screen's density, the knob's place, and pictures of it at the start, the middle and the end of its slide.

#include "tests/support/pictures.h"
#include "tests/ui/settings/settings_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/settings/view/dark_mode_switcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace dark_mode_switcher_checks {

using settings_fixture::StandardTheme;
using ui::settings::view::DarkModeSwitcher;

inline QString const smallSet = QStringLiteral(":images/settings_dialog/general/small/");
inline QString const menuSet = QStringLiteral(":images/settings_dialog/general/");

struct Expected
{
    QSize smallSize;
    double smallDensity;
    QSizeF smallKnob;
    QSize menuSize;
};

// A copy of the small set without some of its files.
inline QString smallSetWithout(QTemporaryDir const& folder, QStringList const& left)
{
    for (QString const& name : QDir(smallSet).entryList(QDir::Files))
        if (!left.contains(name))
            QFile::copy(smallSet + name, folder.filePath(name));
    return folder.path() + QLatin1Char('/');
}

class DarkModeSwitch : public settings_fixture::SettingsWidgets
{
protected:
    void checkSizesAndPictures(Expected const& expected)
    {
        DarkModeSwitcher small(smallSet);
        EXPECT_EQ(small.size(), expected.smallSize);
        EXPECT_EQ(small.pictureDensity(), expected.smallDensity);
        EXPECT_EQ(small.knobSize(), expected.smallKnob);
        DarkModeSwitcher menu(menuSet);
        EXPECT_EQ(menu.size(), expected.menuSize);
        EXPECT_EQ(menu.pictureDensity(), 1.0) << "the menu's set has no denser copies";

        // The knob's centre runs along the middle line from one end's square to the other's; a knob taller
        // than the track overhangs it equally at top and bottom.
        double const w = small.width();
        double const h = small.height();
        for (auto [position, centre] : {std::pair{0.0, h / 2}, std::pair{0.5, w / 2}, std::pair{1.0, w - h / 2}}) {
            QRectF const knob = small.knobRect(position);
            EXPECT_DOUBLE_EQ(knob.center().x(), centre) << position;
            EXPECT_DOUBLE_EQ(knob.center().y(), h / 2) << position;
        }
    }

    // The switch in a check box, as the General page and the profile menu show it, at the start, the middle and
    // the end of its slide, in both themes.
    void keepPictures(QString const& dpiName)
    {
        for (StandardTheme const theme : {StandardTheme::day, StandardTheme::night}) {
            loadTheme(theme);
            for (QString const& set : {smallSet, menuSet}) {
                ui::controls::CheckBox box(new DarkModeSwitcher(set));
                box.setText(QStringLiteral("Dark Mode"));
                box.setAutoFillBackground(true);
                QPalette palette = box.palette();
                palette.setColor(QPalette::Window, this->theme()->backgroundLight());
                box.setPalette(palette);
                box.adjustSize();
                showTopLevel(&box);
                auto* const knob = test_support::descendantOfType<DarkModeSwitcher>(&box);
                ASSERT_NE(knob, nullptr);
                QString const setName = set == smallSet ? QStringLiteral("small") : QStringLiteral("menu");
                auto keep = [&](QString const& at) {
                    test_support::keepWidgetPicture(
                        box, QStringLiteral("dark_mode_switch_%1_%2_%3_%4").arg(setName, themeName(), at, dpiName));
                };
                keep(QStringLiteral("0"));
                box.setChecked(true);
                stepAt(m_now + 40);
                QApplication::processEvents();
                EXPECT_GT(knob->position(), 0.1);
                EXPECT_LT(knob->position(), 0.9);
                keep(QStringLiteral("half"));
                settle();
                EXPECT_EQ(knob->position(), 1.0);
                keep(QStringLiteral("1"));
            }
        }
    }
};

} // namespace dark_mode_switcher_checks
