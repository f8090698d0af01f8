# The web-video kind, over the web-video back-end.
target_sources(vz_source PRIVATE ${CMAKE_CURRENT_LIST_DIR}/youtube_source.h ${CMAKE_CURRENT_LIST_DIR}/youtube_source.cpp)
target_link_libraries(vz_source PRIVATE vz_youtube vz_audio_helpers vz_media)
