/*
 * Supplies the controls' colours, colour tables and fonts as values written into the code. A call
 * builds its result and returns it by value, so a caller may alter its copy without affecting
 * others. Tables are filled per state number, 0 and in some cases 1, with either a single colour
 * or a row of four. The state kept between calls is limited to function-local statics, which fix
 * most fonts at their first use. Functions that spell the same hex value are not linked, so
 * changing a shade everywhere means finding each place that spells it.
 */
#include "ui/controls/palette.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"

#include <QColor>
#include <QFont>

namespace ui::controls {

namespace {

// The colour arrives by value, so only the copy changes. Alpha runs from 0, fully transparent, to
// 255, opaque; red, green and blue are kept even at 0, which lets two table entries differ in
// opacity alone.
QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

QColor listSelectedItemBackground()
{
    QColor color(Qt::black);
    // The fraction 0.06 comes to about 15 of 255, so the black only darkens what lies beneath: a
    // white channel of 255 ends near 240.
    color.setAlphaF(0.06);
    return color;
}

// Starts from QFont's default, which is the application's font, and overrides only what the
// arguments name. A null family and a negative weight mean "keep the default"; the point size has
// no such value and must be above zero.
QFont font(char const* family, int pointSize, int weight)
{
    QFont font;
    // Without this check a null pointer would become an empty family name and replace the
    // application's own.
    if (family)
        font.setFamily(QString::fromLatin1(family));
    font.setPointSize(pointSize);
    // Zero counts as a weight to apply; the -1 that most callers pass skips this.
    if (weight >= 0)
        font.setWeight(weight);
    return font;
}

} // namespace

QColor mainWindowHeaderColor()
{
    return QColor(QStringLiteral("#5CC5EB"));
}

// The fourth argument is alpha: 50 of 255 leaves the black about 20 percent opaque.
QColor mainWindowTitleShadowColor()
{
    return QColor(0, 0, 0, 50);
}

QColor windowBackgroundColor()
{
    return QColor(Qt::white);
}

QColor plainTextColor()
{
    return QColor(QStringLiteral("#989898"));
}

QColor activePlainTextColor()
{
    return QColor(QStringLiteral("#595959"));
}

QColor plainTextDisabledColor()
{
    return QColor(QStringLiteral("#CCCCCC"));
}

QColor toolsTabBarSelectionColor()
{
    return QColor(QStringLiteral("#5CDA38"));
}

QColor effectsTabHeaderTextColor()
{
    return QColor(QStringLiteral("#999999"));
}

QColor menuBackgroundColor()
{
    return QColor(Qt::white);
}

QColor menuTextColor()
{
    return QColor(QStringLiteral("#707271"));
}

QColor menuDisabledTextColor()
{
    return QColor(QStringLiteral("#E2E2E2"));
}

QColor menuSeparatorColor()
{
    return QColor(QStringLiteral("#DEEAF0"));
}

// Black at alpha 15 of 255, about 6 percent, tints the ground instead of covering it. That is
// practically the strength of listSelectedItemBackgroundColor(), though the two are set
// separately.
QColor menuSelectorColor()
{
    return QColor(0, 0, 0, 15);
}

QColor textEditSelectionBackgroundColor()
{
    return QColor(QStringLiteral("#E4E4E4"));
}

// Meant to be read against textEditSelectionBackgroundColor(): this dark grey relies on that light
// ground, so check both when changing either.
QColor textEditSelectionColor()
{
    return QColor(QStringLiteral("#595959"));
}

QColor defaultBorderColor()
{
    return QColor(QStringLiteral("#E4E4E4"));
}

// The same grey as defaultBorderColor(), but written out again, so changing one leaves the other
// as it was.
QColor splitterHandleColor()
{
    return QColor(QStringLiteral("#E4E4E4"));
}

QColor splitterHandleHoverColor()
{
    return QColor(QStringLiteral("#BCBCBC"));
}

QColor volumeIndicatorBackgroundColor()
{
    return QColor(QStringLiteral("#E1E1E1"));
}

QColor volumeIndicatorActiveColor()
{
    return QColor(QStringLiteral("#8EE96A"));
}

// With alpha 0, ordinary painting with this colour changes nothing and what lies behind stays
// visible; separatorFillColor() is the opaque counterpart.
QColor separatorBackgroundColor()
{
    return QColor(0, 0, 0, 0);
}

QColor separatorFillColor()
{
    return QColor(QStringLiteral("#DEEAF0"));
}

QColor listSelectedItemBackgroundColor()
{
    return listSelectedItemBackground();
}

QColor lineEditTextCursorColor()
{
    return QColor(QStringLiteral("#000000"));
}

QColor youtubeVideoDurationTextColor()
{
    return QColor(Qt::white);
}

// Goes entry by entry with mainTabButtonBGColors(): the text is blue exactly where that ground is
// opaque white, in the third colour of state 0 and in state 1, and white elsewhere. Changing one
// table alone can put white text on white. The blue is also that of mainWindowHeaderColor().
ui::common::ColorTable mainTabBarTextColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#FFFFFF")), QColor(QStringLiteral("#FFFFFF")),
                         QColor(QStringLiteral("#5CC5EB")), QColor(QStringLiteral("#FFFFFF")));
    table.setStateColors(1, QColor(QStringLiteral("#5CC5EB")));
    return table;
}

