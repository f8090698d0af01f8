# A plain timing program: the RTMP settings page's 200 server rows rebuilt after one change of the stored list,
# against a QListWidget refilled with the same 200 items; offscreen unless a display is set.
add_executable(vz_rtmp_page_bench ${CMAKE_CURRENT_LIST_DIR}/rtmp_page_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/elapsed.h
                                  ${CMAKE_CURRENT_LIST_DIR}/percentile.h ${CMAKE_CURRENT_LIST_DIR}/temporary_home.h)
target_link_libraries(vz_rtmp_page_bench PRIVATE vz_base vz_ui_settings_page vz_ui_settings_codec vz_ui_application
    vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types vz_facades vz_core_root vz_virtual_device vz_core_video_driver
    vz_video_core vz_settings vz_misc vz_log vz_resources_themes vz_resources_fonts vz_resources_images
    vz_resources_legacy_icons Qt5::Widgets)
