# The effects browser: its presenter (what the pane shows, the tiles' clicks on the stack, the seen new-item marks,
# the imports) over the view's interface, and the pane with its top bar, pack list, grid and not-found page.
set(vz_tools_effects_browser_dir ${CMAKE_CURRENT_SOURCE_DIR})
vz_add_library(vz_ui_tools_effects_browser_presenter
    SOURCES ${vz_tools_effects_browser_dir}/i_effects_view.h ${vz_tools_effects_browser_dir}/effects_presenter.h
        ${vz_tools_effects_browser_dir}/effects_presenter.cpp
    PUBLIC Qt5::Core vz_settings_types vz_ui_tools_effects_models
    PRIVATE Qt5::Widgets vz_ui_tools_effects_manager vz_ui_tools_effects_grid vz_ui_common_dialogs vz_ui_common_helpers
        vz_facades)
vz_add_library(vz_ui_tools_effects_browser
    SOURCES ${vz_tools_effects_browser_dir}/effects_top_bar.h ${vz_tools_effects_browser_dir}/effects_top_bar.cpp
        ${vz_tools_effects_browser_dir}/effects_view.h ${vz_tools_effects_browser_dir}/effects_view.cpp
        ${vz_tools_effects_browser_dir}/help_tooltip_widget.h ${vz_tools_effects_browser_dir}/help_tooltip_widget.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_tools_effects_browser_presenter
    PRIVATE vz_ui_tools_effects_pack_list vz_ui_tools_effects_pack_list_presenter vz_ui_tools_effects_grid
        vz_ui_tools_effects_manager vz_ui_tools_common vz_ui_line_edit vz_ui_menu vz_ui_scrolling vz_ui_iconed_button
        vz_ui_popups vz_ui_buttons vz_ui_controls vz_ui_common_helpers vz_ui_common vz_ui_theme vz_ui_application vz_ui_types)