ui::common::ColorTable mainTabButtonBGColors()
{
    ui::common::ColorTable table;
    // The same white at three opacities: 0, then 100 of 255 (about 39 percent), then full, and 0
    // again. Only the alpha differs, so the ground gets denser without changing hue.
    table.setStateColors(0, withAlpha(QColor(QStringLiteral("#FFFFFF")), 0),
                         withAlpha(QColor(QStringLiteral("#FFFFFF")), 100), QColor(QStringLiteral("#FFFFFF")),
                         withAlpha(QColor(QStringLiteral("#FFFFFF")), 0));
    table.setStateColors(1, QColor(QStringLiteral("#FFFFFF")));
    return table;
}

// The first and fourth colours are the green of the second at alpha 0, so they paint nothing yet
// keep its hue. The third, a yellow, is the only change of hue. State 1 is not set here.
ui::common::ColorTable videoBoxIlluminationColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, withAlpha(QColor(QStringLiteral("#BCFFA2")), 0), QColor(QStringLiteral("#BCFFA2")),
                         QColor(QStringLiteral("#FFD36D")), withAlpha(QColor(QStringLiteral("#BCFFA2")), 0));
    return table;
}

ui::common::ColorTable videoBoxPlusColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#CCD2D3")));
    return table;
}

// One green throughout, at alpha 0 or 50 of 255, about 20 percent. The second and third entries
// are equal, so they look the same.
ui::common::ColorTable videoBoxBGPlusColors()
{
    ui::common::ColorTable table;
    table.setStateColors(
        0, withAlpha(QColor(QStringLiteral("#BCFFA2")), 0), withAlpha(QColor(QStringLiteral("#BCFFA2")), 50),
        withAlpha(QColor(QStringLiteral("#BCFFA2")), 50), withAlpha(QColor(QStringLiteral("#BCFFA2")), 0));
    return table;
}

// The green is the one toolsTabBarSelectionColor() returns, written out again here; keep them
// equal if the text is to match the selection.
ui::common::ColorTable toolsTabBarTextColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#595959")), QColor(QStringLiteral("#5CDA38")),
                         QColor(QStringLiteral("#5CDA38")), QColor(QStringLiteral("#595959")));
    table.setStateColors(1, QColor(QStringLiteral("#5CDA38")));
    return table;
}

// Unlike its neighbours, this passes the four colours straight to the constructor and names no
// state number. The fourth is the second one's grey at alpha 0, so it paints nothing.
ui::common::ColorTable dragAndDropMessageColors()
{
    return ui::common::ColorTable(QColor(QStringLiteral("#B1B1B1")), QColor(QStringLiteral("#E1E1E1")),
                                  QColor(QStringLiteral("#5CDA38")), withAlpha(QColor(QStringLiteral("#E1E1E1")), 0));
}

ui::common::ColorTable flatButtonBorderColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#CFD2D2")), QColor(QStringLiteral("#9DD6EB")),
                         QColor(QStringLiteral("#9DD6EB")), QColor(QStringLiteral("#EAEBEB")));
    return table;
}

