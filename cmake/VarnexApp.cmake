# The application is built floor by floor (see app/CMakeLists.txt). Each floor
# and each feature is a static library that links only the floors below it, so
# a wrong dependency fails the build; one with QML is also its own QML module.
#
#   varnex_floor(<target>
#     [URI Varnex.Core]           QML module of the floor (C++ QML types and QML files)
#     [DEPENDS <targets...>]      floors below that it may use
#     [SOURCES ...]               C++, relative to the calling folder
#     [QML_FILES ...]             registered by base name: sub/Foo.qml -> Foo
#     [QML_SINGLETONS ...]        QML files that declare `pragma Singleton`
#     [RESOURCES ...]             served at their path below the calling folder
#     [IMPORTS <uris...>])        modules imported along with this one
#
# The `app` shared library links every floor whole, so the types and resources
# of each registers even when nothing references them by name.
function(varnex_floor target)
  cmake_parse_arguments(ARG "" "URI" "DEPENDS;SOURCES;QML_FILES;QML_SINGLETONS;RESOURCES;IMPORTS" ${ARGN})
  qt_add_library(${target} STATIC ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC varnex_app_common ${ARG_DEPENDS})
  target_link_libraries(${target} PRIVATE varnex_warnings)
  set(header_dirs)
  foreach(f IN LISTS ARG_SOURCES)
    get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR}/${f} DIRECTORY)
    list(APPEND header_dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES header_dirs)
  # The generated QML type registration includes headers by file name.
  target_include_directories(${target} PRIVATE ${header_dirs})
  set_property(GLOBAL APPEND PROPERTY VARNEX_FLOORS ${target})
  file(RELATIVE_PATH prefix ${VARNEX_APP_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(checked)
  foreach(f IN LISTS ARG_SOURCES ARG_QML_FILES ARG_QML_SINGLETONS)
    list(APPEND checked ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  set_target_properties(${target} PROPERTIES VARNEX_FLOOR_PREFIX "${prefix}" VARNEX_FLOOR_DEPENDS "${ARG_DEPENDS}"
    VARNEX_FLOOR_CHECKED "${checked}")
  if(NOT ARG_URI)
    return()
  endif()
  foreach(f IN LISTS ARG_QML_SINGLETONS)
    set_source_files_properties(${f} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
  endforeach()
  foreach(f IN LISTS ARG_QML_FILES ARG_QML_SINGLETONS)
    get_filename_component(base ${f} NAME)
    set_source_files_properties(${f} PROPERTIES QT_RESOURCE_ALIAS ${base})
  endforeach()
  string(REPLACE "." "/" uri_path ${ARG_URI})
  set(imports)
  if(ARG_IMPORTS)
    set(imports IMPORTS ${ARG_IMPORTS})
  endif()
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
    NO_PLUGIN
    ${imports}
    QML_FILES ${ARG_QML_FILES} ${ARG_QML_SINGLETONS}
    RESOURCES ${ARG_RESOURCES})
endfunction()

# What a floor may use: itself and every floor below it that it links.
function(varnex_floor_allowed target out)
  get_target_property(prefix ${target} VARNEX_FLOOR_PREFIX)
  set(allowed ${prefix})
  get_target_property(depends ${target} VARNEX_FLOOR_DEPENDS)
  foreach(dep IN LISTS depends)
    varnex_floor_allowed(${dep} below)
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# After every floor is declared: features never link one another, and each
# floor's sources are checked for includes and imports from floors it may
# not use whenever they change (the build fails on a wrong one).
function(varnex_check_floors)
  get_property(floors GLOBAL PROPERTY VARNEX_FLOORS)
  foreach(target IN LISTS floors)
    get_target_property(prefix ${target} VARNEX_FLOOR_PREFIX)
    if(prefix MATCHES "^features/")
      get_target_property(depends ${target} VARNEX_FLOOR_DEPENDS)
      foreach(dep IN LISTS depends)
        get_target_property(dep_prefix ${dep} VARNEX_FLOOR_PREFIX)
        if(dep_prefix MATCHES "^features/")
          message(FATAL_ERROR "Feature ${target} links feature ${dep}: features never use one another")
        endif()
      endforeach()
    endif()
    varnex_floor_allowed(${target} allowed)
    get_target_property(checked ${target} VARNEX_FLOOR_CHECKED)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/floorcheck/${target}.stamp)
    list(JOIN allowed "," allowed)
    list(JOIN checked "," checked_arg)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DFLOOR=${target} -DALLOWED=${allowed} -DSOURCES=${checked_arg} -DSTAMP=${stamp}
              -P ${CMAKE_SOURCE_DIR}/cmake/CheckFloorIncludes.cmake
      DEPENDS ${checked} ${CMAKE_SOURCE_DIR}/cmake/CheckFloorIncludes.cmake
      COMMENT "Checking what ${target} uses"
      VERBATIM)
    add_custom_target(${target}_floorcheck DEPENDS ${stamp})
    add_dependencies(${target} ${target}_floorcheck)
  endforeach()
endfunction()
