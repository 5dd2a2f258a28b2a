// The reason the store refuses the user (see store_refusal.h); used by every command that
// uses the store.
#include "store_refusal.h"

#include "platform/config_folder.h"
#include "platform/own_files.h"
#include "platform/registry.h"

namespace ps::cli {

std::string StoreRefusal() {
  if (std::string problem = platform::PrivateFolderProblem(platform::ConfigFolderPath());
      !problem.empty()) {
    return "the configuration folder is refused: " + problem;
  }
  if (std::string problem = platform::OwnFileProblem(platform::RegistryStoreFile());
      !problem.empty()) {
    return "the store file is refused: " + problem;
  }
  return {};
}

std::string UnusableStore() {
  // Opening makes the folder and the file when they are missing; only a failure needs words.
  platform::HKEY root = nullptr;
  const platform::LONG result =
      platform::RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, platform::KEY_READ, &root);
  const platform::UniqueHKEY opened(root);
  if (result == platform::ERROR_SUCCESS) return {};
  if (std::string refusal = StoreRefusal(); !refusal.empty()) return refusal;
  const std::string file = platform::RegistryStoreFile().string();
  if (result == platform::ERROR_BADDB) {
    return "the store file is not a printscout store: " + file +
           " (move it away to start a new one)";
  }
  return "cannot open the store file " + file + " (error " + std::to_string(result) + ")";
}

}  // namespace ps::cli
