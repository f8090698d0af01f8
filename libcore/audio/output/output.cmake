# The device monitor hears of device changes from the sound server layer, which the output plays through as well.
target_link_libraries(vz_audio_devices PRIVATE vz_platform_audio vz_log)
