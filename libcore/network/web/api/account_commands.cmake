# The account commands (signing in and out, sign-up, account details, the messaging socket's address, the
# background catalogue) and the channel, device, token and STUN-host commands.
target_sources(vz_web_api PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sign_in_device.h ${CMAKE_CURRENT_LIST_DIR}/sign_in_device.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_command.h ${CMAKE_CURRENT_LIST_DIR}/login_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/social_network_login_command.h
    ${CMAKE_CURRENT_LIST_DIR}/social_network_login_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/logout_command.h ${CMAKE_CURRENT_LIST_DIR}/logout_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/get_social_network_tokens_command.h
    ${CMAKE_CURRENT_LIST_DIR}/get_social_network_tokens_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/get_hmac_token_command.h ${CMAKE_CURRENT_LIST_DIR}/get_hmac_token_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/web_socket_auth_command.h ${CMAKE_CURRENT_LIST_DIR}/web_socket_auth_command.cpp)
