# The instant-messaging and video-call commands, which read their answers into the messaging records.
set(vz_web_api_im_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(vz_web_api PRIVATE
    ${vz_web_api_im_dir}/answer_fields.h ${vz_web_api_im_dir}/answer_fields.cpp
    ${vz_web_api_im_dir}/get_contactlist_command.h ${vz_web_api_im_dir}/get_contactlist_command.cpp
    ${vz_web_api_im_dir}/contactlist_common_command.h ${vz_web_api_im_dir}/contactlist_common_command.cpp
    ${vz_web_api_im_dir}/messages_get_command.h ${vz_web_api_im_dir}/messages_get_command.cpp
    ${vz_web_api_im_dir}/send_message_command.h ${vz_web_api_im_dir}/send_message_command.cpp
    ${vz_web_api_im_dir}/end_video_call_command.h ${vz_web_api_im_dir}/end_video_call_command.cpp
    ${vz_web_api_im_dir}/share_contact_command.h ${vz_web_api_im_dir}/share_contact_command.cpp
    ${vz_web_api_im_dir}/action_message_command.h ${vz_web_api_im_dir}/action_message_command.cpp
    ${vz_web_api_im_dir}/create_video_call_command.h ${vz_web_api_im_dir}/create_video_call_command.cpp)
target_link_libraries(vz_web_api PUBLIC vz_im)
