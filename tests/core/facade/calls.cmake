# The calls facade on the messaging tests' signed-in engine, against the web API and messaging stand-ins: views of a
# contact's line and their reports, hanging up, the outcome of a refused call, the mute, the invitations and the
# program's own picture.
vz_add_test(calls_facade_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calls_fixture.h ${CMAKE_CURRENT_SOURCE_DIR}/calls_test.cpp
    LIBS vz_test_im_fixture vz_facades vz_core_root vz_video_call_factory vz_im_core vz_test_support Qt5::Gui Qt5::Test
    DEPENDS vezmora-p2p)
# Against contact B as the real WebRTC peer (tests/support/webrtc_call_peer.py) over a veth pair of a private
# network: the placed call connects with B's pictures at the view and ends for B when the view hangs up.
vz_add_test(calls_facade_peer_test
    TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calls_fixture.h ${CMAKE_CURRENT_SOURCE_DIR}/calls_peer_test.cpp
    LIBS vz_test_im_fixture vz_facades vz_core_root vz_video_call_factory vz_im_core vz_test_support Qt5::Gui Qt5::Test
    DEPENDS vezmora-p2p)
# The program's own picture made and destroyed while the video thread hands it frames; also in the ThreadSanitizer
# tree.
vz_add_test(calls_facade_threads_test CONCURRENCY
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calls_threads_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_settings vz_misc vz_log vz_test_support
         Threads::Threads Qt5::Core Qt5::Gui Qt5::Test)
# The same on the Vulkan back-end (lavapipe under the validation layer), where each composed frame becomes one of four
# pooled textures on the render task thread: made and destroyed while conversions are in flight, and every texture
# held without holding up the video thread; also in the ThreadSanitizer tree.
vz_add_test(calls_facade_vulkan_threads_test CONCURRENCY
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/calls_vulkan_threads_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_settings vz_misc vz_log vz_media
         vz_test_support Threads::Threads Qt5::Core Qt5::Gui Qt5::Test
    ENV VZ_VULKAN_MODULES=${VZ_VULKAN_SHADER_MODULES_DIR}
    TIMEOUT 120)
