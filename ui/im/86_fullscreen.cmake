# The window a running call moves into, which can go full screen, and the manager that keeps one such window per
# call line.
vz_add_library(vz_ui_im_fullscreen
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/video_call/fullscreen_manager.h
        ${CMAKE_CURRENT_SOURCE_DIR}/video_call/fullscreen_manager.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/video_call/fullscreen_video_call.h
        ${CMAKE_CURRENT_SOURCE_DIR}/video_call/fullscreen_video_call.cpp
    PUBLIC vz_ui_window Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_im vz_ui_im_renderer vz_ui_im_renderer_gl vz_ui_im_renderer_vulkan
        vz_ui_im_control_panel vz_ui_im_outside_text vz_ui_common_helpers vz_ui_types)
