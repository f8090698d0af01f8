# The call window of B's call on the signed-in engine: one window per call line, the own picture only while the
# window is large enough, full screen by double click and the full-screen key, closing that keeps the call; under
# openbox its frame, its raise and the whole screen in full screen; pictures of each state in both themes at 100 %
# and 200 %.
set(vz_ui_im_fullscreen_test_libs vz_ui_im_fullscreen vz_ui_im_renderer vz_ui_im_control_panel vz_ui_im_outside_text vz_test_im_fixture
    vz_ui_window vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon vz_ui_helpers vz_ui_types
    vz_resources_themes vz_resources_fonts vz_resources_legacy_icons vz_resources_images vz_test_support Qt5::Widgets
    Qt5::Test)
set(vz_ui_im_fullscreen_test_sources ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    fullscreen/fullscreen_fixture.h)
vz_add_test(ui_im_fullscreen_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} fullscreen/fullscreen_window_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs}
    ENV QT_FONT_DPI=72)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_UI_IM_FULLSCREEN_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
vz_add_test(ui_im_fullscreen_x11_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} fullscreen/fullscreen_x11_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs} PkgConfig::VZ_UI_IM_FULLSCREEN_TEST_XCB
    XVFB
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_fullscreen_pictures_100_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} fullscreen/fullscreen_pictures.h
        fullscreen/fullscreen_pictures_100_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_fullscreen_pictures_200_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} fullscreen/fullscreen_pictures.h
        fullscreen/fullscreen_pictures_200_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs}
    ENV QT_FONT_DPI=144)
# The window on each back-end the engine composes on: the painter, OpenGL (llvmpipe) and Vulkan (lavapipe under the
# validation layer), each showing the program's colour in the own picture's box.
# It starts as the program does, with OpenGL 3.3 core and the global share context (renderer/renderer_start.cpp).
vz_add_test(ui_im_fullscreen_backends_test
    SOURCES renderer/renderer_start.cpp fullscreen/fullscreen_fixture.h fullscreen/fullscreen_backends_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs} vz_ui_im_renderer_gl vz_ui_im_renderer_vulkan vz_gl vz_settings
    XVFB
    ENV QT_FONT_DPI=72 VZ_VULKAN_MODULES=${VZ_VULKAN_SHADER_MODULES_DIR}
    TIMEOUT 120)
# B's call connected with B as a real WebRTC peer in a private network: B's picture fitted, and in full screen the bar
# and the pointer hidden 3 s after the last movement; pictures at 100 % and 200 %.
foreach(vz_ui_im_fullscreen_scale 100 200)
    if(vz_ui_im_fullscreen_scale EQUAL 100)
        set(vz_ui_im_fullscreen_dpi 72)
    else()
        set(vz_ui_im_fullscreen_dpi 144)
    endif()
    vz_add_test(ui_im_fullscreen_peer_${vz_ui_im_fullscreen_scale}_test
        SOURCES ${vz_ui_im_fullscreen_test_sources} fullscreen/fullscreen_peer.h
            fullscreen/fullscreen_peer_${vz_ui_im_fullscreen_scale}_test.cpp
        LIBS ${vz_ui_im_fullscreen_test_libs} vz_ui_roll_frame
        DEPENDS vezmora-p2p
        ENV QT_FONT_DPI=${vz_ui_im_fullscreen_dpi})
endforeach()
# B's connected call on OpenGL (llvmpipe) and on Vulkan (lavapipe): B's texture frames show B's pattern on screen.
vz_add_test(ui_im_fullscreen_peer_gpu_test
    SOURCES renderer/renderer_start.cpp fullscreen/fullscreen_fixture.h fullscreen/fullscreen_peer.h
        fullscreen/fullscreen_peer_gpu_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs} vz_ui_roll_frame vz_ui_im_renderer_gl vz_ui_im_renderer_vulkan vz_gl
        vz_settings
    DEPENDS vezmora-p2p
    XVFB
    ENV QT_FONT_DPI=72 VZ_VULKAN_MODULES=${VZ_VULKAN_SHADER_MODULES_DIR}
    TIMEOUT 180)
# The window closed, and the manager deleted, while the video thread hands the window composed frames; also in the
# ThreadSanitizer tree.
vz_add_test(ui_im_fullscreen_teardown_test CONCURRENCY
    SOURCES ${vz_ui_im_fullscreen_test_sources} fullscreen/fullscreen_teardown_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs}
    ENV QT_FONT_DPI=72)
