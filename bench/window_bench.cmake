# A plain timing program: start to first painted window of the program against a minimal Qt window, and the idle CPU
# of the shown window against the hidden engine rendering for one PipeWire reader; needs a display (xvfb-run).
pkg_check_modules(VZ_BENCH_WINDOW_XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(vz_window_bench window_bench.cpp)
target_link_libraries(vz_window_bench PRIVATE vz_base vz_test_support PkgConfig::VZ_BENCH_WINDOW_XCB Qt5::Widgets)
target_compile_definitions(vz_window_bench PRIVATE VZ_BENCH_VEZMORA="$<TARGET_FILE:vezmora>"
                                                   VZ_BENCH_EXTENSION_PROGRAM="$<TARGET_FILE:vezmora-camera-extension>")
add_dependencies(vz_window_bench vezmora vezmora-camera-extension)
