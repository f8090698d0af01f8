# The movie kind plays a file through the movie facade.
if(TARGET vz_movie)
    target_sources(vz_source PRIVATE ${CMAKE_CURRENT_LIST_DIR}/movie_source.h ${CMAKE_CURRENT_LIST_DIR}/movie_source.cpp)
    target_link_libraries(vz_source PRIVATE vz_movie vz_log)
endif()
