#pragma once

// The application object and icon store the tab controls draw their theme icons through, and animations on a
// clock the test moves.

#include "tests/support/pictures.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <memory>

namespace test_support {

class TabsTest : public ThemedWidgets
{
protected:
    // The colour a horizontal tab bar draws its underline in, under the selected tab: the theme's accent.
    static QRgb underlineColor() { return ui::common::currentTheme()->accent().normal(0).rgb(); }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents();
        ThemedWidgets::TearDown();
    }

    // Moves the clock on and lets queued work run.
    void advance(int ms)
    {
        QCoreApplication::sendPostedEvents();
        stepAt(m_now + ms);
        QCoreApplication::sendPostedEvents();
    }

    // The rows and columns that hold any visible pixel; an empty rectangle for a blank picture.
    static QRect inkBounds(QImage const& image)
    {
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }
};

} // namespace test_support
