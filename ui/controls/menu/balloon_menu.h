#pragma once

#include <Qt>

#include <memory>

class QAction;
class QString;
class QWidget;

namespace ui::controls::menu {

// A short list of text choices on a white balloon that points at a target widget. exec blocks its caller until a
// choice is made or the balloon goes away; the same rows can be shown again and again.
class BalloonMenu
{
public:
    BalloonMenu();
    ~BalloonMenu();
    BalloonMenu(BalloonMenu const&) = delete;
    BalloonMenu& operator=(BalloonMenu const&) = delete;

    // A new row; the caller connects the returned action's triggered(), which runs before exec returns.
    QAction* addAction(QString const& text);
    // Shows the balloon at the target's edge, inside the bounding widget less 4 points on each side (the screen
    // without one), and returns when it has closed: by a choice or by a click outside it.
    void exec(QWidget* target, Qt::Edge edge, QWidget* boundingWidget);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls::menu
