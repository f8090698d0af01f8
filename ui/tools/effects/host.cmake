# The effects panel as the properties area places it: the panel's manager for the selected stack and the browser
# over the selected effects in a splitter whose split, with the manager's answers, is kept in the interface's
# settings.
vz_add_library(vz_ui_tools_effects_host
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/effects_main_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/effects_main_widget.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_app_settings
    PRIVATE vz_ui_tools_effects_browser vz_ui_tools_effects_selected vz_ui_tools_effects_manager
        vz_ui_tools_effects_models vz_ui_containers_controls vz_ui_settings vz_ui_application vz_ui_types)
