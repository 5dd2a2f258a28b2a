// Module and data folders found relative to this library's own file (install_layout.h).
#include "platform/install_layout.h"

#include <algorithm>
#include <system_error>

#include "platform/module_loader.h"

// Set for this file by src/platform/CMakeLists.txt from the install layout; the defaults are
// those of the default layout (lib/, bin/, share/).
#ifndef PRINTSCOUT_LIB_TO_MODULES
#define PRINTSCOUT_LIB_TO_MODULES "printscout"
#endif
#ifndef PRINTSCOUT_BIN_TO_MODULES
#define PRINTSCOUT_BIN_TO_MODULES "../lib/printscout"
#endif
#ifndef PRINTSCOUT_LIB_TO_DATA
#define PRINTSCOUT_LIB_TO_DATA "../share/printscout"
#endif
#ifndef PRINTSCOUT_BIN_TO_DATA
#define PRINTSCOUT_BIN_TO_DATA "../share/printscout"
#endif

namespace ps::platform {
namespace {

void AddOnce(std::vector<std::filesystem::path>& folders, const std::filesystem::path& folder) {
  std::filesystem::path normal = folder.lexically_normal();
  if (std::find(folders.begin(), folders.end(), normal) == folders.end()) {
    folders.push_back(normal);
  }
}

}  // namespace

std::vector<std::filesystem::path> ModuleFoldersBeside(const std::filesystem::path& own) {
  std::vector<std::filesystem::path> folders;
  if (own.empty()) return folders;
  AddOnce(folders, own / PRINTSCOUT_LIB_TO_MODULES);
  AddOnce(folders, own);
  AddOnce(folders, own / ".." / "lib");  // the build tree: bin/ finds lib/
  AddOnce(folders, own / PRINTSCOUT_BIN_TO_MODULES);
  return folders;
}

std::filesystem::path DataFolder() {
  const std::filesystem::path own = ThisModulePath().parent_path();
  if (own.empty()) return {};
  for (const char* relative : {PRINTSCOUT_LIB_TO_DATA, PRINTSCOUT_BIN_TO_DATA}) {
    std::filesystem::path folder = (own / relative).lexically_normal();
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return folder;
  }
  return {};
}

}  // namespace ps::platform
