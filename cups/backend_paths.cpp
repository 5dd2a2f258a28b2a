// The backend's paths (see backend_paths.h).
#include "backend_paths.h"

#include <system_error>

namespace ps::cups {

BackendPaths BackendPathsBeside(const std::filesystem::path& folder) {
  std::filesystem::path normal = folder.lexically_normal();
  if (normal.filename().empty()) normal = normal.parent_path();  // a trailing '/'

  const std::filesystem::path backend = normal.filename();
  const std::filesystem::path cups = normal.parent_path().filename();
  const std::filesystem::path lib = normal.parent_path().parent_path().filename();
  if (backend != "backend" || cups != "cups" || lib != "lib") return {};
  const std::filesystem::path prefix = normal.parent_path().parent_path().parent_path();
  const bool system = prefix == "/usr";
  const std::filesystem::path etc = system ? std::filesystem::path("/etc") : prefix / "etc";
  const std::filesystem::path var = system ? std::filesystem::path("/var") : prefix / "var";
  return {etc / "printscout" / "cups.conf", var / "lib" / "printscout" / "cups"};
}

std::filesystem::path OwnFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace ps::cups