ui::common::ColorTable flatButtonBackgroundColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#EDEDED")), QColor(QStringLiteral("#DDF3FB")),
                         QColor(QStringLiteral("#C8EDFA")), QColor(QStringLiteral("#F4F4F4")));
    return table;
}

// The first three colours are equal, so between those entries a button changes only through
// flatButtonBorderColors() and flatButtonBackgroundColors(); the text itself pales just in the
// fourth.
ui::common::ColorTable flatButtonTextColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#595959")), QColor(QStringLiteral("#595959")),
                         QColor(QStringLiteral("#595959")), QColor(QStringLiteral("#B1B1B1")));
    return table;
}

// The first and fourth colours equal those of textEditBackgroundColors(), so the border blends
// into the fill there. Changing that grey in one table alone would make an outline appear.
ui::common::ColorTable textEditBorderColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#F2F2F2")), QColor(QStringLiteral("#9DD6EB")),
                         QColor(QStringLiteral("#9DD6EB")), QColor(QStringLiteral("#F2F2F2")));
    return table;
}

// Only the third colour is white; there the border is the blue of textEditBorderColors(), which
// keeps the edge visible.
ui::common::ColorTable textEditBackgroundColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#F2F2F2")), QColor(QStringLiteral("#F2F2F2")),
                         QColor(QStringLiteral("#FFFFFF")), QColor(QStringLiteral("#F2F2F2")));
    return table;
}

ui::common::ColorTable textEditTextColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#595959")), QColor(QStringLiteral("#595959")),
                         QColor(QStringLiteral("#595959")), QColor(QStringLiteral("#ACACAC")));
    return table;
}

ui::common::ColorTable textEditPlaceholderTextColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#B4B4B4")));
    return table;
}

// Both states hold the same grey, so the state does not show in this colour. They are set
// separately, so a new shade must go into both calls; switcherThumbColor() is built the same way.
ui::common::ColorTable switcherColor()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#ACACAC")));
    table.setStateColors(1, QColor(QStringLiteral("#ACACAC")));
    return table;
}

ui::common::ColorTable switcherThumbColor()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#FFFFFF")));
    table.setStateColors(1, QColor(QStringLiteral("#FFFFFF")));
    return table;
}

ui::common::ColorTable checkBoxTextColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#A1A1A1")));
    return table;
}

ui::common::ColorTable checkBoxThumbCheckedColor()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#43C012")));
    return table;
}

// State 1 repeats the third colour of state 0, so the two look alike; change both to keep them
// matched.
ui::common::ColorTable comboBoxBackgroundColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#FFFFFF")), QColor(QStringLiteral("#FFFFFF")),
                         QColor(QStringLiteral("#EDF6FA")), QColor(QStringLiteral("#FFFFFF")));
    table.setStateColors(1, QColor(QStringLiteral("#EDF6FA")));
    return table;
}

// State 1 uses the bright blue already in its first entry, where state 0 has the pale one. The
// fourth colour is the same in both states.
ui::common::ColorTable comboBoxBorderColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#D0E2EA")), QColor(QStringLiteral("#17C0FF")),
                         QColor(QStringLiteral("#17C0FF")), QColor(QStringLiteral("#EDF6FA")));
    table.setStateColors(1, QColor(QStringLiteral("#17C0FF")), QColor(QStringLiteral("#17C0FF")),
                         QColor(QStringLiteral("#17C0FF")), QColor(QStringLiteral("#EDF6FA")));
    return table;
}

// The two rows are identical, so text keeps its colour when the state changes; edit both to
// preserve that. The fourth grey is darker than the one in textEditTextColors().
ui::common::ColorTable lineEditTextColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#595959")), QColor(QStringLiteral("#595959")),
                         QColor(QStringLiteral("#595959")), QColor(QStringLiteral("#8E8E8E")));
    table.setStateColors(1, QColor(QStringLiteral("#595959")), QColor(QStringLiteral("#595959")),
                         QColor(QStringLiteral("#595959")), QColor(QStringLiteral("#8E8E8E")));
    return table;
}

