# One library per source folder. Sources are every .cpp under the folder
# (sub-folders included) except the executable entry point in app/main/.
# A folder with no sources yet is an interface library, so the layering is
# declared from the start and dependants link to it unchanged later.
function(pelmor_folder name)
  cmake_parse_arguments(PF "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${name}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/${name}/main/")
  set(target pelmor_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    foreach(dep IN LISTS PF_DEPENDS)
      target_link_libraries(${target} PUBLIC pelmor_${dep})
    endforeach()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    foreach(dep IN LISTS PF_DEPENDS)
      target_link_libraries(${target} INTERFACE pelmor_${dep})
    endforeach()
  endif()
endfunction()
