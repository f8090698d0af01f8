# The voice effects, the rooms, the effect catalogue and the equaliser, with the spectral helpers and the sound
# reader they are built on.
vz_add_library(vz_audio_effects
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/../helpers/spectral.h
        ${CMAKE_CURRENT_LIST_DIR}/../helpers/spectral.cpp
        ${CMAKE_CURRENT_LIST_DIR}/../helpers/wave_reader.h
        ${CMAKE_CURRENT_LIST_DIR}/../helpers/wave_reader.cpp
    PUBLIC vz_audio_helpers Qt5::Core)
