# The public root certificates built into the HTTP helpers: every PEM certificate of the system's bundle becomes
# a text of a generated source, so the program trusts the same roots wherever it runs, whatever store the
# machine has.
set(VZ_ROOT_CERTIFICATE_BUNDLE "/etc/ssl/certs/ca-certificates.crt" CACHE FILEPATH
    "PEM bundle whose certificates are built into the HTTP helpers (Debian package ca-certificates)")
if(NOT EXISTS "${VZ_ROOT_CERTIFICATE_BUNDLE}")
    message(FATAL_ERROR "The root certificate bundle ${VZ_ROOT_CERTIFICATE_BUNDLE} is missing: install the "
                        "ca-certificates package or set VZ_ROOT_CERTIFICATE_BUNDLE")
endif()

set(vz_root_certificates_source ${CMAKE_CURRENT_BINARY_DIR}/root_certificates_data.cpp)
add_custom_command(
    OUTPUT ${vz_root_certificates_source}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${VZ_ROOT_CERTIFICATE_BUNDLE} -DOUTPUT=${vz_root_certificates_source}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/generate_root_certificates.cmake
    DEPENDS ${VZ_ROOT_CERTIFICATE_BUNDLE} ${CMAKE_CURRENT_SOURCE_DIR}/generate_root_certificates.cmake
    COMMENT "Generating the built-in root certificates from ${VZ_ROOT_CERTIFICATE_BUNDLE}"
    VERBATIM)
target_sources(vz_network PRIVATE ${vz_root_certificates_source})
