# The kit, the platform layer, in two parts: the window-system part (the
# sources under kit/qt/, the only ones that include Qt) and the rest. Programs
# link `pelmor_kit`, which is both; a program marked with
# pelmor_kit_on_demand() links only the rest and loads the window-system part
# from the shared module libpelmor_kitwin.so beside it at the first call
# that needs it (a program that never opens a window never loads Qt).
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)
# Print jobs reach the print system's queues through libcups, as Qt's print
# support does; it too lives only in the window-system part.
find_package(Cups REQUIRED)
# User libraries are loaded with dlopen and called through libffi; only kit
# sees either.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFI REQUIRED IMPORTED_TARGET libffi)
# On an X11 desktop the frame asks the window manager for its decorations
# before it shows, a request Qt does not make (it reads the name of Qt's
# display through a macro of Xlib's header: no library of Xlib's is linked).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
set(kit_qt Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Cups::Cups PkgConfig::XCB)

# The folders say the part: every source under kit/qt/ is of the
# window-system part, every other one of the rest (kit/ondemand/ is the
# loader, built with the stubs below).
file(GLOB_RECURSE kit_window_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kit/qt/*.cpp)
file(GLOB_RECURSE kit_base_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kit/*.cpp)
list(FILTER kit_base_sources EXCLUDE REGEX "/kit/(qt|ondemand)/")

# The rest must not need Qt: no file of it (source or header) includes a Qt
# header, one of libcups or one of kit/qt/.
file(GLOB_RECURSE kit_base_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kit/*.h ${PROJECT_SOURCE_DIR}/kit/*.cpp)
list(FILTER kit_base_files EXCLUDE REGEX "/kit/qt/")
foreach(file IN LISTS kit_base_files)
  file(STRINGS ${file} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q|cups/|kit/qt/)")
  if(hits)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${file})
    message(FATAL_ERROR "${name} is outside kit/qt/ but includes the window system: ${hits}")
  endif()
endforeach()

add_library(pelmor_kit_base STATIC ${kit_base_sources})
target_include_directories(pelmor_kit_base PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pelmor_kit_base PUBLIC PkgConfig::FFI ${CMAKE_DL_LIBS})

# Compiled once, position-independent, for both the static library and the
# shared module. Without semantic interposition the compiler still inlines
# and binds the kit's own calls as in an executable.
add_library(pelmor_kit_window_objects OBJECT ${kit_window_sources})
set_target_properties(pelmor_kit_window_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(pelmor_kit_window_objects PRIVATE -fno-semantic-interposition)
target_include_directories(pelmor_kit_window_objects PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(pelmor_kit_window_objects PRIVATE QT_NO_KEYWORDS)
target_link_libraries(pelmor_kit_window_objects PRIVATE ${kit_qt})

add_library(pelmor_kit_window STATIC $<TARGET_OBJECTS:pelmor_kit_window_objects>)
target_link_libraries(pelmor_kit_window PRIVATE ${kit_qt})
# The two parts call each other.
set(kit_whole "$<LINK_GROUP:RESCAN,pelmor_kit_window,pelmor_kit_base>")

# The on-demand form needs the stubs' calling convention (x86-64 System V
# on Linux, GNU toolchain); the fuzz build links everything normally.
set(PELMOR_KIT_ON_DEMAND OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$"
   AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT PELMOR_FUZZ)
  set(PELMOR_KIT_ON_DEMAND ON)
endif()

add_library(pelmor_kit INTERFACE)
if(PELMOR_KIT_ON_DEMAND)
  # The module: the window-system objects and Qt. Its own functions bind to
  # themselves; everything else it uses (the rest of the kit, its data
  # shared with the program) comes from the program that loads it.
  add_library(pelmor_kitwin MODULE $<TARGET_OBJECTS:pelmor_kit_window_objects>)
  set_target_properties(pelmor_kitwin PROPERTIES PREFIX "lib" OUTPUT_NAME pelmor_kitwin
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_libraries(pelmor_kitwin PRIVATE ${kit_qt})
  target_link_options(pelmor_kitwin PRIVATE -Wl,-Bsymbolic-functions -Wl,-z,now)

  set(stubs ${CMAKE_BINARY_DIR}/kit_window_stubs.cpp)
  set(PELMOR_KIT_EXPORTS ${CMAKE_BINARY_DIR}/kit_window_exports.list)
  add_custom_command(OUTPUT ${stubs} ${PELMOR_KIT_EXPORTS}
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/kit_stubs.sh $<TARGET_FILE:pelmor_kitwin> ${stubs} ${PELMOR_KIT_EXPORTS}
    DEPENDS pelmor_kitwin ${PROJECT_SOURCE_DIR}/cmake/kit_stubs.sh
    COMMENT "Writing the stubs of the window-system part of the kit")
  add_library(pelmor_kit_stubs STATIC ${stubs} ${PELMOR_KIT_EXPORTS} ${PROJECT_SOURCE_DIR}/kit/ondemand/loader.cpp)
  target_include_directories(pelmor_kit_stubs PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(pelmor_kit_stubs PUBLIC ${CMAKE_DL_LIBS})

  # The consumer's property picks the part: the stubs, with the whole of the
  # rest of the kit (the module calls into any of it), or the static part.
  set(on_demand "$<BOOL:$<TARGET_PROPERTY:PELMOR_KIT_ON_DEMAND>>")
  target_link_libraries(pelmor_kit INTERFACE
    "$<${on_demand}:$<LINK_LIBRARY:WHOLE_ARCHIVE,pelmor_kit_base>;pelmor_kit_stubs>"
    "$<$<NOT:${on_demand}>:${kit_whole}>")
else()
  target_link_libraries(pelmor_kit INTERFACE ${kit_whole})
endif()

# Marks a program that loads the window-system part on demand (where this
# build can; elsewhere it is linked normally and behaves the same). The
# program exports only what the module may bind to: a few hundred names
# instead of all of its own, which every library loaded after it would
# otherwise search first.
function(pelmor_kit_on_demand target)
  if(PELMOR_KIT_ON_DEMAND)
    set_target_properties(${target} PROPERTIES PELMOR_KIT_ON_DEMAND ON LINK_DEPENDS ${PELMOR_KIT_EXPORTS})
    target_link_options(${target} PRIVATE -Wl,--dynamic-list=${PELMOR_KIT_EXPORTS})
    add_dependencies(${target} pelmor_kitwin pelmor_kit_stubs)
  endif()
endfunction()
