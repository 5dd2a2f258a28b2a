// The reason the store refuses the user (see store_refusal.h); used by every command that
// writes the store.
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

}  // namespace ps::cli
