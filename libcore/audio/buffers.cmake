# The sliding window and the delay line are plain helpers of the effects' signal paths; the queue and the
# timestamped ring lock with Qt's read-write lock and carry sound between capture threads and the mix.
target_sources(vz_audio_helpers PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sliding_buffer.h ${CMAKE_CURRENT_LIST_DIR}/sliding_buffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/delay_line.h ${CMAKE_CURRENT_LIST_DIR}/delay_line.cpp)

vz_add_library(vz_audio_buffers
    SOURCES queue.h queue.cpp buffer.h buffer.cpp i_stream.h i_source_object.h i_audio_input.h
        i_custom_audio_render.h i_render_stream.h
    PUBLIC Qt5::Core vz_audio_helpers)
