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
  set_property(TARGET ${target} PROPERTY VARNEX_FLOOR_DIR ${CMAKE_CURRENT_SOURCE_DIR})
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
