# Resource scripts are compiled with windres into a standard .res and embedded in the module that owns them.
#
#   nvx_add_resources(<target> <script.rc> [NAME <module name>] [INCLUDE_DIRS <dir>...])
#
# compiles the script (preprocessed by cpp, with RC_INVOKED defined; #include and the files that resources
# name are looked up beside the script, then in INCLUDE_DIRS and platform/include) into a .res, turns the
# .res into a C++ byte array and adds it to <target>. The generated code registers the resources with the
# module table when the module loads (plat/module.h), so FindResource, LoadString and friends find them
# by the module's HINSTANCE; this works alike for executables and shared libraries, also those loaded from
# a drive. NAME is the module name for GetModuleHandle (default: the target's name in upper case).
#
# Edits to the script, to the headers it includes and to the files its resources name rebuild the module:
# the compile step writes a depfile listing them.
#
# This file doubles as the build-time script of that step (cmake -P), see the end of the file.

if(NOT CMAKE_SCRIPT_MODE_FILE)

set(NVX_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
find_program(NVX_WINDRES NAMES x86_64-w64-mingw32-windres windres)
find_program(NVX_RC_CPP NAMES cpp)

function(nvx_add_resources target script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAME" "INCLUDE_DIRS")
  if(NOT NVX_WINDRES OR NOT NVX_RC_CPP)
    message(FATAL_ERROR "nvx_add_resources: windres (binutils-mingw-w64) and cpp are needed; run scripts/setup")
  endif()
  get_target_property(target_type ${target} TYPE)
  if(target_type STREQUAL "STATIC_LIBRARY")
    # The linker would drop the registration object of an archive that nothing references.
    message(FATAL_ERROR "nvx_add_resources: ${target} is a static library; embed resources in the executable "
                        "or shared library that is the module")
  endif()
  get_filename_component(script "${script}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT arg_NAME)
    string(TOUPPER "${target}" arg_NAME)
  endif()
  set(include_dirs)
  foreach(dir IN LISTS arg_INCLUDE_DIRS)
    get_filename_component(dir "${dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND include_dirs "${dir}")
  endforeach()
  list(APPEND include_dirs "${PROJECT_SOURCE_DIR}/platform/include")
  # Lists travel to the script with '|' between items, since ';' would split the command line.
  string(REPLACE ";" "|" include_arg "${include_dirs}")

  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/nvx_resources/${target}")
  set(out_cpp "${out_dir}/resources.cpp")
  add_custom_command(
    OUTPUT "${out_cpp}"
    BYPRODUCTS "${out_dir}/resources.res"
    COMMAND ${CMAKE_COMMAND}
      "-DWINDRES=${NVX_WINDRES}" "-DRC_CPP=${NVX_RC_CPP}" "-DSCRIPT=${script}" "-DOUT_DIR=${out_dir}"
      "-DINCLUDE_DIRS=${include_arg}" "-DMODULE_NAME=${arg_NAME}"
      -P "${NVX_RESOURCES_SCRIPT}"
    DEPENDS "${script}" "${NVX_RESOURCES_SCRIPT}"
    DEPFILE "${out_dir}/resources.d"
    COMMENT "Compiling resources ${script}"
    VERBATIM)
  # The custom target lets a target of another directory use the generated source too.
  add_custom_target(${target}_resources DEPENDS "${out_cpp}")
  add_dependencies(${target} ${target}_resources)
  target_sources(${target} PRIVATE "${out_cpp}")
  set_source_files_properties("${out_cpp}" TARGET_DIRECTORY ${target} PROPERTIES GENERATED TRUE)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/platform/include")
endfunction()

return()
endif()

# ---- Build-time step: script -> .res -> resources.cpp, and the depfile ----------------------------------

string(REPLACE "|" ";" include_dirs "${INCLUDE_DIRS}")
get_filename_component(script_dir "${SCRIPT}" DIRECTORY)
file(MAKE_DIRECTORY "${OUT_DIR}")
set(res "${OUT_DIR}/resources.res")
set(cpp_deps "${OUT_DIR}/cpp.d")

set(include_args "--include-dir=${script_dir}")
foreach(dir IN LISTS include_dirs)
  list(APPEND include_args "--include-dir=${dir}")
endforeach()

execute_process(
  COMMAND "${WINDRES}" "--preprocessor=${RC_CPP}" --preprocessor-arg=-MD "--preprocessor-arg=-MF${cpp_deps}"
          ${include_args} -O res -i "${SCRIPT}" -o "${res}"
  WORKING_DIRECTORY "${script_dir}"
  RESULT_VARIABLE result
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  file(REMOVE "${res}")
  message(FATAL_ERROR "windres failed on ${SCRIPT}:\n${errors}")
endif()

# Dependencies: the script and every file the preprocessor read (cpp's own depfile) ...
set(deps "${SCRIPT}")
if(EXISTS "${cpp_deps}")
  file(READ "${cpp_deps}" cpp_text)
  string(REGEX REPLACE "\\\\\n" " " cpp_text "${cpp_text}")
  string(REGEX REPLACE "^[^:]*:" "" cpp_text "${cpp_text}")
  string(REGEX MATCHALL "[^ \t\n]+" cpp_files "${cpp_text}")
  foreach(file IN LISTS cpp_files)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${script_dir}")
    list(APPEND deps "${file}")
  endforeach()
endif()
# ... and the data files that resources name ("logo.bmp", "help.txt"): every quoted text in those files
# that names an existing file beside the script or in an include directory.
set(scanned ${deps})
foreach(source IN LISTS scanned)
  if(NOT source MATCHES "\\.(rc|rc2|dlg|h|rh)$" OR NOT EXISTS "${source}")
    continue()
  endif()
  file(STRINGS "${source}" lines REGEX "\"")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "\"[^\"]+\"" quoted "${line}")
    foreach(text IN LISTS quoted)
      string(REGEX REPLACE "^\"(.*)\"$" "\\1" text "${text}")
      string(REPLACE "\\\\" "/" text "${text}")
      foreach(dir IN ITEMS "${script_dir}" ${include_dirs})
        if(EXISTS "${dir}/${text}" AND NOT IS_DIRECTORY "${dir}/${text}")
          get_filename_component(found "${dir}/${text}" ABSOLUTE)
          list(APPEND deps "${found}")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES deps)

# The .res as a DWORD-aligned byte array, registered by a static object when the module loads.
file(READ "${res}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "windres produced an empty image for ${SCRIPT}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
       "\\1\n" bytes "${bytes}")
file(WRITE "${OUT_DIR}/resources.cpp.new"
"// Generated by nvx_add_resources from ${SCRIPT}: the compiled resources of module ${MODULE_NAME}.
#include \"plat/module.h\"

namespace {

alignas(4) const unsigned char kResourceImage[] = {
${bytes}};

const plat::ResourceRegistration kResourceRegistration(kResourceImage, kResourceImage, sizeof kResourceImage,
                                                       \"${MODULE_NAME}\");

}  // namespace
")
file(RENAME "${OUT_DIR}/resources.cpp.new" "${OUT_DIR}/resources.cpp")

set(depfile_text "${OUT_DIR}/resources.cpp:")
foreach(dep IN LISTS deps)
  string(REPLACE " " "\\ " dep "${dep}")
  string(APPEND depfile_text " \\\n  ${dep}")
endforeach()
file(WRITE "${OUT_DIR}/resources.d" "${depfile_text}\n")
