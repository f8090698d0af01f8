#pragma once

#include "ui/controls/menu/action.h"

class QPixmap;

namespace ui::controls::menu {

// A text entry: a left icon or picture, the text, and on the right a second text (a key sequence, say) or an icon,
// with the theme's accent behind it while the pointer is on it.
class TextAction : public Action
{
    Q_OBJECT

public:
    // Without a right text the right side holds an icon, empty until setRightIcon.
    TextAction(QString const& text, QString const& rightText, QObject* parent);
    ~TextAction() override;

    void onHover() override;
    void onNormal() override;

    // A theme icon; a negative state id lets the icon switch between its first two states with the hover. An
    // empty path leaves an empty picture in the icon's place.
    void setLeftIcon(QString const& path, int stateId);
    void setRightIcon(QString const& path, int stateId);
    void setLeftIcon(QPixmap const& pixmap);
    void setRightIcon(QPixmap const& pixmap);
    // The text starts at the row's left margin, without an icon column.
    void setTightOffset();
    // The text keeps the icon column, empty.
    void setWideOffset();

private:
    class Frame;
    Frame* frame;
};

} // namespace ui::controls::menu
