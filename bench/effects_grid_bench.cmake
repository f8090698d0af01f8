# A plain timing program: opening the effects panel's grid with 5,000 effects until the first screen has its
# thumbnails, against a plain QListView in icon mode with the same names and pictures, and the thumbnails read when
# scrolling back over seen screens; needs a display (xvfb-run).
add_executable(vz_effects_grid_bench ${CMAKE_CURRENT_LIST_DIR}/effects_grid_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/elapsed.h
    ${CMAKE_CURRENT_LIST_DIR}/run_until.h)
target_link_libraries(vz_effects_grid_bench PRIVATE vz_base vz_ui_tools_effects_grid vz_ui_tools_effects_tile
    vz_ui_tools_effects_sizes vz_ui_tools_effects_models vz_ui_effects_thumbnails vz_ui_effects_marks
    vz_ui_item_grid_layouts vz_ui_new_item_notification vz_ui_tools_common vz_ui_buttons vz_ui_iconed_button
    vz_ui_line_edit vz_ui_drop_down_button vz_ui_controls vz_ui_popups vz_ui_common_helpers vz_ui_application
    vz_ui_theme vz_ui_common vz_ui_svg_icon vz_ui_svg_icon_object vz_ui_helpers vz_ui_types vz_feature
    vz_resources_themes vz_resources_legacy_icons vz_resources_fonts vz_settings_types vz_log Qt5::Widgets)
