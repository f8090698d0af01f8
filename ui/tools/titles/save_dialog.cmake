# The dialog in which a title's name is typed: saving, renaming a title, renaming a saved theme.
vz_add_library(vz_ui_tools_titles_save_dialog
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/save_dialog.h ${CMAKE_CURRENT_SOURCE_DIR}/save_dialog.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_common
    PRIVATE vz_ui_buttons vz_ui_line_edit vz_ui_labels vz_ui_controls vz_ui_types vz_ui_theme vz_ui_application
        vz_ui_helpers)
