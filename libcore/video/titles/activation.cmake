# Bringing titles on air and off, with their timers, and moving and resizing the title on air with the mouse.
vz_add_library(vz_title_activation
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/activation_deactivation_manager.h
        ${CMAKE_CURRENT_SOURCE_DIR}/activation_deactivation_manager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/movement_resizing_handler.h
        ${CMAKE_CURRENT_SOURCE_DIR}/movement_resizing_handler.cpp
    PUBLIC vz_title_records vz_mouse Qt5::Core
    PRIVATE vz_misc vz_log)
