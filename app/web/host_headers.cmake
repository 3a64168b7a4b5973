# Debian's header-only libraries for the browser build. Emscripten must not see the host's
# /usr/include (its C library headers are not emscripten's), so each library's own folder is linked
# into one folder of the build, and that folder is what the targets put on the include path.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(library glm nlohmann)
  if(NOT EXISTS ${host_headers}/${library})
    file(CREATE_LINK /usr/include/${library} ${host_headers}/${library} SYMBOLIC)
  endif()
endforeach()
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${host_headers})
target_compile_definitions(glm::glm INTERFACE GLM_FORCE_SILENT_WARNINGS)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
# Headers included without a target find them through the same folder.
include_directories(SYSTEM ${host_headers})
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${host_headers})

# Emscripten 3.1.6's libc++ has coroutines only as <experimental/coroutine>; compat/ gives the code
# its <coroutine>.
include_directories(SYSTEM ${PROJECT_SOURCE_DIR}/app/web/compat)
# Exceptions carry the runner's stops and the frame loop's contained faults: WebAssembly's own.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# The runner's drives hand over from one coroutine to the next (symmetric transfer): tail calls.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# clang 14 warns that it finds the coroutine traits in std::experimental; that is the header we have.
add_compile_options(-Wno-deprecated-experimental-coroutine)
