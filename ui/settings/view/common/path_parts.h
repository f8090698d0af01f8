#pragma once

// The buttons a folder row is made of, shared by Path and ChoosePathButton.

namespace ui::controls {
class FlatButton;
class IconedButton;
} // namespace ui::controls

class QWidget;

namespace ui::settings::view::common {

// The flat button that shows a path (or the prompt for one): left-aligned, 30 points high, rounded.
ui::controls::FlatButton* makePathTextButton(QWidget* parent);
// A 30-point square icon button with a transparent background.
ui::controls::IconedButton* makePathIconButton(char const* iconName, QWidget* parent);
// The text button's font and background from the theme; the text colour is the caller's.
void applyPathTextTheme(ui::controls::FlatButton* button);

} // namespace ui::settings::view::common
