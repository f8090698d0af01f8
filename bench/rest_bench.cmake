# A plain timing program: the program's CPU at rest (empty and loaded scene, shown and minimised) per thread, against
# a plain Qt window of the same size; needs a display (xvfb-run), openbox, xdotool, ffmpeg and python3-websockets.
pkg_check_modules(VZ_BENCH_REST_XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(vz_rest_bench rest_bench.cpp)
target_link_libraries(vz_rest_bench PRIVATE vz_base vz_test_support vz_settings PkgConfig::VZ_BENCH_REST_XCB
                                            Qt5::Widgets)
target_compile_definitions(vz_rest_bench PRIVATE VZ_BENCH_VEZMORA="$<TARGET_FILE:vezmora>"
                                                 VZ_BENCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(vz_rest_bench vezmora)
