# A plain timing program: the media gallery of 10,000 files to its first screen of thumbnails against a QListView in
# icon mode over the same files, with the most thumbnails asked for at once.
add_executable(vz_gallery_bench ${CMAKE_CURRENT_LIST_DIR}/gallery_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/elapsed.h
    ${CMAKE_CURRENT_LIST_DIR}/percentile.h ${CMAKE_CURRENT_LIST_DIR}/run_until.h
    ${CMAKE_CURRENT_LIST_DIR}/temporary_home.h)
target_link_libraries(vz_gallery_bench PRIVATE vz_base vz_ui_gallery_previews vz_ui_gallery_model vz_facades
    vz_gallery vz_thumbnails vz_ui_common_dialogs vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon
    vz_ui_svg_icon_object vz_ui_controls vz_ui_helpers vz_ui_types vz_resources_themes vz_resources_legacy_icons
    vz_resources_fonts vz_resources_images vz_misc vz_log Qt5::Widgets)
