# The capture side of the microphones: the capture microphone with its ring, the capture manager that lists and
# opens the sound server's sources, and the capture device with its format receiver. The engine's capture stream is
# built here too, since the capture manager creates it.
find_package(Qt5 5.15 REQUIRED COMPONENTS Multimedia)
# The engine's microphones and their tests link this library from other folders; QAudioFormat is the only part of
# Qt Multimedia used, as a plain value.
get_target_property(vz_multimedia_global Qt5::Multimedia IMPORTED_GLOBAL)
if(NOT vz_multimedia_global)
    set_target_properties(Qt5::Multimedia PROPERTIES IMPORTED_GLOBAL TRUE)
endif()

set(vz_microphones_dir ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_media_microphones
    SOURCES
        ${vz_microphones_dir}/status.h ${vz_microphones_dir}/status.cpp
        ${vz_microphones_dir}/callback.h
        ${vz_microphones_dir}/i_microphone.h
        ${vz_microphones_dir}/microphone.h ${vz_microphones_dir}/microphone.cpp
        ${vz_microphones_dir}/deleter.h ${vz_microphones_dir}/deleter.cpp
        ${vz_microphones_dir}/capture_manager.h ${vz_microphones_dir}/capture_manager.cpp
        ${vz_microphones_dir}/device.h ${vz_microphones_dir}/device.cpp
        ${vz_microphones_dir}/receiver.h ${vz_microphones_dir}/receiver.cpp
        ${PROJECT_SOURCE_DIR}/libcore/audio/microphone/device_stream.h
        ${PROJECT_SOURCE_DIR}/libcore/audio/microphone/device_stream.cpp
    PUBLIC Qt5::Core Qt5::Multimedia vz_audio_buffers vz_audio_helpers
    PRIVATE vz_log vz_feature vz_platform_audio vz_platform_audio_capture)
