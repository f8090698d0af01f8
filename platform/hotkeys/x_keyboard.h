#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

struct _XCBKeySymbols;

namespace platform::hotkeys {

// Keys of the X keyboard in Qt's integer encoding (a Qt::Key plus the Qt::SHIFT, CTRL, ALT and META bits), and
// global key grabs on the root window. Works on a connection it does not own (the caller's, Qt's own).
class XKeyboard
{
public:
    // A null connection gives a keyboard that translates nothing and grabs nothing.
    explicit XKeyboard(xcb_connection_t* connection);
    ~XKeyboard();
    XKeyboard(XKeyboard const&) = delete;
    XKeyboard& operator=(XKeyboard const&) = delete;

    bool usable() const { return m_connection != nullptr; }
    xcb_window_t root() const { return m_root; }

    // The Qt key and modifiers of a key press; 0 when the key has no Qt key here. Keypad keys give the keys of
    // the main block (with NumLock, the digits), the bracket keys their brackets, with Shift when it is held; Lock and
    // NumLock add nothing.
    int translate(xcb_keycode_t keycode, std::uint16_t state) const;

    // Grabs the key on the root window with its modifiers, also with CapsLock and NumLock on, so that it comes
    // whichever window has the focus. False, with nothing left grabbed, when the key has no key code or another
    // client grabbed one of the combinations first.
    bool grab(int qtKey);
    // Releases the grabs that grab() made; false when the key has no key code.
    bool ungrab(int qtKey);

    // Forgets all translations after the server announced a new keyboard mapping.
    void refreshMapping(xcb_generic_event_t* mappingNotify);

    // Whether some key of a keyboard gives this Qt key (modifier bits ignored).
    static bool knowsKey(int qtKey);

private:
    bool keyCodeOf(int qtKey, xcb_keycode_t* keycode, std::uint16_t* modifiers) const;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    _XCBKeySymbols* m_symbols = nullptr;
};

} // namespace platform::hotkeys
