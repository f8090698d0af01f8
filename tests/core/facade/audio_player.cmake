# The audio player facade on a real engine root over a private PipeWire server: what it plays is recorded from the
# virtual microphone with pw-record; moves, removals, the equaliser and refused list files.
vz_add_test(facade_audio_player_test LOCK media-pace TIMEOUT 120
    SOURCES audio_player_test.cpp audio_player_sounds.h
        ${PROJECT_SOURCE_DIR}/tests/libcore/media/microphones/sound_fixtures.h
        ${PROJECT_SOURCE_DIR}/tests/libcore/media/microphones/sound_fixtures.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_audio_core vz_settings vz_misc
         vz_test_support Qt5::Gui Qt5::Test Threads::Threads)
