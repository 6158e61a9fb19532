# Sets `variable` to the C++ files below `folder`. A main.cpp belongs to a program, never to a library.
function(rk3100_sources variable folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# Makes the library of one folder under src/. It may include only the layers declared before it.
# The remaining arguments are its third-party libraries, as for target_link_libraries.
function(rk3100_layer folder)
    string(REPLACE "/" "_" name ${folder})
    get_property(folders GLOBAL PROPERTY RK3100_LAYERS)
    string(REPLACE "/" "_" libraries "${folders}")
    list(APPEND folders ${folder})
    set_property(GLOBAL PROPERTY RK3100_LAYERS ${folders})

    rk3100_sources(sources ${folder})
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.includes-checked)
    set(check ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR}/${folder} "-DALLOWED=${folders}" -P ${check}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${sources} ${check}
        COMMENT "Checking the includes of ${folder}"
        VERBATIM)

    add_library(${name} STATIC ${sources} ${stamp})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${libraries} fmt::fmt ${ARGN})
endfunction()
