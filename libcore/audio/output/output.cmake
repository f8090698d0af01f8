# The playback output: one stream played on the chosen (or the default) device, on a thread of its own.
vz_add_library(vz_audio_output
    SOURCES output/output.h output/output.cpp output/io_device.h output/io_device.cpp
    PUBLIC Qt5::Core
    PRIVATE vz_audio_devices vz_audio_helpers vz_platform_audio vz_settings vz_log)
