# One warnings target that every target of the project links.
add_library(nvx_warnings INTERFACE)
target_compile_options(nvx_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion
  -Wformat=2 -Wimplicit-fallthrough -Werror=return-type)

# Warnings as errors, for the ci preset: a warning fails the build there instead of scrolling past.
option(NVX_WERROR "Treat compiler warnings as errors" OFF)
if(NVX_WERROR)
  target_compile_options(nvx_warnings INTERFACE -Werror)
endif()