ui::common::ColorTable lineEditPlaceholderTextColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#B4B4B4")));
    table.setStateColors(1, QColor(QStringLiteral("#B4B4B4")));
    return table;
}

// In state 0 only the second colour stands out from the grey of lineEditBackgroundColors(); the
// others equal it and blend in. State 1 pairs a blue border with that table's white. Unlike
// textEditBorderColors(), the third colour here is grey, not blue.
ui::common::ColorTable lineEditBorderColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#F2F2F2")), QColor(QStringLiteral("#9DD6EB")),
                         QColor(QStringLiteral("#F2F2F2")), QColor(QStringLiteral("#F2F2F2")));
    table.setStateColors(1, QColor(QStringLiteral("#9DD6EB")));
    return table;
}

ui::common::ColorTable lineEditBackgroundColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#F2F2F2")));
    table.setStateColors(1, QColor(QStringLiteral("#FFFFFF")));
    return table;
}

ui::common::ColorTable toolsTabsAudioTextColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#BBBBBB")), QColor(QStringLiteral("#5CC5EB")),
                         QColor(QStringLiteral("#37ADD8")), QColor(QStringLiteral("#DDDDDD")));
    return table;
}

// The second and third colours are equal, so those two entries cannot be told apart by the ground.
ui::common::ColorTable balloonedControlsBackgroundColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#546066")), QColor(QStringLiteral("#4E5A60")),
                         QColor(QStringLiteral("#4E5A60")), QColor(QStringLiteral("#DDDDDD")));
    return table;
}

ui::common::ColorTable balloonedControlsTextColors()
{
    ui::common::ColorTable table;
    table.setStateColors(0, QColor(QStringLiteral("#FFFFFF")), QColor(QStringLiteral("#FFFFFF")),
                         QColor(QStringLiteral("#FFFFFF")), QColor(QStringLiteral("#DDDDDD")));
    return table;
}

QFont mainWindowTitleFont()
{
    // Built once, on the first call, from the application font of that moment. That call should
    // therefore come after the application object exists and its font is set.
    static QFont const value = font(nullptr, 11, -1);
    return value;
}

// Forwards instead of holding its own font, so a new size in mainWindowTitleFont() changes both.
QFont mainTabBarFont()
{
    return mainWindowTitleFont();
}

QFont newItemNotificationFont()
{
    static QFont const value = font(nullptr, 7, -1);
    return value;
}

QFont menuFont()
{
    static QFont const value = font(nullptr, 10, -1);
    return value;
}

QFont plainFont()
{
    static QFont const value = font(nullptr, 10, -1);
    return value;
}

QFont smallPlainFont()
{
    static QFont const value = font(nullptr, 9, -1);
    return value;
}

QFont flatButtonFont()
{
    static QFont const value = font(nullptr, 10, -1);
    return value;
}

QFont lineEditFont()
{
    static QFont const value = font(nullptr, 10, -1);
    return value;
}

QFont effectsTabHeaderTextFont()
{
    static QFont const value = font(nullptr, 8, -1);
    return value;
}

QFont youtubeVideoTitleTextFont()
{
    // The only font here given a weight: 75 is QFont::Bold on the 0 to 99 scale of integer
    // weights.
    static QFont const value = font(nullptr, 8, 75);
    return value;
}

// Names its family instead of keeping the application's. If that family is not installed, Qt's
// font matching picks a substitute, so text widths may differ between machines.
QFont youtubeVideoDescriptionTextFont()
{
    static QFont const value = font("Roboto", 8, -1);
    return value;
}

// Equal to youtubeVideoDescriptionTextFont() but stored separately, so either can change alone.
QFont youtubeVideoDurationTextFont()
{
    static QFont const value = font("Roboto", 8, -1);
    return value;
}

QFont textEditFont()
{
    static QFont const value = font(nullptr, 10, -1);
    return value;
}

// Kept in step with textEditFont() by hand: both are 10 points, and a change to one does not reach
// the other.
QFont textEditPlaceholderFont()
{
    static QFont const value = font(nullptr, 10, -1);
    return value;
}

} // namespace ui::controls
