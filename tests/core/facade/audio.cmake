# The audio facade on a real engine root over a private PipeWire server with the capture tests' fake microphone:
# choosing and muting reach the mix, bad IDs are refused, an unplugged microphone stays safe to name, the mix's mute
# reaches the store, the playback device's stop arrives queued, a microphone's sync offset and voice effect reach it,
# and the playback and monitoring settings are the stored ones.
vz_add_test(facade_audio_test LOCK media-pace TIMEOUT 90
    SOURCES audio_test.cpp ${PROJECT_SOURCE_DIR}/tests/libcore/media/microphones/sound_fixtures.h
        ${PROJECT_SOURCE_DIR}/tests/libcore/media/microphones/sound_fixtures.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_audio_core vz_audio_microphones vz_settings
         vz_misc vz_test_support Qt5::Gui Qt5::Test Threads::Threads)
