# Run after the video player module is linked: cmake -DMODULE=<file> -DFOLDERS=<folder;...> -P this file.
# The console and the test programs load the module from their own folder only, and refuse a file that
# its group or others may write: the module gets owner-only write permission, and a copy of it goes into
# each further folder of programs that load it.
set(permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD "${MODULE}" PERMISSIONS ${permissions})
get_filename_component(name "${MODULE}" NAME)
foreach(folder IN LISTS FOLDERS)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${MODULE}" "${folder}/${name}" ONLY_IF_DIFFERENT)
  file(CHMOD "${folder}/${name}" PERMISSIONS ${permissions})
endforeach()
