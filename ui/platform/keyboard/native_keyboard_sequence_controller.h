#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeySequence>
#include <QString>
#include <QVector>

#include <memory>

namespace ui::platform::shortcuts {

// What the keyboard layer offers its caught keys to.
class IShortcutCallback
{
public:
    virtual ~IShortcutCallback() = default;

    // Each key press caught in the program's windows; true means handled, and the key goes no further.
    virtual bool onKeySequence(QKeySequence const& sequence) = 0;
    // A registered global hot key was pressed, with the sequence it was registered for; the result is ignored.
    virtual bool onGlobalHotkey(QKeySequence const& sequence) = 0;
};

// The X11 end of the shortcuts: catches key presses on the program's windows before Qt delivers them, turns them
// into key sequences and offers them to the callbacks; grabs global hot keys on the root window so that they fire
// whichever window has the focus; and says which sequences can be caught at all. Works on Qt's own X connection;
// without one (another platform plugin) no key is caught and no hot key can be registered.
class NativeKeyboardSequenceController : public QAbstractNativeEventFilter
{
public:
    NativeKeyboardSequenceController();
    // Releases every hot key and leaves the application's native event filters.
    ~NativeKeyboardSequenceController() override;
    NativeKeyboardSequenceController(NativeKeyboardSequenceController const&) = delete;
    NativeKeyboardSequenceController& operator=(NativeKeyboardSequenceController const&) = delete;

    bool nativeEventFilter(QByteArray const& eventType, void* message, long* result) override;

    // Offers a sequence to the callbacks as a key press in a program window would; true when one handled it.
    bool offerKeySequence(QKeySequence const& sequence);

    // Null and callbacks already registered are ignored.
    void registerCallback(IShortcutCallback* callback);
    void unregisterCallback(IShortcutCallback* callback);

    // The first key has no keypad modifier nor higher bit, and its key is one a key of the keyboard gives.
    bool allowedKeySequenceToCatch(QKeySequence const& sequence) const;
    bool allowedModifiers(QKeySequence const& sequence) const;
    bool shortcutIsSystem(QKeySequence const& sequence) const;

    // True when the X server let the program grab the key; false when another client holds it or the key has no
    // key code. Registering an equal sequence again grabs again, under a new id.
    bool registerGlobalHotkey(QKeySequence const& sequence);
    // Releases the first registration of an equal sequence; false when there is none.
    bool unregisterGlobalHotkey(QKeySequence const& sequence);
    // By ascending id.
    QVector<QKeySequence> globalHotkeys() const;
    // The names of the registrations by ascending id: "hk01", "hk02", ..., "hk100".
    QVector<QString> globalHotkeyNames() const;

    bool setShortcutEditMode(bool on);
    bool shortcutEditMode() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::platform::shortcuts
