# Writes the manifest of the Vulkan shader modules: "<function> <SHA-256 of <function>.spv>", one a line.
# In: FUNCTIONS (a list), FOLDER (where the modules are), MANIFEST.
set(lines "")
foreach(function IN LISTS FUNCTIONS)
    file(SHA256 ${FOLDER}/${function}.spv digest)
    string(APPEND lines "${function} ${digest}\n")
endforeach()
file(WRITE ${MANIFEST} "${lines}")
