# Names and other outside text in the messaging widgets: kept apart from the sentence around them, cut short.
vz_add_library(vz_ui_im_outside_text
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/outside_text.h ${CMAKE_CURRENT_SOURCE_DIR}/outside_text.cpp
    PUBLIC Qt5::Core)
