# vornix_fail_on_unbuilt_sources(FOLDER...): fails the configuration when a .cpp file under one of
# the FOLDERs (relative to the project's root) belongs to no target of the build. A source that
# is neither in core-sources.txt nor in a test folder would otherwise be left out without a word,
# of the crate's build as well. The folders are globbed with CONFIGURE_DEPENDS, so a file added
# later reruns the configuration, and the check, at the next build.

# The absolute paths of the sources of every target defined in `dir` and below it.
function(vornix_target_sources dir out)
  set(found "")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(NOT sources)
      continue()
    endif()
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "^\\$<")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE
                   OUTPUT_VARIABLE path)
        list(APPEND found ${path})
      endif()
    endforeach()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    vornix_target_sources(${subdirectory} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(vornix_fail_on_unbuilt_sources)
  vornix_target_sources(${PROJECT_SOURCE_DIR} built)
  set(unbuilt "")
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE present CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    foreach(source IN LISTS present)
      if(NOT source IN_LIST built)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
        string(APPEND unbuilt "\n  ${relative}")
      endif()
    endforeach()
  endforeach()
  if(unbuilt)
    message(FATAL_ERROR "No target builds these sources:${unbuilt}\n"
                        "Core sources go into core-sources.txt (a folder under src/ is a layer "
                        "of its own), tests into a folder under tests/ (a test program each).")
  endif()
endfunction()
