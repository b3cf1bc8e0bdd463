# Renders the outline icons fetched from npm (SVG) to PNG images at build time, so that no SVG
# renderer is needed at run time on any platform. Each icon is rendered at every device-pixel
# size the screen asks for: each glyph size in logical pixels times the usual display scales.
# Glyph::pixmap takes the image of the exact size and scales the nearest larger one otherwise.
#   glyph_images(<output list variable> <svg files...>)
find_program(RSVG_CONVERT_EXECUTABLE rsvg-convert)

# The glyph sizes of UiStyle (chip icon, folder, error, fallback logo) and the scales of 100 % to
# 300 % that Windows offers; keep in step with app/ui/ui_style.h.
set(GLYPH_LOGICAL_SIZES 12 14 22 64)
set(GLYPH_SCALES_PERCENT 100 125 150 175 200 225 250 300)

function(glyph_images out_var)
    set(pixel_sizes "")
    foreach(size IN LISTS GLYPH_LOGICAL_SIZES)
        foreach(percent IN LISTS GLYPH_SCALES_PERCENT)
            # Round half up, as qRound does for the positive products here.
            math(EXPR pixels "(${size} * ${percent} + 50) / 100")
            list(APPEND pixel_sizes ${pixels})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES pixel_sizes)
    set(outputs "")
    if(NOT RSVG_CONVERT_EXECUTABLE)
        message(STATUS "rsvg-convert not found: the drawn glyphs stand in for the icons")
        set(${out_var} "" PARENT_SCOPE)
        return()
    endif()
    set(out_dir ${CMAKE_BINARY_DIR}/glyph-images)
    foreach(svg IN LISTS ARGN)
        get_filename_component(name ${svg} NAME_WE)
        foreach(pixels IN LISTS pixel_sizes)
            set(png ${out_dir}/${name}_${pixels}.png)
            add_custom_command(OUTPUT ${png}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
                COMMAND ${RSVG_CONVERT_EXECUTABLE} --width=${pixels} --height=${pixels}
                        --format=png --output=${png} ${svg}
                DEPENDS ${svg}
                VERBATIM)
            list(APPEND outputs ${png})
        endforeach()
    endforeach()
    set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
