# A plain timing program: the background selection tab on a real engine root showing 200 backgrounds' thumbnails
# against ffmpeg scaling the same files, and importing a 2 GB movie against md5sum plus cp, with the longest stall
# of the interface thread meanwhile.
add_executable(vz_background_tab_bench ${CMAKE_CURRENT_LIST_DIR}/background_tab_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/elapsed.h ${CMAKE_CURRENT_LIST_DIR}/run_until.h ${CMAKE_CURRENT_LIST_DIR}/temporary_home.h)
target_link_libraries(vz_background_tab_bench PRIVATE vz_base vz_ui_tools_vb_selection_tab vz_ui_tools_vb_list_view
    vz_ui_tools_vb_list_model vz_ui_tools_vb_thumbnails vz_ui_tools_vb_list_interfaces vz_ui_application vz_ui_theme
    vz_ui_common vz_ui_svg_icon vz_ui_svg_icon_object vz_ui_controls vz_ui_helpers vz_ui_types vz_resources_themes
    vz_resources_legacy_icons vz_resources_fonts vz_resources_images vz_facades vz_core_root vz_virtual_device
    vz_core_video_driver vz_video_core vz_video vz_box_collection vz_box vz_layer vz_player vz_playlist
    vz_object_controller vz_source vz_source_info vz_virtual_background vz_portrait_matting vz_settings vz_misc
    vz_log Qt5::Widgets)
