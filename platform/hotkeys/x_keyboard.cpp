#include "platform/hotkeys/x_keyboard.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <Qt>

#include <cstdlib>
#include <vector>

namespace platform::hotkeys {

namespace {

constexpr int keyMask = 0x01FFFFFF;

struct KeyName
{
    xcb_keysym_t keysym;
    int key;
};

// Keysym to Qt key; where a Qt key has several keysyms, the first is the one grabbed (the main block's).
std::vector<KeyName> const& keyTable()
{
    static std::vector<KeyName> const table = [] {
        std::vector<KeyName> t;
        for (int i = 0; i < 26; ++i)
            t.push_back({static_cast<xcb_keysym_t>(XK_a + i), Qt::Key_A + i});
        for (int i = 0; i < 26; ++i)
            t.push_back({static_cast<xcb_keysym_t>(XK_A + i), Qt::Key_A + i});
        for (int i = 0; i < 10; ++i)
            t.push_back({static_cast<xcb_keysym_t>(XK_0 + i), Qt::Key_0 + i});
        for (int i = 0; i < 20; ++i)
            t.push_back({static_cast<xcb_keysym_t>(XK_F1 + i), Qt::Key_F1 + i});
        KeyName const rest[] = {
            {XK_minus, Qt::Key_Minus},
            {XK_equal, Qt::Key_Equal},
            // The bracket key is read by its first column, so that Ctrl+Shift+[ stays the bracket with Shift, as
            // Qt's own matching and the key's cap name it; a brace is that key with Shift.
            {XK_bracketleft, Qt::Key_BracketLeft},
            {XK_bracketright, Qt::Key_BracketRight},
            {XK_braceleft, Qt::Key_BracketLeft},
            {XK_braceright, Qt::Key_BracketRight},
            {XK_apostrophe, Qt::Key_QuoteDbl},
            {XK_semicolon, Qt::Key_Semicolon},
            {XK_backslash, Qt::Key_Backslash},
            {XK_comma, Qt::Key_Comma},
            {XK_slash, Qt::Key_Slash},
            {XK_period, Qt::Key_Period},
            {XK_Tab, Qt::Key_Tab},
            {XK_ISO_Left_Tab, Qt::Key_Tab},
            {XK_space, Qt::Key_Space},
            {XK_Return, Qt::Key_Return},
            {XK_BackSpace, Qt::Key_Backspace},
            {XK_Delete, Qt::Key_Delete},
            {XK_Escape, Qt::Key_Escape},
            {XK_Insert, Qt::Key_Insert},
            {XK_Home, Qt::Key_Home},
            {XK_End, Qt::Key_End},
            {XK_Prior, Qt::Key_PageUp},
            {XK_Next, Qt::Key_PageDown},
            {XK_Left, Qt::Key_Left},
            {XK_Right, Qt::Key_Right},
            {XK_Up, Qt::Key_Up},
            {XK_Down, Qt::Key_Down},
            {XK_Help, Qt::Key_Help},
            {XK_Clear, Qt::Key_Clear},
            {XK_Shift_L, Qt::Key_Shift},
            {XK_Shift_R, Qt::Key_Shift},
            {XK_Control_L, Qt::Key_Control},
            {XK_Control_R, Qt::Key_Control},
            {XK_Alt_L, Qt::Key_Alt},
            {XK_Alt_R, Qt::Key_Alt},
            {XK_Super_L, Qt::Key_Meta},
            {XK_Super_R, Qt::Key_Meta},
            {XK_Meta_L, Qt::Key_Meta},
            {XK_Meta_R, Qt::Key_Meta},
            {XK_Caps_Lock, Qt::Key_CapsLock},
            {XF86XK_AudioRaiseVolume, Qt::Key_VolumeUp},
            {XF86XK_AudioLowerVolume, Qt::Key_VolumeDown},
            {XF86XK_AudioMute, Qt::Key_VolumeMute},
            // The keypad gives the keys of the main block.
            {XK_KP_0, Qt::Key_0},
            {XK_KP_1, Qt::Key_1},
            {XK_KP_2, Qt::Key_2},
            {XK_KP_3, Qt::Key_3},
            {XK_KP_4, Qt::Key_4},
            {XK_KP_5, Qt::Key_5},
            {XK_KP_6, Qt::Key_6},
            {XK_KP_7, Qt::Key_7},
            {XK_KP_8, Qt::Key_8},
            {XK_KP_9, Qt::Key_9},
            {XK_KP_Decimal, Qt::Key_Period},
            {XK_KP_Multiply, Qt::Key_Asterisk},
            {XK_KP_Add, Qt::Key_Plus},
            {XK_KP_Subtract, Qt::Key_Minus},
            {XK_KP_Divide, Qt::Key_Slash},
            {XK_KP_Equal, Qt::Key_Equal},
            {XK_KP_Enter, Qt::Key_Return},
            {XK_KP_Home, Qt::Key_Home},
            {XK_KP_End, Qt::Key_End},
            {XK_KP_Prior, Qt::Key_PageUp},
            {XK_KP_Next, Qt::Key_PageDown},
            {XK_KP_Left, Qt::Key_Left},
            {XK_KP_Right, Qt::Key_Right},
            {XK_KP_Up, Qt::Key_Up},
            {XK_KP_Down, Qt::Key_Down},
            {XK_KP_Insert, Qt::Key_Insert},
            {XK_KP_Delete, Qt::Key_Delete},
        };
        t.insert(t.end(), std::begin(rest), std::end(rest));
        return t;
    }();
    return table;
}

int qtKeyOf(xcb_keysym_t keysym)
{
    for (KeyName const& entry : keyTable())
        if (entry.keysym == keysym)
            return entry.key;
    return 0;
}

xcb_keysym_t keysymOf(int qtKey)
{
    for (KeyName const& entry : keyTable())
        if (entry.key == qtKey)
            return entry.keysym;
    return XCB_NO_SYMBOL;
}

// The lock modifiers a grab must also cover, or the key stops being global once CapsLock or NumLock is on.
constexpr std::uint16_t lockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

} // namespace

XKeyboard::XKeyboard(xcb_connection_t* connection)
{
    if (!connection || xcb_connection_has_error(connection))
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    m_connection = connection;
    m_root = screen->root;
    m_symbols = xcb_key_symbols_alloc(connection);
}

XKeyboard::~XKeyboard()
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

int XKeyboard::translate(xcb_keycode_t keycode, std::uint16_t state) const
{
    if (!m_symbols)
        return 0;
    // The first column, so that Shift+1 stays the key 1; with NumLock a keypad key gives its digit column.
    xcb_keysym_t keysym = xcb_key_symbols_get_keysym(m_symbols, keycode, 0);
    if (state & XCB_MOD_MASK_2) {
        xcb_keysym_t const second = xcb_key_symbols_get_keysym(m_symbols, keycode, 1);
        if (xcb_is_keypad_key(second))
            keysym = second;
    }
    int const key = qtKeyOf(keysym);
    if (key == 0)
        return 0;
    int modifiers = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        modifiers |= Qt::SHIFT;
    if (state & XCB_MOD_MASK_CONTROL)
        modifiers |= Qt::CTRL;
    if (state & XCB_MOD_MASK_1)
        modifiers |= Qt::ALT;
    if (state & XCB_MOD_MASK_4)
        modifiers |= Qt::META;
    return key | modifiers;
}

bool XKeyboard::keyCodeOf(int qtKey, xcb_keycode_t* keycode, std::uint16_t* modifiers) const
{
    if (!m_symbols)
        return false;
    xcb_keysym_t const keysym = keysymOf(qtKey & keyMask);
    if (keysym == XCB_NO_SYMBOL)
        return false;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    if (!codes)
        return false;
    *keycode = codes[0];
    std::free(codes);
    if (*keycode == XCB_NO_SYMBOL)
        return false;
    std::uint16_t mods = 0;
    if (qtKey & Qt::SHIFT)
        mods |= XCB_MOD_MASK_SHIFT;
    if (qtKey & Qt::CTRL)
        mods |= XCB_MOD_MASK_CONTROL;
    if (qtKey & Qt::ALT)
        mods |= XCB_MOD_MASK_1;
    if (qtKey & Qt::META)
        mods |= XCB_MOD_MASK_4;
    *modifiers = mods;
    return true;
}

bool XKeyboard::grab(int qtKey)
{
    xcb_keycode_t keycode = 0;
    std::uint16_t modifiers = 0;
    if (!keyCodeOf(qtKey, &keycode, &modifiers))
        return false;
    std::vector<xcb_void_cookie_t> cookies;
    for (std::uint16_t variant : lockVariants)
        cookies.push_back(xcb_grab_key_checked(m_connection, 1, m_root, modifiers | variant, keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    // BadAccess is another client's grab; any other error leaves the key just as unusable.
    bool refused = false;
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    if (refused) {
        // Releases only this client's grabs; those of the client holding the key stay.
        for (std::uint16_t variant : lockVariants)
            xcb_ungrab_key(m_connection, keycode, m_root, modifiers | variant);
        xcb_flush(m_connection);
        return false;
    }
    return true;
}

bool XKeyboard::ungrab(int qtKey)
{
    xcb_keycode_t keycode = 0;
    std::uint16_t modifiers = 0;
    if (!keyCodeOf(qtKey, &keycode, &modifiers))
        return false;
    for (std::uint16_t variant : lockVariants)
        xcb_ungrab_key(m_connection, keycode, m_root, modifiers | variant);
    xcb_flush(m_connection);
    return true;
}

void XKeyboard::refreshMapping(xcb_generic_event_t* mappingNotify)
{
    if (m_symbols && mappingNotify)
        xcb_refresh_keyboard_mapping(m_symbols, reinterpret_cast<xcb_mapping_notify_event_t*>(mappingNotify));
}

bool XKeyboard::knowsKey(int qtKey)
{
    return keysymOf(qtKey & keyMask) != XCB_NO_SYMBOL;
}

} // namespace platform::hotkeys
