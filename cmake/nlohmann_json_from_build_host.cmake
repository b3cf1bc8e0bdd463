# nlohmann/json for a cross build: the header-only library is taken from the build machine's
# package (nlohmann-json3-dev) and copied into the build folder, so that the target's include
# path does not put the build machine's system headers in front of the cross compiler's.
set(_json_source /usr/include/nlohmann)
if(NOT EXISTS ${_json_source}/json.hpp)
    message(FATAL_ERROR "nlohmann/json.hpp not found under /usr/include (nlohmann-json3-dev)")
endif()
set(_json_include ${CMAKE_BINARY_DIR}/nlohmann-json-include)
file(COPY ${_json_source} DESTINATION ${_json_include})
add_library(nlohmann_json INTERFACE)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${_json_include})
