# The call's picture above the chat and the bar of call buttons that lies over it (and over the full-screen call
# window's picture).

# The call control bar with its icons (made by video_preview/call_control_images/make_call_control_icons.py), which
# it registers itself.
qt5_add_resources(vz_ui_im_call_control_images
    ${CMAKE_CURRENT_SOURCE_DIR}/video_preview/call_control_images/call_control_images.qrc)
set_source_files_properties(${vz_ui_im_call_control_images} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
vz_add_library(vz_ui_im_control_panel
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/video_preview/call_control_images.h
        ${CMAKE_CURRENT_SOURCE_DIR}/video_preview/call_control_images.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/video_call/control_panel.h
        ${CMAKE_CURRENT_SOURCE_DIR}/video_call/control_panel.cpp
        ${vz_ui_im_call_control_images}
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_video vz_ui_iconed_button vz_ui_controls vz_ui_roll_frame vz_ui_types)

# The call above the chat: the peer's picture at 16:9 through the renderer of the video core's back-end, with the
# control bar over it.
vz_add_library(vz_ui_im_video_preview
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/video_preview/fitted_rect.h
        ${CMAKE_CURRENT_SOURCE_DIR}/video_preview/fitted_rect.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/video_preview/video_preview.h
        ${CMAKE_CURRENT_SOURCE_DIR}/video_preview/video_preview.cpp
    PUBLIC vz_ui_im_control_panel Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_im_renderer vz_ui_im_renderer_gl vz_ui_im_renderer_vulkan vz_ui_im_fullscreen vz_facades vz_im
        vz_ui_types)
