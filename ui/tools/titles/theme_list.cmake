# The title theme chooser: the box with the current theme's picture, the list it drops down and the list's cards,
# one per title design.
vz_add_library(vz_ui_tools_titles_theme_list
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/theme_list.h ${CMAKE_CURRENT_SOURCE_DIR}/theme_list.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/theme_combo_box.h ${CMAKE_CURRENT_SOURCE_DIR}/theme_combo_box.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_tabs vz_ui_scrolling vz_ui_iconed_button vz_ui_labels vz_ui_controls vz_ui_types vz_ui_theme
        vz_ui_common vz_ui_application vz_ui_helpers)
