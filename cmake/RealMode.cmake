# Real-mode DOS programs: flat images that DOS loads at offset 100h of one segment (COM layout; DOS loads an
# image without the "MZ" signature as a COM program whatever its extension), built with the host's g++ in
# 16-bit mode rather than with the project's compiler.
#
#   nvx_add_real_mode_image(<target> OUTPUT <image path> SOURCE <source> LINKER_SCRIPT <script>
#                           [INCLUDE <dir>...] [DEPENDS <file>...] [FLAGS <compiler flag>...])
#
# compiles the one source freestanding for the i386 in real mode (with the FLAGS after the common ones),
# links it with the script and strips it to the raw image; <target> builds it.
find_program(NVX_DOS_CXX NAMES g++ REQUIRED)
find_program(NVX_DOS_LD NAMES ld REQUIRED)
find_program(NVX_DOS_OBJCOPY NAMES objcopy REQUIRED)

set(NVX_REAL_MODE_FLAGS
  -std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -nostdlib
  -fno-pic -fno-pie -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
  -fcf-protection=none -fno-threadsafe-statics -fno-builtin -fno-tree-loop-distribute-patterns
  -fno-common -ffunction-sections
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Werror=return-type)

function(nvx_add_real_mode_image target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT;SOURCE;LINKER_SCRIPT" "INCLUDE;DEPENDS;FLAGS")
  if(NOT arg_OUTPUT OR NOT arg_SOURCE OR NOT arg_LINKER_SCRIPT)
    message(FATAL_ERROR "nvx_add_real_mode_image: OUTPUT, SOURCE and LINKER_SCRIPT are needed")
  endif()
  get_filename_component(stem ${arg_OUTPUT} NAME_WE)
  get_filename_component(dir ${arg_OUTPUT} DIRECTORY)
  string(TOLOWER ${stem} stem)
  set(object ${dir}/${stem}.o)
  set(elf ${dir}/${stem}.elf)
  set(includes)
  foreach(include IN LISTS arg_INCLUDE)
    list(APPEND includes -I${include})
  endforeach()
  add_custom_command(
    OUTPUT ${arg_OUTPUT}
    COMMAND ${NVX_DOS_CXX} ${NVX_REAL_MODE_FLAGS} ${arg_FLAGS} ${includes} -c ${arg_SOURCE} -o ${object}
    COMMAND ${NVX_DOS_LD} -m elf_i386 -nostdlib --gc-sections -T ${arg_LINKER_SCRIPT} -o ${elf} ${object}
    COMMAND ${NVX_DOS_OBJCOPY} -O binary ${elf} ${arg_OUTPUT}
    DEPENDS ${arg_SOURCE} ${arg_LINKER_SCRIPT} ${arg_DEPENDS}
    COMMENT "Building the real-mode image ${arg_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${arg_OUTPUT})
endfunction()
