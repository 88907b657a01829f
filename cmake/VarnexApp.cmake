# Each folder of app/ hands its C++ sources, QML files and resources to the one
# `app` library and its QML module "Varnex" through varnex_app_add(). Paths
# are relative to the calling folder. The module itself is declared once, in
# app/CMakeLists.txt, after every folder has been added.
#
#   varnex_app_add(
#     SOURCES foo.cpp foo.h          # C++; QML_ELEMENT types are registered
#     QML_FILES Foo.qml              # importable as `import Varnex` -> Foo
#     QML_SINGLETONS Theme.qml       # QML files that declare `pragma Singleton`
#     RESOURCES images/logo.png      # qrc:/qt/qml/Varnex/images/logo.png (path below the folder)
#     TS_FILES varnex_en.ts)         # catalogues, compiled to qrc:/i18n/<name>.qm
#
# app/CMakeLists.txt adds every folder below app/ that has a CMakeLists.txt;
# folders never call add_subdirectory themselves.
function(varnex_app_add)
  cmake_parse_arguments(ARG "" "" "SOURCES;QML_FILES;QML_SINGLETONS;RESOURCES;TS_FILES" ${ARGN})
  foreach(f IN LISTS ARG_SOURCES)
    target_sources(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  if(ARG_SOURCES)
    # The generated QML type registration includes headers by file name.
    target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  foreach(kind QML_FILES QML_SINGLETONS RESOURCES TS_FILES)
    foreach(f IN LISTS ARG_${kind})
      file(RELATIVE_PATH rel ${VARNEX_APP_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${f})
      set_property(GLOBAL APPEND PROPERTY VARNEX_APP_${kind} ${rel})
      if(kind STREQUAL "RESOURCES")
        # Resources keep their path below the calling folder, so a QML file
        # of that folder finds them with Qt.resolvedUrl("images/...").
        set_property(GLOBAL APPEND PROPERTY VARNEX_APP_RESOURCE_ALIASES ${f})
      endif()
    endforeach()
  endforeach()
endfunction()
