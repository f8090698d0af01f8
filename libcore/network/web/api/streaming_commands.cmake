# The streaming-service commands: Facebook, Twitch and YouTube stream information, the lists of the streaming
# window and the YouTube thumbnail upload. The upload's address comes from the link catalogue.
target_sources(vz_web_api PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/streaming_command_body.h
    ${CMAKE_CURRENT_LIST_DIR}/get_facebook_stream_destinations_command.h
    ${CMAKE_CURRENT_LIST_DIR}/get_facebook_stream_destinations_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/get_facebook_stream_info_command.h
    ${CMAKE_CURRENT_LIST_DIR}/get_facebook_stream_info_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/get_twitch_game_name_list.h
    ${CMAKE_CURRENT_LIST_DIR}/get_twitch_game_name_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/get_twitch_server_list_command.h
    ${CMAKE_CURRENT_LIST_DIR}/get_twitch_server_list_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/get_twitch_stream_info_command.h
    ${CMAKE_CURRENT_LIST_DIR}/get_twitch_stream_info_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/get_youtube_stream_info_command.h
    ${CMAKE_CURRENT_LIST_DIR}/get_youtube_stream_info_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/get_youtube_video_categories_command.h
    ${CMAKE_CURRENT_LIST_DIR}/get_youtube_video_categories_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/upload_youtube_thumbnail_command.h
    ${CMAKE_CURRENT_LIST_DIR}/upload_youtube_thumbnail_command.cpp)
target_link_libraries(vz_web_api PRIVATE vz_urls)
