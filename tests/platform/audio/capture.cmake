# Recording sources of real sound servers: pipewire-pulse on a private PipeWire session, and a plain PulseAudio
# daemon for the refused connection.
vz_add_test(platform_audio_capture_test LOCK media-pace
    SOURCES capture_stream_test.cpp ${PROJECT_SOURCE_DIR}/tests/libcore/media/microphones/sound_fixtures.h
        ${PROJECT_SOURCE_DIR}/tests/libcore/media/microphones/sound_fixtures.cpp
    LIBS vz_platform_audio_capture Qt5::Core)

# The capture thread's own main loop, on pipes and timers.
vz_add_test(platform_audio_capture_loop_test CONCURRENCY
    SOURCES capture_loop_test.cpp
    LIBS vz_platform_audio_capture)
