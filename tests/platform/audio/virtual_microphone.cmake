# The virtual microphone node on a private PipeWire session, fed through the engine's driver.
vz_add_test(platform_audio_virtual_microphone_test CONCURRENCY SOURCES virtual_microphone_test.cpp
    LIBS vz_platform_virtual_microphone vz_audio_driver Qt5::Core)
# The node's buffer between the engine's blocks and the node's cycles, in simulated time.
vz_add_test(platform_audio_jitter_buffer_test SOURCES jitter_buffer_test.cpp LIBS vz_platform_virtual_microphone)
