# The voice effects, the rooms, the effect catalogue and the equaliser, with the spectral helpers and the sound
# reader they are built on.
set(vz_audio_effects_sources)
foreach(name effect.h group.cpp filter.h filter.cpp flanger.h flanger.cpp pitch_scale.h pitch_scale.cpp
        reverb_tail.h reverb_tail.cpp noise.h noise.cpp sound.h sound.cpp monster.h monster.cpp vocoder.h
        vocoder.cpp environment.h environment.cpp)
    list(APPEND vz_audio_effects_sources ${CMAKE_CURRENT_LIST_DIR}/${name})
endforeach()
vz_add_library(vz_audio_effects
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/../helpers/spectral.h
        ${CMAKE_CURRENT_LIST_DIR}/../helpers/spectral.cpp
        ${CMAKE_CURRENT_LIST_DIR}/../helpers/wave_reader.h
        ${CMAKE_CURRENT_LIST_DIR}/../helpers/wave_reader.cpp
        ${vz_audio_effects_sources}
    PUBLIC vz_audio_helpers Qt5::Core)
