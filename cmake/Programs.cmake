# Program and library modules as a drive holds them.
#
# A program file of a drive is a shared object named like the program ("NVXMODE.EXE") that exports
# extern "C" WinMain; WinExec loads it and runs WinMain as a new task.
#
#   nvx_add_program(<target> OUTPUT_NAME <FILE.EXE> SOURCES <source>...)
#
# builds <target> as such a module linked with the platform. Resources are added as for any module, with
# nvx_add_resources.
#
# A program that uses a library of the system imports it by the library's DOS file name, from the
# program's own directory, as a Windows program finds its DLL beside it:
#
#   nvx_add_drive_library(<target> OUTPUT_NAME <FILE.DLL> FROM <library target>)
#
# links the objects of <library target> once more into <FILE.DLL>, next to the programs of this folder,
# under the import name "$ORIGIN/<FILE.DLL>". A program linked with <target> then loads the file <FILE.DLL>
# of the directory it was loaded from: in a drive, the library installed beside it, so each drive's
# program uses that drive's library file and the loader knows it by its DOS path. Installing a drive means
# copying the program and <FILE.DLL> into one directory.
function(nvx_add_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_NAME" "SOURCES")
  if(NOT arg_OUTPUT_NAME OR NOT arg_SOURCES)
    message(FATAL_ERROR "nvx_add_program: OUTPUT_NAME and SOURCES are needed")
  endif()
  get_filename_component(stem ${arg_OUTPUT_NAME} NAME_WE)
  get_filename_component(ext ${arg_OUTPUT_NAME} LAST_EXT)
  add_library(${target} SHARED ${arg_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${stem} PREFIX "" SUFFIX "${ext}")
  target_link_libraries(${target} PRIVATE nvx_platform nvx_warnings)
endfunction()

function(nvx_add_drive_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_NAME;FROM" "")
  if(NOT arg_OUTPUT_NAME OR NOT arg_FROM)
    message(FATAL_ERROR "nvx_add_drive_library: OUTPUT_NAME and FROM are needed")
  endif()
  get_filename_component(stem ${arg_OUTPUT_NAME} NAME_WE)
  get_filename_component(ext ${arg_OUTPUT_NAME} LAST_EXT)
  add_library(${target} SHARED $<TARGET_OBJECTS:${arg_FROM}>)
  # The import name is the soname: a program linked with this file records "$ORIGIN/<FILE.DLL>" as the
  # library it needs, and the dynamic loader looks for it beside the program, never along a search path.
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${stem} PREFIX "" SUFFIX "${ext}" NO_SONAME ON
                                             LINKER_LANGUAGE CXX)
  # The name goes to the linker in an option file, so that no shell or build tool expands its "$".
  set(options_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.soname)
  file(CONFIGURE OUTPUT ${options_file} CONTENT "-soname=$ORIGIN/${arg_OUTPUT_NAME}\n" @ONLY)
  target_link_options(${target} PRIVATE "LINKER:@${options_file}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${options_file})
  # Users of the library file see the library target's headers and its platform.
  target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${arg_FROM},INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${target} PUBLIC nvx_platform)
endfunction()
