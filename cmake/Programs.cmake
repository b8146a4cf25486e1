# Program modules: a program file of a drive is a shared object named like the program ("NVXMODE.EXE")
# that exports extern "C" WinMain; WinExec loads it and runs WinMain as a new task.
#
#   nvx_add_program(<target> OUTPUT_NAME <FILE.EXE> SOURCES <source>...)
#
# builds <target> as such a module linked with the platform. Resources are added as for any module, with
# nvx_add_resources.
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
