# The drawing panel's menu content: a scrolling grid of tools items with an optional add button.
vz_add_library(vz_ui_tools_draw_action_box
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/action_box.h ${CMAKE_CURRENT_SOURCE_DIR}/action_box.cpp
    PUBLIC vz_ui_tools_draw_item vz_ui_menu Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_buttons vz_ui_scrolling vz_ui_common vz_ui_helpers)
