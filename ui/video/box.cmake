# The scene tile: the shared outline cache, the add button of an empty slot, the scene's preview and outline, and
# the tile that stacks them with its hover buttons, drops, drag and scene hotkeys. The tile's menus come from the
# strip's menu library.
set(vz_box_dir ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_video_box
    SOURCES ${vz_box_dir}/borderer.h ${vz_box_dir}/borderer.cpp
        ${vz_box_dir}/plus_button.h ${vz_box_dir}/plus_button.cpp
        ${vz_box_dir}/box_renderer.h ${vz_box_dir}/box_renderer.cpp
        ${vz_box_dir}/box_border.h ${vz_box_dir}/box_border.cpp
        ${vz_box_dir}/box.h ${vz_box_dir}/box.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_controls
    PRIVATE vz_ui_video_box_menus vz_ui_video_overlays vz_ui_buttons vz_ui_iconed_button vz_ui_shortcuts
        vz_ui_application vz_ui_theme vz_ui_common vz_ui_types vz_ui_fonts vz_ui_helpers vz_ui_common_helpers
        vz_ui_svg_icon_object vz_feature vz_log vz_misc vz_box vz_layer vz_player vz_playlist vz_source_info
        vz_object_controller)
