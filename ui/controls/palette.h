/*
 * Declares free functions through which controls ask for a colour, a colour table or a font by
 * purpose instead of spelling values themselves. They take no arguments and return by value, so a
 * result never follows a later change and there is nothing to release.
 */
#pragma once

// Forward declarations are enough to declare functions returning these types, and they keep this
// header light. A caller needs the full types, so it must include the QColor, QFont or colour
// table header itself.
class QColor;
class QFont;

namespace ui::common {
class ColorTable;
}

namespace ui::controls {

// The controls' fixed palette: the same under every theme, and not scaled by the screen's DPI. Colours and tables are
// built on every call; each font is built once and copied out.
QColor mainWindowHeaderColor();
QColor mainWindowTitleShadowColor();
QColor windowBackgroundColor();
QColor plainTextColor();
QColor activePlainTextColor();
QColor plainTextDisabledColor();
QColor toolsTabBarSelectionColor();
QColor effectsTabHeaderTextColor();
QColor menuBackgroundColor();
QColor menuTextColor();
QColor menuDisabledTextColor();
QColor menuSeparatorColor();
QColor menuSelectorColor();
QColor textEditSelectionBackgroundColor();
QColor textEditSelectionColor();
QColor defaultBorderColor();
QColor splitterHandleColor();
QColor splitterHandleHoverColor();
QColor volumeIndicatorBackgroundColor();
QColor volumeIndicatorActiveColor();
QColor separatorBackgroundColor();
QColor separatorFillColor();
QColor listSelectedItemBackgroundColor();
QColor lineEditTextCursorColor();
QColor youtubeVideoDurationTextColor();

// These return a set of colours keyed by state number instead of a single one. Some tables fill
// state 0 only, so check the definition before relying on state 1.
ui::common::ColorTable mainTabBarTextColors();
ui::common::ColorTable mainTabButtonBGColors();
ui::common::ColorTable videoBoxIlluminationColors();
ui::common::ColorTable videoBoxPlusColors();
ui::common::ColorTable videoBoxBGPlusColors();
ui::common::ColorTable toolsTabBarTextColors();
ui::common::ColorTable dragAndDropMessageColors();
ui::common::ColorTable flatButtonBorderColors();
ui::common::ColorTable flatButtonBackgroundColors();
ui::common::ColorTable flatButtonTextColors();
ui::common::ColorTable textEditBorderColors();
ui::common::ColorTable textEditBackgroundColors();
ui::common::ColorTable textEditTextColors();
ui::common::ColorTable textEditPlaceholderTextColors();
ui::common::ColorTable switcherColor();
ui::common::ColorTable switcherThumbColor();
ui::common::ColorTable checkBoxTextColors();
ui::common::ColorTable checkBoxThumbCheckedColor();
ui::common::ColorTable comboBoxBackgroundColors();
ui::common::ColorTable comboBoxBorderColors();
ui::common::ColorTable lineEditTextColors();
ui::common::ColorTable lineEditPlaceholderTextColors();
ui::common::ColorTable lineEditBorderColors();
ui::common::ColorTable lineEditBackgroundColors();
ui::common::ColorTable toolsTabsAudioTextColors();
ui::common::ColorTable balloonedControlsBackgroundColors();
ui::common::ColorTable balloonedControlsTextColors();

// Sizes are in points. Most of these keep the application's font family, so call them once the
// application object exists; the first call fixes the result for later ones.
QFont mainWindowTitleFont();
QFont mainTabBarFont();
QFont newItemNotificationFont();
QFont menuFont();
QFont plainFont();
QFont smallPlainFont();
QFont flatButtonFont();
QFont lineEditFont();
QFont effectsTabHeaderTextFont();
QFont youtubeVideoTitleTextFont();
QFont youtubeVideoDescriptionTextFont();
QFont youtubeVideoDurationTextFont();
QFont textEditFont();
QFont textEditPlaceholderFont();

} // namespace ui::controls
