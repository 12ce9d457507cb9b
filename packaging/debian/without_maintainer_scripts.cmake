# Run by CPack after it made the package (CPACK_POST_BUILD_SCRIPTS): CPack
# adds a postinst and a postrm that run ldconfig whenever a shared object
# lies one folder below /usr/lib, as the LADSPA library does. Plug-ins are
# loaded by path, never through the linker's cache, so the scripts do nothing
# useful; and a postrm keeps a removed package in dpkg's "rc" state until a
# purge. The package is rebuilt without them, and with the compilers' notes
# (.comment) taken out of its binaries as Debian's own packaging does.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  file(GLOB_RECURSE binaries ${tree}/usr/bin/* ${tree}/usr/lib/*.so)
  foreach(binary IN LISTS binaries)
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${binary} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  execute_process(COMMAND sh -c "find usr -type f | LC_ALL=C sort | xargs md5sum > DEBIAN/md5sums"
                  WORKING_DIRECTORY ${tree} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build ${tree} ${deb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
