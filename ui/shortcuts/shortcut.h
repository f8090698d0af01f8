#pragma once

#include "ui/shortcuts/app_shortcut.h"

#include <QKeySequence>
#include <QObject>

#include <memory>

namespace ui::platform::shortcuts {
class NativeKeyboardSequenceController;
}

namespace ui::shortcuts {

// Something that carries out an action when a key of its shortcut is pressed.
class IShortcutClient : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual AppShortcut shortcut() const = 0;
    virtual int index() const = 0;
    virtual void trigger() = 0;
};

// While one is alive the manager reacts to no key, so that keys typed into a sequence field reach only the field.
class IAppShortcutDisabler
{
public:
    virtual ~IAppShortcutDisabler() = default;
};

// The registry of the application's shortcuts: their sequences and global flags (kept in the settings under
// "app_hotkeys"), their validation, the global hot keys, and the dispatch of caught keys to the Shortcut objects
// registered with it. The application's assembly makes the program's one and hands it down; each manager sees only
// its own clients.
class AppShortcutManager : public QObject
{
    Q_OBJECT

public:
    AppShortcutManager();
    ~AppShortcutManager() override;

    AppShortcutError setSequenceForShortcut(AppShortcut shortcut, QKeySequence const& sequence);
    // For shortcuts with tied keys, the stored modifiers alone. Empty for values that are no shortcut.
    QKeySequence sequenceOfShortcut(AppShortcut shortcut) const;
    AppShortcutError allowedToSetSequence(AppShortcut shortcut, QKeySequence const& sequence) const;
    AppShortcutError setDefaultSequenceFor(AppShortcut shortcut);
    void clearShortcut(AppShortcut shortcut);
    void clearAllShortcuts();
    // Every sequence back to its default; the global flags stay.
    void resetAllShortcuts();

    AppShortcutError setGlobal(AppShortcut shortcut, bool global);
    bool isGlobal(AppShortcut shortcut) const;
    AppShortcutError errorStateOf(AppShortcut shortcut) const;
    bool hasTiedKeys(AppShortcut shortcut) const;
    bool sequenceIsOccupied(QKeySequence const& sequence) const;

    std::shared_ptr<IAppShortcutDisabler> disableGlobalShortcuts();

    void registerShortcutClient(IShortcutClient* client);
    void unregisterShortcutClient(IShortcutClient* client);

    // Triggers the clients that a key of the shortcut at tied-key position `index` would (all of them for a
    // shortcut without tied keys), as a caught key does; false when none was. Edit mode does not stop it.
    bool trigger(AppShortcut shortcut, int index);

    ui::platform::shortcuts::NativeKeyboardSequenceController* nativeSequenceController();

signals:
    void shortcutSequenceChanged(ui::shortcuts::AppShortcut action, QKeySequence const& oldSeq,
                                 QKeySequence const& newSeq);
    void globalChanged(ui::shortcuts::AppShortcut ashortcut);
    void errorStatusChanged(ui::shortcuts::AppShortcut ashortcut, ui::shortcuts::AppShortcutError errorState);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Binds an action to one key of an application shortcut: triggered() comes each time that key is pressed. The
// index is 0 for shortcuts without tied keys, else the position of the tied key (the scene slot for 1 to 3; 0
// previous and 1 next for the arrow shortcuts). It registers with the manager it is given and unregisters from that
// same one; without a manager (null) it is never triggered. A manager that goes first is let go of, not reached.
class Shortcut : public QObject
{
    Q_OBJECT

public:
    Shortcut(AppShortcutManager* manager, AppShortcut shortcut, int index);
    ~Shortcut() override;

    AppShortcut shortcut() const;
    int index() const;

signals:
    void triggered();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::shortcuts

Q_DECLARE_METATYPE(ui::shortcuts::AppShortcut)
Q_DECLARE_METATYPE(ui::shortcuts::AppShortcutError)
