# B's call against B as a real WebRTC peer in a private network, on the software renderers: what B receives of the
# program.
vz_add_test(ui_im_call_peer_program_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} call_peer/call_peer_fixture.h messaging_fixture_calls.h
        call_peer/program_to_peer_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs}
    DEPENDS vezmora-p2p
    ENV QT_FONT_DPI=72)
# B's process killed while the call runs: the call ends, and its window closes 30 s later.
vz_add_test(ui_im_call_peer_gone_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} call_peer/call_peer_fixture.h messaging_fixture_calls.h
        call_peer/peer_gone_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs}
    DEPENDS vezmora-p2p
    ENV QT_FONT_DPI=72)
# B's pictures of an odd size, resized mid-call, stopping, and at 3840x2160: fitted in B's window and the chat's
# preview, the noise while none come, the memory flat.
vz_add_test(ui_im_call_peer_pictures_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} call_peer/call_peer_fixture.h messaging_fixture_calls.h
        call_peer/peer_pictures_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs}
    DEPENDS vezmora-p2p
    ENV QT_FONT_DPI=72)
