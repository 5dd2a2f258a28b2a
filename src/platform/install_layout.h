// Where the parts of an installation lie relative to the file that holds this code
// (libprintscout.so, or a program it is linked into). The relative paths come from the build's
// install layout (cmake/install_layout.cmake), so an installed tree can be moved or staged as a
// whole (a DESTDIR tree, a package unpacked with dpkg -x) and still finds its modules and data.
// The build tree is laid out so that the same rules find its lib/ and share/printscout/.
#pragma once

#include <filesystem>
#include <vector>

namespace ps::platform {

// The folders in which a module is looked for, given the folder of libprintscout.so or of the
// program (`own`), in order: the private module folder of an installed library, `own` itself,
// the build tree's lib/ beside bin/, and the private module folder seen from an installed
// program. Empty when `own` is empty; no folder is listed twice.
std::vector<std::filesystem::path> ModuleFoldersBeside(const std::filesystem::path& own);

// The folder of help pages and resources (share/printscout) that belongs to this library or
// program: the first of the candidates that exists, else empty.
std::filesystem::path DataFolder();

}  // namespace ps::platform
