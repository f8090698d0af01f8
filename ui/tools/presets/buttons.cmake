# The small buttons at the end of a layer row (lock, eye, menus, virtual background, properties, remove) and the
# two strips that lay them out for the row's panel.
set(vz_presets_buttons_dir ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_presets_buttons
    SOURCES ${vz_presets_buttons_dir}/layer_buttons.h ${vz_presets_buttons_dir}/layer_buttons.cpp
        ${vz_presets_buttons_dir}/layer_button_strips.h ${vz_presets_buttons_dir}/layer_button_strips.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_iconed_button
    PRIVATE vz_facades vz_ui_source_menu vz_ui_video_playlist_menu vz_ui_video_playlist vz_ui_crop_presentation
        vz_ui_common_helpers vz_ui_menu vz_ui_controls vz_ui_common vz_ui_application vz_ui_types vz_core_root
        vz_video_core vz_box vz_layer vz_player vz_playlist vz_source_info vz_metrics vz_virtual_background)
