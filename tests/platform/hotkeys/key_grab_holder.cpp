// Another X client holding a key: grabs the key of a keysym with modifiers on the root window, says on stdout
// whether the server let it ("grabbed" or "refused"), and keeps the grab until it is ended.
//
//     key_grab_holder <modifier mask> <keysym>      (numbers in C notation: 0x5 0x6f is Control+Shift+o)

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    auto const modifiers = static_cast<std::uint16_t>(std::strtoul(argv[1], nullptr, 0));
    auto const keysym = static_cast<xcb_keysym_t>(std::strtoul(argv[2], nullptr, 0));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 3;
    xcb_window_t const root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!codes || codes[0] == XCB_NO_SYMBOL)
        return 4;
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_grab_key_checked(connection, 1, root, modifiers, codes[0],
                                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::printf("%s\n", error ? "refused" : "grabbed");
    std::fflush(stdout);
    std::free(error);
    std::free(codes);
    xcb_key_symbols_free(symbols);
    // The grab lasts as long as the connection.
    for (;;)
        pause();
}
