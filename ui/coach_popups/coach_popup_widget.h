#pragma once

#include "ui/controls/popup.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace ui::controls {
class FlatButton;
class PlainText;
} // namespace ui::controls

namespace ui::coach_popups {

// The speech bubble of a hint: its message above "Skip All" and "Got It", on the theme's accent colour, with an
// arrow at the widget it points at. It is drawn inside its parent window, as a child, so it takes no grab and
// closes only when its owner says so.
class CoachPopupWidget : public ui::controls::Popup
{
    Q_OBJECT

public:
    class Content;

    explicit CoachPopupWidget(QWidget* parent);
    ~CoachPopupWidget() override;

    // Asked again on every language change.
    void setMessage(std::function<QString()> message);
    void setMessageMaxWidth(int width);
    int messageMaxWidth() const;

    // The parts, for the pictures and the pointer of tests.
    ui::controls::PlainText* messageLabel() const;
    ui::controls::FlatButton* gotItButton() const;
    ui::controls::FlatButton* skipAllButton() const;

signals:
    void gotItClicked();
    void skipAllClicked();

private:
    Content* body;
};

} // namespace ui::coach_popups
