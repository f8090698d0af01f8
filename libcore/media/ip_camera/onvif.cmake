# ONVIF discovery: the WS-Discovery Probe over UDP multicast and the SOAP conversation that learns each camera's
# RTSP addresses, on Qt Network, Qt Xml and the network library's libcurl poster.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network Xml)
vz_add_library(vz_onvif
    SOURCES ws_discovery_transport_layer.h ws_discovery_transport_layer.cpp
            ws_discovery_soap_generator.h ws_discovery_soap_generator.cpp
            ws_discovery_soap_parser.h ws_discovery_soap_parser.cpp
            onvif_device_description.h
            onvif_soap_generator.h onvif_soap_generator.cpp
            onvif_http_request.h onvif_http_request.cpp
            onvif_scanner.h onvif_scanner.cpp
    PUBLIC Qt5::Core Qt5::Network Qt5::Xml vz_network
    PRIVATE vz_log)
