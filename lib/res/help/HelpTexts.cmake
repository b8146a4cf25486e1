# The help topic texts as the library's TEXT resources carry them: each text padded with NULs to the next
# multiple of 512 bytes, with at least one NUL, since the viewer overwrites a text's last byte with NUL.
# The texts stay plain text in this folder; the padded copies are made at build time.
#
#   include(res/help/HelpTexts.cmake)
#   nvx_help_texts(help_dir)                                   # before nvx_add_resources
#   nvx_add_resources(<target> res/nvxmoded.rc ... INCLUDE_DIRS ${help_dir})
#   nvx_help_texts_depend(<target>)                            # after it
#
# help.rc finds the padded copies through the include directory (the marker nvx_help_texts.h); without it
# the plain texts are embedded as they are.

set(NVX_HELP_TEXTS_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
find_program(NVX_TRUNCATE NAMES truncate REQUIRED)

function(nvx_help_texts out_dir_var)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/nvx_help_texts)
  file(MAKE_DIRECTORY ${out_dir})
  file(CONFIGURE OUTPUT ${out_dir}/nvx_help_texts.h
       CONTENT "// Marks the folder of the padded help topic texts for the resource script.\n")
  file(GLOB texts CONFIGURE_DEPENDS ${NVX_HELP_TEXTS_SOURCE_DIR}/*.txt)
  set(outputs)
  foreach(text IN LISTS texts)
    get_filename_component(stem ${text} NAME_WE)
    string(TOUPPER ${stem} name)
    set(padded ${out_dir}/${name}.TXT)
    add_custom_command(
      OUTPUT ${padded}
      COMMAND ${CMAKE_COMMAND} -E copy ${text} ${padded}
      COMMAND ${NVX_TRUNCATE} --size=+1 ${padded}
      COMMAND ${NVX_TRUNCATE} --size=%512 ${padded}
      DEPENDS ${text}
      COMMENT "Padding help text ${name}"
      VERBATIM)
    list(APPEND outputs ${padded})
  endforeach()
  add_custom_target(nvx_help_texts DEPENDS ${outputs})
  set(${out_dir_var} ${out_dir} PARENT_SCOPE)
endfunction()

# The resources of <target> are compiled after the padded texts exist.
function(nvx_help_texts_depend target)
  add_dependencies(${target}_resources nvx_help_texts)
endfunction()
