# B's call against B as a real WebRTC peer in a private network, on the software renderers: what B receives of the
# program.
vz_add_test(ui_im_call_peer_program_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} call_peer/call_peer_fixture.h messaging_fixture_calls.h
        call_peer/program_to_peer_test.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs}
    DEPENDS vezmora-p2p
    ENV QT_FONT_DPI=72)
# B's process killed while the call runs or in the middle of ICE: the call ends (the banner says it failed), and its
# window and the chat's preview close 30 s later.
vz_add_test(ui_im_call_peer_gone_test
    SOURCES ${vz_ui_im_fullscreen_test_sources} call_peer/call_peer_fixture.h messaging_fixture_calls.h
        call_peer/peer_gone_test.cpp
    LIBS vz_ui_im_main_widget ${vz_ui_im_fullscreen_test_libs}
    DEPENDS vezmora-p2p
    ENV QT_FONT_DPI=72)
# B's voice in the program's sound as the virtual microphone gives it another application, taken out and brought
# back by the call bar's mute button, while B hears the program without its own voice.
vz_add_test(ui_im_call_peer_mute_test LOCK media-pace
    SOURCES ${vz_ui_im_fullscreen_test_sources} call_peer/call_peer_fixture.h messaging_fixture_calls.h
        call_peer/peer_mute_test.cpp ${PROJECT_SOURCE_DIR}/tests/core/facade/audio_player_sounds.h
        ${PROJECT_SOURCE_DIR}/tests/libcore/media/microphones/sound_fixtures.h
        ${PROJECT_SOURCE_DIR}/tests/libcore/media/microphones/sound_fixtures.cpp
    LIBS ${vz_ui_im_fullscreen_test_libs} vz_ui_iconed_button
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
