# The sound server layer (devices, change events, playback) on real servers: pipewire-pulse on a private PipeWire
# session, and a plain "pulseaudio -n" of the test's own.
vz_add_test(platform_audio_pulse_test CONCURRENCY
    SOURCES devices_test.cpp playback_stream_test.cpp
    LIBS vz_platform_audio TIMEOUT 90)
