# The selected effects: an effect's row and a pack's foldable section.
set(vz_tools_effects_selected_dir ${CMAKE_CURRENT_SOURCE_DIR})
vz_add_library(vz_ui_tools_effects_selected_rows
    SOURCES ${vz_tools_effects_selected_dir}/expander.h ${vz_tools_effects_selected_dir}/expander.cpp
        ${vz_tools_effects_selected_dir}/selected_effect_widget.h
        ${vz_tools_effects_selected_dir}/selected_effect_widget.cpp
        ${vz_tools_effects_selected_dir}/selected_thumbnail_size_p.h
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_drag_and_drop
    PRIVATE vz_ui_iconed_button vz_ui_controls vz_ui_common vz_ui_theme vz_ui_application vz_ui_types)
