# A plain timing program: the preset widget's update of a scene of 10 layers and 10 objects against deleting and
# making its rows anew, on the offscreen platform; and the full source menu built and shown against a plain QMenu
# tree of the same entries, under a display (xvfb-run), in a network namespace of its own for its NDI senders.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_PRESETS_BENCH_XCB REQUIRED IMPORTED_TARGET xcb xcb-randr xcb-composite)
set(vz_presets_bench_libs vz_facades vz_ui_presets_preset vz_ui_presets_header vz_ui_presets_items vz_ui_source_menu vz_ui_menu
    vz_ui_drag_and_drop vz_ui_scrolling vz_ui_buttons vz_ui_controls vz_ui_settings vz_ui_application vz_ui_theme
    vz_ui_shortcuts vz_ui_common vz_ui_common_helpers vz_ui_helpers vz_ui_types vz_core_root vz_virtual_device
    vz_core_video_driver vz_video_core vz_video vz_box_collection vz_box vz_layer vz_player vz_playlist vz_source
    vz_source_info vz_objects vz_object_controller vz_text vz_camera_hub vz_platform_capture vz_ndi vz_settings
    vz_feature vz_misc vz_urls vz_log vz_test_support vz_resources_themes vz_resources_legacy_icons
    vz_resources_fonts vz_resources_images PkgConfig::VZ_PRESETS_BENCH_XCB Qt5::Widgets)
add_executable(vz_presets_bench ${CMAKE_CURRENT_LIST_DIR}/presets_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/elapsed.h
                                ${CMAKE_CURRENT_LIST_DIR}/percentile.h ${CMAKE_CURRENT_LIST_DIR}/temporary_home.h)
target_link_libraries(vz_presets_bench PRIVATE vz_base ${vz_presets_bench_libs})
# The NDI runtime is found as ../lib/libvezmora-ndi.so beside the program's folder.
add_dependencies(vz_presets_bench vezmora-ndi)
