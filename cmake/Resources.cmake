# Resource scripts are compiled with windres into a standard .res and embedded in the module that owns them.
# nvx_add_resources(<target> <script.rc>) is defined by the KERNEL's resource support once it exists.
