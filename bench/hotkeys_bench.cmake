# A plain timing program: a global hot key's latency from `xdotool key` to the shortcut's triggered(), against the
# same kind of key to the program's focused window; needs an X display (xvfb-run).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_HOTKEYS_BENCH_XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(vz_hotkeys_bench hotkeys_bench.cpp hotkey_sampling.h percentile.h temporary_home.h)
target_link_libraries(vz_hotkeys_bench PRIVATE vz_base vz_ui_shortcuts PkgConfig::VZ_HOTKEYS_BENCH_XCB Qt5::Gui)

# The same global hot key with the settings' Hotkeys page shown against hidden, in one run: every row's field hears
# each key the keyboard layer catches.
add_executable(vz_hotkeys_page_bench hotkeys_page_bench.cpp hotkey_sampling.h percentile.h temporary_home.h)
target_link_libraries(vz_hotkeys_page_bench PRIVATE vz_base vz_ui_settings_page vz_ui_settings_hotkeys vz_ui_shortcuts
    vz_ui_application vz_ui_theme vz_ui_svg_icon vz_resources_themes vz_resources_fonts vz_core_root vz_facades
    PkgConfig::VZ_HOTKEYS_BENCH_XCB Qt5::Widgets)
