#pragma once

// Pictures of the text panel in both themes at the entry's scale (QT_FONT_DPI): a still text with its words, font
// and colours, and a text running top to bottom with its scrolling section open.

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/draw/text_widget_fixture.h"

namespace text_widget_fixture {

class TextPictures : public TextWidgetTest
{
protected:
    void keep(QString const& name)
    {
        test_support::moveCursorTo(panel.get(), QPoint(panel->width() - 2, panel->height() - 2));
        settle(300);
        test_support::keepWidgetPicture(*panel, name);
    }

    void keepAll(QString const& scale)
    {
        QFont font(QStringLiteral("DejaVu Sans"), 24);
        font.setUnderline(true);
        text->setFont(font);
        text->setAlignment(core::video::text::Alignment::Center);
        text->setTextColor(QColor(250, 200, 40));
        QColor background(20, 40, 160);
        background.setAlphaF(0.6);
        text->setBackgroundColor(background);
        text->setText(QStringLiteral("Live from the studio"));
        settle();
        open();
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            text->setScrollingType(core::video::text::ScrollingType::None);
            settle(100);
            QString const tag = theme + QLatin1Char('_') + scale;
            keep(QStringLiteral("text_panel_") + tag);

            text->setScrollingType(core::video::text::ScrollingType::VerticalTopToBottom);
            text->setScrollingSpeed(0.45f);
            settle(100);
            ASSERT_NE(scrollingControls(), nullptr);
            // The section rolls out.
            settle(int(scrolling()->expansionDuration().count()) + 200);
            keep(QStringLiteral("text_panel_scrolling_") + tag);
        }
    }
};

} // namespace text_widget_fixture
