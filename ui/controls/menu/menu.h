#pragma once

#include <QObject>

#include <memory>

class QAction;
class QKeySequence;
class QMargins;
class QPixmap;
class QPoint;
class QWidget;

namespace ui::controls::menu {

class Action;
class TextAction;

// The program's pop-up menu: a frameless, translucent window with a soft shadow and a dark rounded body, holding
// entries that paint themselves, and, when opened with an origin, a small arrow on its top edge pointing at the
// spot it belongs to. Mouse and keyboard handling, sub-menus and keeping the window on the screen are QMenu's.
//
// Entries are children of the Menu (not of its QMenu) and live as long as it unless cleared. Every entry is an
// Action; plain QActions are never added, not even through qMenu().
class Menu : public QObject
{
    Q_OBJECT

public:
    // A widget parent is also the parent of the QMenu.
    explicit Menu(QObject* parent = nullptr);
    ~Menu() override;

    // No visible entry other than separators.
    bool isEmpty() const;
    QWidget* qMenu() const;
    QWidget* parentWidget() const;
    // Removes the entries of every level; they and the sub-menus go on the next return to the event loop.
    void clear();
    // Extra room round the entries, in points.
    void setContentPaddings(QMargins const& paddings);
    // Room round the body for the shadow, in points: callers scale each part as a length of its axis.
    static QMargins shadowMargins();

    Action* addSeparator();
    Action* addAction(Action* action);
    TextAction* addAction(QString const& text);
    // The key sequence is shown on the right only; no shortcut is bound.
    TextAction* addAction(QString const& text, QKeySequence const& sequence);
    TextAction* addAction(QString const& iconPath, int stateId, QString const& text);
    TextAction* addAction(QString const& iconPath, QString const& text);
    TextAction* addAction(QString const& iconPath, QString const& text, QKeySequence const& sequence);
    TextAction* addAction(QPixmap const& pixmap, QString const& text);
    TextAction* addActionTightOffset(QString const& text);
    TextAction* addActionTightOffset(QString const& text, QKeySequence const& sequence);

    // The given sub-menu becomes a child of this menu; the entry that opens it is returned.
    TextAction* addMenu(Menu* menu, QString const& iconPath, QString const& text);
    TextAction* addMenu(Menu* menu, QString const& iconPath, int stateId, QString const& text);
    TextAction* addMenu(Menu* menu, QPixmap const& pixmap, QString const& text);
    TextAction* addMenu(Menu* menu, QString const& text);
    // A new sub-menu, returned.
    Menu* addMenu(QString const& text);
    Menu* addMenu(QString const& iconPath, QString const& text);
    Menu* addMenu(QString const& iconPath, int stateId, QString const& text);
    Menu* addMenu(QPixmap const& pixmap, QString const& text);

    // Opens with the window's top-left corner at the point (QMenu keeps it on the screen) and returns when the
    // menu has closed.
    void exec(QPoint const& point);
    // Opens below the point with the arrow's tip offset pixels right of the window's left edge; where the menu
    // would not fit below the point on its screen, or the arrow would pass a rounded corner of the screen's
    // edges, it opens as exec does, without the arrow. Returns when the menu has closed.
    void execWithOrigin(QPoint const& point, int offset);

signals:
    // Also for the entries of sub-menus.
    void triggered(QAction* action);
    // An entry of this menu (not of a sub-menu) became the hovered one.
    void hovered(QAction* action);
    // The window hid while a mouse button was down: closed by a click.
    void hidenByMouseClick();
    // The window is about to show.
    void shown();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::controls::menu
