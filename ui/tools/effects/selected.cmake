# The selected effects: the presenter that turns the mirror of the panel's stack into rows (the stack's order or
# grouped by pack) and the pane with its rows, foldable pack sections and menu.
set(vz_tools_effects_selected_dir ${CMAKE_CURRENT_SOURCE_DIR})
vz_add_library(vz_ui_tools_effects_selected_presenter
    SOURCES ${vz_tools_effects_selected_dir}/i_selected_effects_view.h
        ${vz_tools_effects_selected_dir}/selected_effects_presenter.h
        ${vz_tools_effects_selected_dir}/selected_effects_presenter.cpp
    PUBLIC Qt5::Core Qt5::Gui vz_ui_tools_effects_models vz_ui_tools_effects_manager
    PRIVATE vz_ui_effects_thumbnails vz_ui_settings)
# The rows alone: an effect's row and a pack's foldable section.
vz_add_library(vz_ui_tools_effects_selected_rows
    SOURCES ${vz_tools_effects_selected_dir}/expander.h ${vz_tools_effects_selected_dir}/expander.cpp
        ${vz_tools_effects_selected_dir}/selected_effect_widget.h
        ${vz_tools_effects_selected_dir}/selected_effect_widget.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_drag_and_drop vz_ui_tools_effects_sizes
    PRIVATE vz_ui_iconed_button vz_ui_controls vz_ui_common vz_ui_theme vz_ui_application vz_ui_types)
vz_add_library(vz_ui_tools_effects_selected
    SOURCES ${vz_tools_effects_selected_dir}/selected_effects_list_view.h
        ${vz_tools_effects_selected_dir}/selected_effects_list_view.cpp
        ${vz_tools_effects_selected_dir}/selected_effects_view.h
        ${vz_tools_effects_selected_dir}/selected_effects_view.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_tools_effects_selected_presenter vz_ui_tools_effects_selected_rows
        vz_ui_drag_and_drop
    PRIVATE vz_ui_iconed_button vz_ui_buttons vz_ui_controls vz_ui_menu vz_ui_scrolling vz_ui_common vz_ui_theme
        vz_ui_application vz_ui_types)
