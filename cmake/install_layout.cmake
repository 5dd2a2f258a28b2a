# The installed layout (GNUInstallDirs) and the relative paths between its folders.
#
#   ${libdir}/libprintscout.so.N      the library
#   ${libdir}/printscout/             its private modules: the language library, the cipher
#                                     library, the Qt plugin (and private shared libraries)
#   ${datadir}/printscout/            help pages and resources
#   ${bindir}/printscout              the tool
#
# The library and the tool find the module and data folders from where they lie themselves, by
# the relative paths below (compiled into src/platform/install_layout.cpp), so a relocated prefix
# or a staging tree (DESTDIR, dpkg -x) works as a whole.
# On Debian the libraries go to the multiarch folder (lib/x86_64-linux-gnu) for any prefix, as
# Debian's own packages have them; GNUInstallDirs does so only for the prefix /usr.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CMAKE_INSTALL_LIBDIR AND EXISTS /etc/debian_version)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH
      "Object code libraries (lib/<multiarch tuple>)")
endif()
include(GNUInstallDirs)

set(PRINTSCOUT_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/printscout)
set(PRINTSCOUT_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/printscout)

# ps_relative_install_path(OUT from to): the path from install folder `from` to `to`, both
# relative to the prefix (or absolute).
function(ps_relative_install_path out from to)
  foreach(var IN ITEMS from to)
    if(NOT IS_ABSOLUTE "${${var}}")
      set(${var} "/prefix/${${var}}")
    endif()
  endforeach()
  file(RELATIVE_PATH rel "${from}" "${to}")
  string(REGEX REPLACE "/\\.?$" "" rel "${rel}")
  if(rel STREQUAL "")
    set(rel ".")
  endif()
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

ps_relative_install_path(PRINTSCOUT_LIB_TO_MODULES ${CMAKE_INSTALL_LIBDIR} ${PRINTSCOUT_INSTALL_MODULEDIR})
ps_relative_install_path(PRINTSCOUT_BIN_TO_MODULES ${CMAKE_INSTALL_BINDIR} ${PRINTSCOUT_INSTALL_MODULEDIR})
ps_relative_install_path(PRINTSCOUT_LIB_TO_DATA ${CMAKE_INSTALL_LIBDIR} ${PRINTSCOUT_INSTALL_DATADIR})
ps_relative_install_path(PRINTSCOUT_BIN_TO_DATA ${CMAKE_INSTALL_BINDIR} ${PRINTSCOUT_INSTALL_DATADIR})

# The CUPS backend: where cups-deviced looks for backends (also under another prefix: CUPS's
# ServerBin is <prefix>/lib/cups on every distribution, never the multiarch folder).
set(PRINTSCOUT_CUPS_BACKEND_DIR lib/cups/backend)
