# The streaming error box: the message of a failed streaming-service request and its help link.
vz_add_library(vz_ui_rtmp_connect_error
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/error.h ${CMAKE_CURRENT_SOURCE_DIR}/error.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_dialogs
    PRIVATE vz_ui_iconed_button vz_ui_controls vz_ui_common vz_ui_types vz_ui_theme vz_ui_application)
