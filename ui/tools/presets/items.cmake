# The rows of a preset: the panels a layer row hosts by the kind of its source, the layer's playlist view with its
# rows, the layer row and the object row.
set(vz_presets_items_dir ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_presets_items
    SOURCES ${vz_presets_items_dir}/layer_panels.h ${vz_presets_items_dir}/layer_panels.cpp
        ${vz_presets_items_dir}/video_playlist_item.h ${vz_presets_items_dir}/video_playlist_item.cpp
        ${vz_presets_items_dir}/video_playlist.h ${vz_presets_items_dir}/video_playlist.cpp
        ${vz_presets_items_dir}/layer_row_body.h
        ${vz_presets_items_dir}/video_layer_item.h ${vz_presets_items_dir}/video_layer_item.cpp
        ${vz_presets_items_dir}/video_object_item.h ${vz_presets_items_dir}/video_object_item.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_drag_and_drop
    PRIVATE vz_facades vz_ui_presets_rows vz_ui_presets_buttons vz_ui_tools_common vz_ui_source_menu vz_ui_video_playlist_menu
        vz_ui_video_playlist vz_ui_common_dialogs vz_ui_dialogs vz_ui_buttons vz_ui_sliders vz_ui_iconed_button
        vz_ui_controls vz_ui_common_helpers vz_ui_helpers vz_ui_common vz_ui_theme vz_ui_application vz_ui_types
        vz_core_root vz_video_core vz_box vz_layer vz_player vz_playlist vz_source vz_source_info vz_objects vz_log)
