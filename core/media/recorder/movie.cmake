# The movie back end: the output settings, the file writer on the platform's movie layer, and the recorder that
# feeds it from the sample sender on a thread of its own.
vz_add_library(vz_movie_recorder
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/state.h ${CMAKE_CURRENT_LIST_DIR}/dictionary.h
            ${CMAKE_CURRENT_LIST_DIR}/dictionary.cpp ${CMAKE_CURRENT_LIST_DIR}/writer.h
            ${CMAKE_CURRENT_LIST_DIR}/writer.cpp ${CMAKE_CURRENT_LIST_DIR}/recorder.h
            ${CMAKE_CURRENT_LIST_DIR}/recorder.cpp
    PUBLIC Qt5::Core vz_media vz_sample_sender vz_settings
    PRIVATE vz_log vz_platform_movie_writer Threads::Threads)
