/*
 * Stores a picture of each stage of both balloon lists through one routine, which takes the scale
 * to put in the picture names. The routine builds the mix once, then for each theme loads it,
 * pictures the microphone list and after that the selection list. The six-row picture comes after
 * the loop because it adds three more sources to the same mix, which would otherwise show up in
 * the three-row pictures.
 */
#pragma once

// Pictures of the microphone balloon lists in both built-in themes, for a person to look at: three rows, one under
// the pointer and one muted, six rows scrolled, and the selection list with a row under the pointer.

#include "tests/ui/controls/ballooned/microphones_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

#include <QScreen>

namespace balloon_microphones_test {

class BalloonMicrophonesPictures : public BalloonMicrophonesTest
{
protected:
    void keepAll(QString const& scale)
    {
        QStringList const ids = mixOfThree();
        ASSERT_TRUE(audio().setMicrophoneMuted(ids[1], true));
        // Sizes grow with the screen's logical DPI measured against 72, so 144 DPI gives 2 and the
        // 240 by 160 list becomes 480 by 320.
        double const ratio = QApplication::primaryScreen()->logicalDotsPerInchY() / 72.0;
        for (auto const& theme : test_support::standardThemes()) {
            ui::app()->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle(50);
            auto keep = [&](QWidget& widget, char const* what) {
                QTest::qWait(80);
                test_support::keepWidgetPicture(
                    widget,
                    QStringLiteral("balloon_%1_%2_%3").arg(QLatin1String(what), QLatin1String(theme.name), scale));
            };
            showList();
            list->resize(QSize(240, 160) * ratio);
            test_support::moveCursorAway();
            keep(*list, "microphones");
            test_support::moveCursorTo(rowOf(ids[2])->nameLabel());
            keep(*list, "microphones_hover");
            test_support::moveCursorAway();
            // The selection list opens at the same screen position, so the microphone list goes
            // away first.
            list.reset();

            SelectionList selection({core::facade::Audio::systemSoundId(), QStringLiteral("USB Microphone"),
                                     QStringLiteral("A headset with a very long name that does not fit")});
            selection.setGeometry(QRect(QPoint(200, 150), QSize(200, 110) * ratio));
            selection.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&selection));
            test_support::moveCursorTo(selection.rows()[1]);
            keep(selection, "selection");
            test_support::moveCursorAway();
        }
        for (char const* name : {"Balloon Charlie", "Balloon Delta", "Balloon Echo"})
            ASSERT_TRUE(audio().addMicrophone(plugMicrophone(name)));
        // The theme loaded last in the loop still applies here, so this picture's name carries
        // only the scale.
        showList();
        list->resize(QSize(240, 200) * ratio);
        ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 6; }));
        QTest::qWait(80);
        test_support::keepWidgetPicture(*list, QStringLiteral("balloon_microphones_six_%1").arg(scale));
    }
};

} // namespace balloon_microphones_test
