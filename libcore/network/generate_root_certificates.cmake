# cmake -DINPUT=<PEM bundle> -DOUTPUT=<source> -P generate_root_certificates.cmake
# Writes every "BEGIN CERTIFICATE" block of the bundle as one text of kBuiltInRootCertificatePems.
if(NOT INPUT OR NOT OUTPUT)
    message(FATAL_ERROR "INPUT and OUTPUT must be given")
endif()
file(READ "${INPUT}" bundle)
# Base64 has no "-", so a block runs from its BEGIN line to the first END line after it.
string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----[^-]+-----END CERTIFICATE-----" pems "${bundle}")
list(LENGTH pems count)
if(count EQUAL 0)
    message(FATAL_ERROR "${INPUT} holds no PEM certificate")
endif()

set(text "// Generated from ${INPUT} at build time; do not edit.\n")
string(APPEND text "#include \"libcore/network/root_certificates.h\"\n\n")
string(APPEND text "namespace core::network::root_certificates {\n\n")
string(APPEND text "std::size_t const kBuiltInPemCount = ${count};\n\n")
string(APPEND text "char const* const kBuiltInPems[] = {\n")
foreach(pem IN LISTS pems)
    string(APPEND text "    R\"pem(${pem}\n)pem\",\n")
endforeach()
string(APPEND text "};\n\n} // namespace core::network::root_certificates\n")

# Rewritten only when the content changes, so an unchanged bundle does not rebuild the library.
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
