#pragma once

#include "ui/shortcuts/app_shortcut.h"

#include <QWidget>

#include <memory>

namespace ui::shortcuts {
class AppShortcutManager;
}

namespace ui::settings::view::hotkeys {

// What a key-sequence field takes: a whole combination (modifiers and one key), or modifiers alone for a shortcut
// that works with a fixed list of keys (the digits of the preset shortcuts, the arrows).
enum class EditMode : int
{
    Combination = 0,
    ModifiersOnly = 1,
};

// The field that shows one shortcut's key combination and takes a new one. While it has the focus it holds the
// manager's disabling token, so that no shortcut fires and every combination reaches the field; a combination the
// manager refuses leaves the stored one and shows the warning icon with the reason. Keys are caught from the
// keyboard layer, before Qt's own key events, and a key without modifiers is let through untouched.
class ShortcutField : public QWidget
{
    Q_OBJECT

public:
    ShortcutField(shortcuts::AppShortcutManager& manager, shortcuts::AppShortcut shortcut, EditMode mode,
                  QWidget* parent = nullptr);
    ~ShortcutField() override;

    // Drawn right after the combination (nothing without one).
    void setAdditionalText(QString const& text);

    // What the field shows and marks, as the user reads it.
    QString sequenceText() const;
    shortcuts::AppShortcutError shownError() const;
    QString hintText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::hotkeys
