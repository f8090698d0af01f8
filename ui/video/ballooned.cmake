# The balloons of the lite top bar that edit the selected layer: its transform, its zoom and its colour adjustment,
# with the titled slider and number field they share; the scale behaviours come from the layer settings' value lists.
set(vz_ballooned_dir ${CMAKE_CURRENT_LIST_DIR}/ballooned)
vz_add_library(vz_ui_video_ballooned
    SOURCES ${vz_ballooned_dir}/balloon_looks.h ${vz_ballooned_dir}/edited_layer.h ${vz_ballooned_dir}/edited_layer.cpp
        ${vz_ballooned_dir}/number_edit_slider.h
        ${vz_ballooned_dir}/number_edit_slider.cpp ${vz_ballooned_dir}/transform.h ${vz_ballooned_dir}/transform.cpp
        ${vz_ballooned_dir}/zoom.h ${vz_ballooned_dir}/zoom.cpp ${vz_ballooned_dir}/palette.h
        ${vz_ballooned_dir}/palette.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_settings_types vz_ui_layer_settings_values vz_ui_crop_presentation vz_ui_scene_watchers vz_ui_common_helpers
        vz_ui_combo_box vz_ui_buttons vz_ui_iconed_button vz_ui_sliders vz_ui_text_edits vz_ui_line_edit vz_ui_controls
        vz_ui_svg_icon vz_ui_helpers vz_ui_theme vz_ui_common vz_ui_types vz_ui_application)
