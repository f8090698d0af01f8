#pragma once

namespace ui::controls {
class FlatButton;
class PlainText;
} // namespace ui::controls

namespace ui::im::common {

// The messaging dialogs' parts, each new and without parent; the caller owns it.

// A title: medium 14 dp text in the dialogs' blue.
ui::controls::PlainText* createTitle();
// The blue button that applies a dialog, white text on it.
ui::controls::FlatButton* createApplyButton();
// The transparent, grey-framed button that cancels.
ui::controls::FlatButton* createCancelButton();

} // namespace ui::im::common
