#pragma once

// Pictures of the first-run hint beside the "Quickstart Template" button in the window, in both themes, at the scale
// of the entry (QT_FONT_DPI).

#include "tests/support/pictures.h"
#include "tests/ui/coach_popups/hint_fixture.h"
#include "tests/ui/legibility.h"

namespace hint_pictures {

class HintPictures : public hint_fixture::HintWindowTest
{
protected:
    void keepAll(QString const& scale)
    {
        ASSERT_NO_FATAL_FAILURE(start());
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            manager->startTutorialForMainWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return hintShown(); }, 3000));
            settleWindow();
            QTest::qWait(100);
            QWidget* const top = templateButton()->window();
            QRect const button(templateButton()->mapTo(top, QPoint()), templateButton()->size());
            QRect const area = button.united(hint()->popupWidget()->geometry()).adjusted(-10, -10, 10, 10);
            test_support::keepPicture(top->grab(area.intersected(top->rect())).toImage(),
                                      QStringLiteral("hint_quickstart_") + theme + QLatin1Char('_') + scale);
        }
    }
};

} // namespace hint_pictures
