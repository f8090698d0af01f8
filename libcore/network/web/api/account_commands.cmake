# The account commands (signing in and out, sign-up, account details, the messaging socket's address, the
# background catalogue) and the channel, device, token and STUN-host commands.
set(vz_web_api_account_commands
    sign_in_device field_errors
    login_command social_network_login_command logout_command sign_up_command update_account_info_command
    resend_activation_link_command get_auth_invite_qr_command web_socket_auth_command get_vb_backgrounds_command
    create_channel_command get_devices_command get_hmac_token_command get_profile_url_command
    get_social_network_tokens_command get_streaming_tokens_command get_stun_hosts_command)
foreach(name ${vz_web_api_account_commands})
    target_sources(vz_web_api PRIVATE ${CMAKE_CURRENT_LIST_DIR}/${name}.h ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
endforeach()
