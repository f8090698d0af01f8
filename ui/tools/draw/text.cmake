# The text tool panel: the view with its presenter over one text object of a scene.
vz_add_library(vz_ui_tools_text
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/i_text_view.h
        ${CMAKE_CURRENT_SOURCE_DIR}/text_presenter.h ${CMAKE_CURRENT_SOURCE_DIR}/text_presenter.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/text_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/text_widget.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_feature vz_ui_tool_expander vz_ui_tools_common vz_ui_fonts_combo_box vz_ui_combo_box
        vz_ui_combo_box_list vz_ui_color vz_ui_menu vz_ui_buttons vz_ui_iconed_button vz_ui_text_edits
        vz_ui_line_edit vz_ui_check_box vz_ui_sliders vz_ui_labels vz_ui_scrolling vz_ui_controls vz_ui_popups
        vz_ui_theme vz_ui_common vz_ui_application vz_ui_helpers vz_ui_types)
