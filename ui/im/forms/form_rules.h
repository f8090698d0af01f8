#pragma once

#include <QString>

class QColor;
class QEvent;
class QFont;
class QWidget;

namespace ui::controls {
class PlainText;
}

namespace ui::im {

// Whether the text has the shape of an e-mail address: blanks at both ends left out, something on both sides of
// an at sign ("a@b", also "a@b@c"); a text without one, a lone "@" and "@b" or "a@" do not.
bool hasEmailShape(QString const& text);

// A user name without its "#0000" suffix: the part before the first number sign, the whole name without one.
QString usernameBase(QString const& username);

// What a form shows of a message from the server: the text as it came, cut short with an ellipsis past a few
// hundred characters, so that a long answer cannot stretch the dialog beyond the window.
QString shownServerMessage(QString const& message);

// The e-mail address as a mail link for rich text. The address is the service's value: it is escaped for the
// markup and percent-encoded in the link, so it can neither add markup nor leave the attribute.
QString mailLink(QString const& email);

// The forms' fixed text colour where it reads on the dialogs' ground in the theme in force, else the theme's text
// colour: the fixed dark greys were chosen for a white dialog and vanish on a dark one.
QColor readableOnDialog(QColor const& fixed);

// Whether the event is a press of Return or of Enter, with any modifiers.
bool isReturnKeyPress(QEvent const& event);

// The red italic error line of the contact forms and dialogs, word-wrapped and left aligned.
ui::controls::PlainText* createFormErrorText(QWidget* parent);

} // namespace ui::im
