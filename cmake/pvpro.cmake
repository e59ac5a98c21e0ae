# pv_library(NAME DIR [DEPS ...])
# One static library per folder, made of the folder's own .cpp/.h files (not recursive).
# A folder without sources yet gives an INTERFACE library so its dependants still link.
function(pv_library name dir)
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  list(FILTER _src EXCLUDE REGEX ".*/main\\.cpp$")
  set(_cpp ${_src})
  list(FILTER _cpp INCLUDE REGEX ".*\\.cpp$")
  if(_cpp)
    add_library(${name} STATIC ${_src})
    target_link_libraries(${name} PUBLIC ${ARGN})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    pv_precompile(${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# Each test file keeps its helpers in a namespace named after the file, so
# that the files of one test program compile together in a unity build. gcc
# warns when a test derives from a fixture in an anonymous namespace of a
# file it did not start compiling from, which is every file of a batch.
function(pv_unity_test_options target)
  if(PVPRO_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# pv_test(NAME DIR [DEPS ...]): one GoogleTest program per test folder, every .cpp in it.
function(pv_test name dir)
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir})
    message(FATAL_ERROR "pv_test(${name}): there is no test folder ${dir}")
  endif()
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  set(_cpp ${_src})
  list(FILTER _cpp INCLUDE REGEX ".*\\.cpp$")
  if(NOT _cpp)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE pv_testsupport ${ARGN})
  pv_precompile(${name})
  pv_unity_test_options(${name})
  # The timeouts are there to catch a hang, not a slow machine: under the
  # sanitizers on a machine loaded to twice its cores, the heaviest
  # two-process tests take minutes. Listing the tests starts the program
  # under the sanitizers too: a third of a second on an idle machine, more
  # than cmake's default 5 s at a load of 25, and a listing cut short fails
  # the run before any test has run.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 900)
endfunction()

# Precompiled headers: the Qt and standard headers that nearly every file
# includes, parsed once instead of once per file. Parsing them is most of a
# file's compile time; a larger set costs more to load than it saves. clang
# reads what a file needs of its header; gcc maps all of it into every
# compile, which on a busy machine cost more system time than it saved.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(_pv_pch_default ON)
else()
  set(_pv_pch_default OFF)
endif()
option(PVPRO_PCH "Precompile the common Qt and standard headers" ${_pv_pch_default})
set(PV_PCH_CORE <QByteArray> <QDir> <QFile> <QFileInfo> <QList> <QString> <QStringList> <QVariant>
    <algorithm> <functional> <map> <memory> <optional> <vector>)
set(PV_PCH_GUI ${PV_PCH_CORE} <QColor> <QImage> <QPainter>)
set(PV_PCH_WIDGETS ${PV_PCH_GUI} <QApplication> <QDialog> <QLabel> <QLineEdit> <QPointer> <QPushButton> <QWidget>)

# Targets get their headers once all are defined (pv_precompile_all), when
# what each links and defines is known.
function(pv_precompile target)
  set_property(GLOBAL APPEND PROPERTY PV_PCH_TARGETS ${target})
endfunction()

# Everything a target links, through our own libraries.
function(_pv_link_closure out target)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${t} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(deps ${t} LINK_LIBRARIES)
    endif()
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# One header set per Qt module level, gtest added for tests. Targets that
# compile with the same definitions share one precompiled header (a header
# made with other macros is refused by gcc and an error for clang), made by
# one of them that links none of the others, so that no cycle arises.
function(pv_precompile_all)
  if(NOT PVPRO_PCH)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY PV_PCH_TARGETS)
  set(keys "")
  foreach(t IN LISTS targets)
    _pv_link_closure(links ${t})
    # Each Qt module brings the ones it stands on, and their definitions.
    set(modules "")
    foreach(m Core Gui Widgets PrintSupport Test)
      if(Qt6::${m} IN_LIST links)
        list(APPEND modules ${m})
      endif()
    endforeach()
    if("PrintSupport" IN_LIST modules)
      list(APPEND modules Widgets)
    endif()
    if("Widgets" IN_LIST modules)
      list(APPEND modules Gui)
    endif()
    if("Gui" IN_LIST modules OR "Test" IN_LIST modules)
      list(APPEND modules Core)
    endif()
    list(REMOVE_DUPLICATES modules)
    list(SORT modules)
    if("Widgets" IN_LIST modules)
      set(headers ${PV_PCH_WIDGETS})
    elseif("Gui" IN_LIST modules)
      set(headers ${PV_PCH_GUI})
    elseif("Core" IN_LIST modules)
      set(headers ${PV_PCH_CORE})
    else()
      continue()
    endif()
    if(GTest::gtest IN_LIST links)
      list(APPEND headers <gtest/gtest.h>)
    endif()
    get_target_property(defs ${t} COMPILE_DEFINITIONS)
    # Qt's test module defines the folder it is built in.
    set(dir "")
    if("Test" IN_LIST modules)
      get_target_property(dir ${t} BINARY_DIR)
    endif()
    string(MD5 key "${modules}|${headers}|${defs}|${dir}")
    list(APPEND keys ${key})
    set(_links_${t} ${links})
    set(_headers_${key} ${headers})
    list(APPEND _group_${key} ${t})
  endforeach()
  list(REMOVE_DUPLICATES keys)
  foreach(key IN LISTS keys)
    set(owner "")
    foreach(t IN LISTS _group_${key})
      set(others ${_group_${key}})
      list(REMOVE_ITEM others ${t})
      set(links ${_links_${t}})
      list(REMOVE_ITEM links ${others})
      if(links STREQUAL _links_${t})
        set(owner ${t})
        break()
      endif()
    endforeach()
    foreach(t IN LISTS _group_${key})
      if(owner AND NOT t STREQUAL owner)
        target_precompile_headers(${t} REUSE_FROM ${owner})
      else()
        target_precompile_headers(${t} PRIVATE ${_headers_${key}})
      endif()
    endforeach()
  endforeach()
endfunction()
