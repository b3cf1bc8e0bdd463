# pelvoro_deployment_trust(<target> KEYS <keys> START_WHEN_OFFLINE <ON|OFF>)
# Gives the executable <target> its manifest trust: the minisign public keys (each the base64 line
# of a minisign.pub file; a list, or separated by white space or commas) and whether it starts the
# installed version when the server cannot be reached. Every executable that links app/entry
# calls it once.
function(pelvoro_deployment_trust target)
    cmake_parse_arguments(PARSE_ARGV 1 trust "" "START_WHEN_OFFLINE" "KEYS")
    string(REGEX REPLACE "[ \t\r\n,;]+" ";" keys "${trust_KEYS}")
    list(REMOVE_ITEM keys "")
    foreach(key IN LISTS keys)
        string(LENGTH "${key}" length)
        if(NOT key MATCHES "^RW[A-Za-z0-9+/]+$" OR NOT length EQUAL 56)
            message(FATAL_ERROR "MANIFEST_PUBLIC_KEYS: \"${key}\" is not a minisign public key "
                                "(the second line of a minisign.pub file, 56 characters from RW)")
        endif()
    endforeach()
    list(JOIN keys " " keys_text)
    if(trust_START_WHEN_OFFLINE)
        set(offline_value true)
    else()
        set(offline_value false)
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_deployment_trust.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/deployment_trust.cpp.in ${source} @ONLY)
    target_sources(${target} PRIVATE ${source})
    # ManifestTrust comes from the update engine.
    target_link_libraries(${target} PRIVATE update)
endfunction()
