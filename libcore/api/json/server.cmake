# The session layer of the remote-control API (access handshake, session tokens, routing of answers and
# notifications) and its WebSocket transport on loopback.
vz_add_library(vz_api_server
    SOURCES json/server.h json/server.cpp json/websocket_server.h json/websocket_server.cpp
            json/client_frame_guard.h json/client_frame_guard.cpp
    PUBLIC vz_api_model Qt5::Core Qt5::Network Qt5::WebSockets
    PRIVATE PkgConfig::VZ_JSONCPP vz_settings vz_log)
