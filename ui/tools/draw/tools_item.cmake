# The small picture buttons of the drawing panel's item boxes.
vz_add_library(vz_ui_tools_draw_item
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tools_item.h ${CMAKE_CURRENT_SOURCE_DIR}/tools_item.cpp
    PUBLIC vz_ui_controls Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE Qt5::Svg vz_ui_iconed_button vz_ui_common vz_ui_theme vz_ui_helpers)
