# The popups of incoming calls: one per caller, placed so that none covers another, answered through the calls.
vz_add_library(vz_ui_im_incoming_calls
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/video_call/incoming_calls_presenter.h
        ${CMAKE_CURRENT_SOURCE_DIR}/video_call/incoming_calls_presenter.cpp
    PUBLIC Qt5::Core Qt5::Gui
    PRIVATE vz_facades vz_ui_im_incoming_call vz_ui_types Qt5::Widgets)
