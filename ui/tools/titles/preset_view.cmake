# The title editor: one title's theme, texts, fonts, colours, animation and hide-after time, folding to its header.
vz_add_library(vz_ui_tools_titles_preset_view
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/preset_view.h ${CMAKE_CURRENT_SOURCE_DIR}/preset_view.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_tools_titles_preset_presenter vz_ui_tools_titles_theme_list vz_ui_tools_titles_save_dialog
        vz_ui_settings vz_facades vz_ui_common_dialogs vz_ui_dialogs vz_ui_tool_expander vz_ui_fonts_combo_box
        vz_ui_combo_box vz_ui_combo_box_list vz_ui_color vz_ui_menu vz_ui_buttons vz_ui_iconed_button
        vz_ui_text_edits vz_ui_line_edit vz_ui_check_box vz_ui_labels vz_ui_controls vz_ui_popups vz_ui_theme
        vz_ui_common vz_ui_application vz_ui_helpers vz_ui_types)
