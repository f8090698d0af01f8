# The compatible-applications tab: the connect page browser, made at the tab's first show.
vz_add_library(vz_ui_rtmp_connect_compatible_apps
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/compatible_apps.h ${CMAKE_CURRENT_SOURCE_DIR}/compatible_apps.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_connect_tab vz_ui_common_dialogs vz_log vz_ui_types)
