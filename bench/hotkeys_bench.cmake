# A plain timing program: a global hot key's latency from `xdotool key` to the shortcut's triggered(), against the
# same kind of key to the program's focused window; needs an X display (xvfb-run).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_HOTKEYS_BENCH_XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(vz_hotkeys_bench hotkeys_bench.cpp percentile.h temporary_home.h)
target_link_libraries(vz_hotkeys_bench PRIVATE vz_base vz_ui_shortcuts PkgConfig::VZ_HOTKEYS_BENCH_XCB Qt5::Gui)
