# CPack post-build step: the library's package leaves with no maintainer scripts.
#
# CPack gives a package that holds a shared library under /usr/lib a postinst and a postrm that
# call ldconfig, and offers no switch against it. The package runs ldconfig by its trigger
# (deb/triggers), so the scripts do nothing useful, and a postrm keeps the package in dpkg's
# "config-files" state after removal, waiting for a purge that has nothing to remove. The
# package is rebuilt here without them; its files and md5sums stay as CPack wrote them.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  if(NOT name MATCHES "^libprintscout0_.*\\.deb$")
    continue()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/without-scripts")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${package}" "${tree}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot unpack ${package}")
  endif()
  file(REMOVE "${tree}/DEBIAN/preinst" "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/prerm"
       "${tree}/DEBIAN/postrm")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b "${tree}" "${package}"
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot rebuild ${package}")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
