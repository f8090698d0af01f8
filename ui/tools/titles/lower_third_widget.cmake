# The titles panel: its presenter over the Objects facade, the list of title editors with the "Add a new Title" row,
# their fold states per scene and the shortcut that shows or hides the next title.
vz_add_library(vz_ui_tools_titles_lower_third
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/i_lower_third_view.h
        ${CMAKE_CURRENT_SOURCE_DIR}/lower_third_presenter.h ${CMAKE_CURRENT_SOURCE_DIR}/lower_third_presenter.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/empty_element.h
        ${CMAKE_CURRENT_SOURCE_DIR}/lower_third_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/lower_third_widget.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_tools_titles_preset_view vz_facades vz_ui_shortcuts vz_ui_settings vz_ui_tools_common
        vz_ui_iconed_button vz_ui_scrolling vz_ui_controls vz_ui_theme vz_ui_common vz_ui_application vz_ui_helpers
        vz_ui_types)
