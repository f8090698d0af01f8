# The drawing tool panel: the view over the drawing presenter, with its tool buttons and its menus of action boxes.
vz_add_library(vz_ui_tools_draw_widget
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/draw_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/draw_widget.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_tools_draw vz_ui_tools_draw_action_box vz_ui_tools_common vz_ui_tabs vz_ui_color vz_ui_menu
        vz_ui_buttons vz_ui_iconed_button vz_ui_text_edits vz_ui_line_edit vz_ui_check_box vz_ui_sliders vz_ui_labels
        vz_ui_controls vz_ui_shortcuts vz_ui_theme vz_ui_common vz_ui_application vz_ui_helpers vz_ui_types)
