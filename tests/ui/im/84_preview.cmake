# The call control bar and the call above the chat on a signed-in engine with B's call line.
set(vz_ui_im_call_widgets_test_libs vz_test_im_fixture vz_ui_im_video_preview vz_ui_im_fullscreen vz_ui_im_renderer
    vz_ui_im_control_panel vz_ui_iconed_button vz_ui_roll_frame
    vz_ui_controls vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon vz_ui_helpers vz_ui_types
    vz_resources_themes vz_resources_fonts vz_resources_legacy_icons vz_test_support Qt5::Widgets Qt5::Test)
set(vz_ui_im_call_widgets_test_sources ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    video_preview/call_widgets_fixture.h)
vz_add_test(ui_im_control_panel_test
    SOURCES ${vz_ui_im_call_widgets_test_sources} video_preview/control_panel_test.cpp
    LIBS ${vz_ui_im_call_widgets_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_video_preview_test
    SOURCES ${vz_ui_im_call_widgets_test_sources} video_preview/video_preview_test.cpp
    LIBS ${vz_ui_im_call_widgets_test_libs}
    ENV QT_FONT_DPI=72)
# Pictures of the preview and of the bar in each state, in both themes, at 100 % and at 200 %.
vz_add_test(ui_im_call_pictures_100_test
    SOURCES ${vz_ui_im_call_widgets_test_sources} video_preview/call_pictures.h video_preview/call_pictures_100_test.cpp
    LIBS ${vz_ui_im_call_widgets_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_call_pictures_200_test
    SOURCES ${vz_ui_im_call_widgets_test_sources} video_preview/call_pictures.h video_preview/call_pictures_200_test.cpp
    LIBS ${vz_ui_im_call_widgets_test_libs}
    ENV QT_FONT_DPI=144)
# B's call answered by a real WebRTC peer inside a private network: B's picture in the preview at 16:9, the
# full-screen bar hiding 3 s after the last movement, hang-up ending B's session; pictures at 100 % and at 200 %.
foreach(vz_ui_im_preview_scale 100 200)
    if(vz_ui_im_preview_scale EQUAL 100)
        set(vz_ui_im_preview_dpi 72)
    else()
        set(vz_ui_im_preview_dpi 144)
    endif()
    vz_add_test(ui_im_call_connected_${vz_ui_im_preview_scale}_test
        SOURCES ${vz_ui_im_call_widgets_test_sources} video_preview/call_pictures.h video_preview/call_connected.h
            messaging_fixture_calls.h
            video_preview/call_connected_${vz_ui_im_preview_scale}_test.cpp
        LIBS ${vz_ui_im_call_widgets_test_libs}
        DEPENDS vezmora-p2p
        ENV QT_FONT_DPI=${vz_ui_im_preview_dpi})
endforeach()
# The preview on an engine composing on OpenGL (Mesa on the entry's X display) and on Vulkan (lavapipe under the
# validation layer): the back-end's renderer, named for the log, drawing the noise while B's call connects.
# The OpenGL entry starts as the program and the renderers' tests do: OpenGL 3.3 core contexts that share with the
# global share context.
vz_add_test(ui_im_preview_on_opengl_test
    SOURCES renderer/renderer_start.cpp video_preview/call_widgets_fixture.h video_preview/call_pictures.h
        video_preview/preview_on_gpu.h video_preview/preview_on_opengl_test.cpp
    LIBS ${vz_ui_im_call_widgets_test_libs} vz_ui_im_renderer_gl vz_gl
    XVFB
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_preview_on_vulkan_test
    SOURCES ${vz_ui_im_call_widgets_test_sources} video_preview/call_pictures.h video_preview/preview_on_gpu.h
        video_preview/preview_on_vulkan_test.cpp
    LIBS ${vz_ui_im_call_widgets_test_libs} vz_ui_im_renderer_vulkan vz_settings
    ENV QT_FONT_DPI=72 VZ_VULKAN_MODULES=${VZ_VULKAN_SHADER_MODULES_DIR}
    TIMEOUT 120)
# B's call answered by the real peer with the engine on OpenGL and on Vulkan: B's texture frames show B's picture in
# the preview's renderer on screen. It starts as the program does (renderer/renderer_start.cpp).
vz_add_test(ui_im_call_connected_gpu_test
    SOURCES renderer/renderer_start.cpp video_preview/call_widgets_fixture.h video_preview/call_pictures.h
        video_preview/call_connected.h video_preview/preview_on_gpu.h messaging_fixture_calls.h
        video_preview/call_connected_gpu_test.cpp
    LIBS ${vz_ui_im_call_widgets_test_libs} vz_ui_im_renderer_gl vz_ui_im_renderer_vulkan vz_gl vz_settings
    DEPENDS vezmora-p2p
    XVFB
    ENV QT_FONT_DPI=72 VZ_VULKAN_MODULES=${VZ_VULKAN_SHADER_MODULES_DIR}
    TIMEOUT 120)
