#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/progress_label.h"
#include "ui/fonts.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::PlainText;
using ui::controls::ProgressLabel;

// The elapsed text is the layout's first item, the total text its second.
PlainText* progressLabelText(ProgressLabel& label, int index)
{
    return qobject_cast<PlainText*>(label.layout()->itemAt(index)->widget());
}

QString elapsedOf(ProgressLabel& label)
{
    return progressLabelText(label, 0)->text();
}

QString totalOf(ProgressLabel& label)
{
    return progressLabelText(label, 1)->text();
}

// A widget's font is resolved against its parent's, so the face and size are compared rather than the object.
void expectProgressLabelFont(PlainText const& text, QFont const& font)
{
    EXPECT_EQ(text.font().family(), font.family());
    EXPECT_EQ(text.font().styleName(), font.styleName());
    EXPECT_EQ(text.font().pixelSize(), font.pixelSize());
}

TEST(ProgressLabel, StartsAtNothingOfNothingInItsTwoColours)
{
    ProgressLabel label;
    EXPECT_EQ(elapsedOf(label), QStringLiteral("0:00:00"));
    EXPECT_EQ(totalOf(label), QStringLiteral(" / 0:00:00"));
    EXPECT_EQ(progressLabelText(label, 0)->textColor(), QColor(QStringLiteral("#667A83")));
    EXPECT_EQ(progressLabelText(label, 1)->textColor(), QColor(QStringLiteral("#94A2A8")));
    EXPECT_EQ(progressLabelText(label, 0)->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    expectProgressLabelFont(*progressLabelText(label, 0), ui::fonts::regular(8));
    expectProgressLabelFont(*progressLabelText(label, 1), ui::fonts::regular(8));
    EXPECT_EQ(label.duration(), 0u);
    EXPECT_EQ(label.progress(), 0.0);
}

struct ProgressLabelCase
{
    char const* name;
    unsigned int duration;
    double progress;
    char const* elapsed;
    char const* total;
};

// Hours are not padded, and count on past a day: a long recording shows its real length.
TEST(ProgressLabel, ShowsTheElapsedAndTheTotalTime)
{
    ProgressLabelCase const cases[] = {
        {"a movie part played", 200000, 0.325, "0:01:05", " / 0:03:20"},
        {"the start", 300000, 0.0, "0:00:00", " / 0:05:00"},
        {"milliseconds are truncated", 200000, 0.9999, "0:03:19", " / 0:03:20"},
        {"under a second", 999, 1.0, "0:00:00", " / 0:00:00"},
        {"hours unpadded", 37230000, 0.5, "5:10:15", " / 10:20:30"},
        {"just under a day", 86399999, 1.0, "23:59:59", " / 23:59:59"},
        {"a whole day", 86400000, 1.0, "24:00:00", " / 24:00:00"},
        {"more than a day", 90000000, 0.5, "12:30:00", " / 25:00:00"},
        {"the longest length", 4294967295u, 1.0, "1193:02:47", " / 1193:02:47"},
        {"a share below nothing", 60000, -0.5, "0:00:00", " / 0:01:00"},
        {"not a number", 60000, std::nan(""), "0:00:00", " / 0:01:00"},
        // A share far beyond the whole, such as a position divided by a zero length, stops at the largest whole
        // number of milliseconds a double holds exactly instead of turning negative in the conversion.
        {"far beyond the whole", 60000, 1e30, "2501999792:59:00", " / 0:01:00"},
        {"an endless share", 60000, std::numeric_limits<double>::infinity(), "2501999792:59:00", " / 0:01:00"},
    };
    for (ProgressLabelCase const& c : cases) {
        ProgressLabel label;
        label.setDuration(c.duration);
        label.setProgress(c.progress);
        EXPECT_EQ(elapsedOf(label), QString::fromLatin1(c.elapsed)) << c.name;
        EXPECT_EQ(totalOf(label), QString::fromLatin1(c.total)) << c.name;
        EXPECT_EQ(label.duration(), c.duration) << c.name;
        if (!std::isnan(c.progress)) {
            EXPECT_EQ(label.progress(), c.progress) << c.name;
        }
    }

    ProgressLabel label;
    label.setDuration(90000000);
    label.setProgress(0.5);
    label.resize(label.sizeHint());
    test_support::keepWidgetPicture(label, QStringLiteral("progress_label_beyond_a_day"));
}

// A new length refreshes both texts, the elapsed one at the share already played.
TEST(ProgressLabel, ANewDurationRefreshesTheElapsedTimeToo)
{
    ProgressLabel label;
    label.setProgress(0.5);
    EXPECT_EQ(elapsedOf(label), QStringLiteral("0:00:00"));
    label.setDuration(120000);
    EXPECT_EQ(elapsedOf(label), QStringLiteral("0:01:00"));
    EXPECT_EQ(totalOf(label), QStringLiteral(" / 0:02:00"));
}

// An unchanged value leaves the texts alone; the texts are marked to see whether they were set again.
TEST(ProgressLabel, UnchangedValuesDoNotTouchTheTexts)
{
    ProgressLabel label;
    label.setDuration(200000);
    label.setProgress(0.325);
    progressLabelText(label, 0)->setText(QStringLiteral("mark"));
    progressLabelText(label, 1)->setText(QStringLiteral("mark"));

    label.setProgress(0.325);
    label.setDuration(200000);
    EXPECT_EQ(elapsedOf(label), QStringLiteral("mark"));
    EXPECT_EQ(totalOf(label), QStringLiteral("mark"));

    label.setProgress(0.5);
    EXPECT_EQ(elapsedOf(label), QStringLiteral("0:01:40"));
    EXPECT_EQ(totalOf(label), QStringLiteral("mark")) << "the progress touches only the elapsed text";
}

TEST(ProgressLabel, AFontReachesBothTexts)
{
    ProgressLabel label;
    QFont const font = ui::fonts::medium(14);
    label.setFont(font);
    expectProgressLabelFont(*progressLabelText(label, 0), font);
    expectProgressLabelFont(*progressLabelText(label, 1), font);
}

// The label draws on whatever its parent shows: on the theme's middle and light grounds, those of the panels and
// dialogs it sits in, both times read as text, measured from the drawn pixels, and the elapsed time is never the
// weaker. Neither fixed grey reads there once drawn in the small light face, so the theme's text colours stand in:
// on the day theme only its strongest one reads at that size. A theme switch recolours a label already made.
class ProgressLabelThemes : public test_support::ThemedWidgets
{
};

TEST_F(ProgressLabelThemes, BothTimesReadOnEveryGroundOfEitherTheme)
{
    using ui::common::theme::StandardTheme;
    struct
    {
        StandardTheme theme;
        char const* name;
        char const* elapsed;
        char const* total;
    } const themes[] = {{StandardTheme::night, "night", "#FFFFFF", "#D5D5D6"},
                        {StandardTheme::day, "day", "#1F2425", "#1F2425"}};
    QWidget ground;
    ground.setAutoFillBackground(true);
    auto* const layout = new QHBoxLayout(&ground);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* const label = new ProgressLabel(&ground);
    layout->addWidget(label);
    label->setDuration(200000);
    label->setProgress(0.325);
    ground.resize(ground.sizeHint() + QSize(10, 0));
    for (auto const& theme : themes) {
        SCOPED_TRACE(theme.name);
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        auto const current = application->themeManager()->currentTheme();
        EXPECT_EQ(progressLabelText(*label, 0)->textColor().name(), QColor(theme.elapsed).name());
        EXPECT_EQ(progressLabelText(*label, 1)->textColor().name(), QColor(theme.total).name());
        struct
        {
            QColor color;
            char const* name;
        } const grounds[] = {{current->backgroundMiddle(), "middle"}, {current->backgroundLight(), "light"}};
        for (auto const& fill : grounds) {
            SCOPED_TRACE(fill.name);
            QPalette palette = ground.palette();
            palette.setColor(QPalette::Window, fill.color);
            ground.setPalette(palette);
            QImage const picture = test_support::widgetPicture(ground);
            test_support::keepPicture(picture, QStringLiteral("progress_label_%1_%2").arg(theme.name, fill.name));
            for (int index : {0, 1}) {
                PlainText* const text = progressLabelText(*label, index);
                QRect const area(text->mapTo(&ground, QPoint(0, 0)), text->size());
                test_support::InkOnGround const ink = test_support::inkOnGround(picture, area, fill.color);
                EXPECT_GT(ink.inkPixels, 0) << "text " << index << " drawn";
                EXPECT_GE(ink.ratio, 4.5) << "text " << index << ": " << ink.describe();
            }
        }
        EXPECT_GE(test_support::contrastRatio(progressLabelText(*label, 0)->textColor(), current->backgroundMiddle()),
                  test_support::contrastRatio(progressLabelText(*label, 1)->textColor(), current->backgroundMiddle()))
            << "the elapsed time is never the weaker";
    }
    application->themeManager()->load(ui::common::theme::standardThemePath(StandardTheme::night));
}

} // namespace
