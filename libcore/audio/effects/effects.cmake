# The voice effects, the rooms, the effect catalogue and the equaliser, with the spectral helpers and the sound
# reader they are built on.

# The catalogue's sounds are synthesised at build time (make_sounds.py) and compiled in as ":/sounds/...".
set(vz_audio_sounds_dir ${CMAKE_CURRENT_BINARY_DIR}/audio_sounds)
set(vz_audio_sound_files)
foreach(name darth_vader vocoder/blender vocoder/electro vocoder/fanfare vocoder/guitar vocoder/harmonica2
        vocoder/mosquito vocoder/perforator vocoder/phone vocoder/piano vocoder/pigs vocoder/suspense
        vocoder/synthesizer vocoder/violine)
    list(APPEND vz_audio_sound_files ${vz_audio_sounds_dir}/sounds/${name}.wav)
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
    OUTPUT ${vz_audio_sounds_dir}/vz_audio_sounds.qrc ${vz_audio_sound_files}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/make_sounds.py ${vz_audio_sounds_dir}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_sounds.py
    COMMENT "Synthesising the voice effects' sounds"
    VERBATIM)
set(vz_audio_sounds_cpp ${vz_audio_sounds_dir}/qrc_vz_audio_sounds.cpp)
add_custom_command(
    OUTPUT ${vz_audio_sounds_cpp}
    COMMAND Qt5::rcc --name vz_audio_sounds --output ${vz_audio_sounds_cpp} ${vz_audio_sounds_dir}/vz_audio_sounds.qrc
    DEPENDS ${vz_audio_sounds_dir}/vz_audio_sounds.qrc ${vz_audio_sound_files}
    WORKING_DIRECTORY ${vz_audio_sounds_dir}
    VERBATIM)
set_source_files_properties(${vz_audio_sounds_cpp} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON GENERATED ON)

set(vz_audio_effects_sources)
foreach(name effect.h group.cpp filter.h filter.cpp flanger.h flanger.cpp pitch_scale.h pitch_scale.cpp
        reverb_tail.h reverb_tail.cpp noise.h noise.cpp sound.h sound.cpp monster.h monster.cpp vocoder.h
        vocoder.cpp environment.h environment.cpp catalogue.h catalogue.cpp equalizer.h equalizer.cpp)
    list(APPEND vz_audio_effects_sources ${CMAKE_CURRENT_LIST_DIR}/${name})
endforeach()
vz_add_library(vz_audio_effects
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/../helpers/spectral.h
        ${CMAKE_CURRENT_LIST_DIR}/../helpers/spectral.cpp
        ${CMAKE_CURRENT_LIST_DIR}/../helpers/wave_reader.h
        ${CMAKE_CURRENT_LIST_DIR}/../helpers/wave_reader.cpp
        ${vz_audio_effects_sources}
        ${vz_audio_sounds_cpp}
    PUBLIC vz_audio_helpers Qt5::Core)
