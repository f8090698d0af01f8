#pragma once

#include "ui/shortcuts/app_shortcut.h"

#include <QWidget>

#include <memory>

namespace ui::shortcuts {
class AppShortcutManager;
}

namespace ui::settings::view::hotkeys {

class ShortcutField;

// One row of the hotkeys page: the shortcut's title, its key-sequence field, an optional widget showing the keys
// the combination works with, a reset button shown while the pointer is over the row, and the "global" box. A
// shortcut with tied keys gets a field for modifiers alone.
class ShortcutEditWidget : public QWidget
{
    Q_OBJECT

public:
    ShortcutEditWidget(shortcuts::AppShortcutManager& manager, shortcuts::AppShortcut shortcut,
                       QWidget* parent = nullptr);
    ~ShortcutEditWidget() override;

    shortcuts::AppShortcut shortcut() const;
    void setTitle(QString const& title);
    QString title() const;
    // Replaces (and deletes) the widget there was; null leaves none.
    void setAdditionalWidget(QWidget* widget);
    QWidget* additionalWidget() const;
    void setAdditionalText(QString const& text);
    ShortcutField* field() const;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::hotkeys
