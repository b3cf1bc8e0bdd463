# Installs the fonts and icons listed in assets/fonts.txt from npm into the build folder at
# configure time; app/ui compiles the ones present into the program as Qt resources. `npm pack`
# fetches the package tarball without running any install script; only the listed files are
# unpacked. Without npm or a network none are compiled in and the program uses the system font and
# its own glyphs.
set(NPM_ASSETS_DIR ${CMAKE_BINARY_DIR}/npm-assets)

file(MAKE_DIRECTORY ${NPM_ASSETS_DIR}/files)
find_program(NPM_EXECUTABLE npm)
find_program(TAR_EXECUTABLE tar)

file(STRINGS ${CMAKE_SOURCE_DIR}/assets/fonts.txt npm_asset_lines REGEX "^[^#].* ")
set(npm_asset_files "")
foreach(line IN LISTS npm_asset_lines)
    string(REPLACE " " ";" parts "${line}")
    list(GET parts 0 package)
    list(GET parts 1 inner_path)
    get_filename_component(file_name ${inner_path} NAME)
    set(target_file ${NPM_ASSETS_DIR}/files/${file_name})
    if(NOT EXISTS ${target_file} AND NPM_EXECUTABLE AND TAR_EXECUTABLE)
        string(MAKE_C_IDENTIFIER ${package} package_id)
        set(tarball_list ${NPM_ASSETS_DIR}/${package_id}.name)
        if(NOT EXISTS ${tarball_list} AND NOT npm_failed_${package_id})
            message(STATUS "Fetching ${package} from npm")
            execute_process(COMMAND ${NPM_EXECUTABLE} pack ${package} --silent --fetch-retries=1
                    --fetch-timeout=30000
                WORKING_DIRECTORY ${NPM_ASSETS_DIR}
                OUTPUT_VARIABLE tarball OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE npm_result ERROR_QUIET TIMEOUT 120)
            if(npm_result EQUAL 0 AND EXISTS ${NPM_ASSETS_DIR}/${tarball})
                file(WRITE ${tarball_list} ${tarball})
            else()
                message(STATUS "npm could not fetch ${package}; using fallbacks")
                # One try per package and configure run.
                set(npm_failed_${package_id} TRUE)
            endif()
        endif()
        if(EXISTS ${tarball_list})
            file(READ ${tarball_list} tarball)
            execute_process(COMMAND ${TAR_EXECUTABLE} xzf ${tarball} package/${inner_path}
                WORKING_DIRECTORY ${NPM_ASSETS_DIR} RESULT_VARIABLE tar_result ERROR_QUIET)
            if(tar_result EQUAL 0 AND EXISTS ${NPM_ASSETS_DIR}/package/${inner_path})
                file(RENAME ${NPM_ASSETS_DIR}/package/${inner_path} ${target_file})
            endif()
        endif()
    endif()
    if(EXISTS ${target_file})
        list(APPEND npm_asset_files ${file_name})
    endif()
endforeach()
file(REMOVE_RECURSE ${NPM_ASSETS_DIR}/package)

list(LENGTH npm_asset_files npm_asset_count)
message(STATUS "Fonts and icons from npm: ${npm_asset_count} files")
