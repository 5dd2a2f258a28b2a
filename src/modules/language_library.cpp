// LanguageLibrary: loading QXDSCVLG through the platform's module calls and reading its texts.
#include "modules/language_library.h"

namespace ps {

LanguageLibrary::LanguageLibrary() : module_(platform::LoadLibraryA(kFileName)) {}

std::string LanguageLibrary::Load(platform::UINT id) const {
  char buffer[kPathBufferSize] = {};
  const int length = LoadString(id, buffer, sizeof buffer);
  return std::string(buffer, static_cast<std::size_t>(length));
}

int LanguageLibrary::LoadString(platform::UINT id, char* buffer, int size) const {
  if (buffer == nullptr || size < 1) return 0;
  buffer[0] = '\0';
  if (!IsLoaded()) return 0;
  return platform::LoadStringA(module_.get(), id, buffer, size);
}

}  // namespace ps
