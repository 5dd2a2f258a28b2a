// Module loading over dlopen/dlsym/dlclose, with the Windows-style names the system uses
// ("QXDSCVLG.dll" is the file QXDSCVLG.so) and the search folders of module_loader.h.
#include "platform/module_loader.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/install_layout.h"

namespace ps::platform {

struct LoadedModule {
  void* handle = nullptr;
  std::filesystem::path path;
};

namespace {

using LoadStringFunction = const char* (*)(unsigned);

// Every module handed out and not yet freed, so that a stale handle is refused instead of
// followed.
struct LoadedModules {
  std::mutex mutex;
  std::unordered_map<HMODULE, std::unique_ptr<LoadedModule>> modules;
};
LoadedModules& Modules() {
  static LoadedModules loaded;
  return loaded;
}

bool IsLoaded(HMODULE module) {
  std::lock_guard lock(Modules().mutex);
  return Modules().modules.contains(module);
}

// The length of text cut to at most limit bytes without splitting a UTF-8 sequence.
std::size_t CutAtCharacter(const char* text, std::size_t limit) {
  std::size_t length = strnlen(text, limit);
  if (length < limit || text[length] == '\0') return length;
  // The cut falls inside the text: step back over continuation bytes to a lead byte.
  std::size_t cut = length;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// "X.dll" -> "X.so"; a name without an extension gets ".so" (LoadLibrary adds ".dll").
std::string SharedObjectName(std::string_view name) {
  std::filesystem::path file(name);
  std::string extension = file.extension().string();
  if (extension.empty()) return std::string(name) + ".so";
  if (EqualsIgnoreAsciiCase(extension, ".dll")) {
    return std::string(name.substr(0, name.size() - extension.size())) + ".so";
  }
  return std::string(name);
}

std::vector<std::filesystem::path> SearchFolders() {
  std::vector<std::filesystem::path> folders;
  if (const char* list = std::getenv("PRINTSCOUT_MODULE_PATH")) {
    std::string_view rest(list);
    while (!rest.empty()) {
      std::size_t cut = rest.find(':');
      std::string_view folder = rest.substr(0, cut);
      if (!folder.empty()) folders.emplace_back(folder);  // an empty entry is not "."
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
  }
  for (auto& folder : ModuleFoldersBeside(ThisModulePath().parent_path())) {
    folders.push_back(std::move(folder));
  }
  return folders;
}

// The file of that name in the folder; Windows names ignore case, so when the exact name is
// missing a file whose name differs only in case is taken.
std::filesystem::path FindInFolder(const std::filesystem::path& folder, const std::string& name) {
  std::error_code error;
  std::filesystem::path exact = folder / name;
  if (std::filesystem::is_regular_file(exact, error)) return exact;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (EqualsIgnoreAsciiCase(it->path().filename().string(), name) && it->is_regular_file(error)) {
      return it->path();
    }
  }
  return {};
}

HMODULE Open(const std::filesystem::path& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  auto module = std::make_unique<LoadedModule>(LoadedModule{handle, path});
  HMODULE key = module.get();
  std::lock_guard lock(Modules().mutex);
  Modules().modules.emplace(key, std::move(module));
  return key;
}

}  // namespace

HMODULE LoadLibraryA(const char* lpLibFileName) {
  if (lpLibFileName == nullptr || *lpLibFileName == '\0') return nullptr;
  std::string_view name(lpLibFileName);
  // A path is taken as it is; a bare name is only looked for in the search folders, never
  // in the system's library path.
  if (name.find('/') != std::string_view::npos) return Open(std::string(name));
  const std::string file = SharedObjectName(name);
  for (const auto& folder : SearchFolders()) {
    std::filesystem::path found = FindInFolder(folder, file);
    if (found.empty()) continue;
    if (HMODULE module = Open(found)) return module;
  }
  return nullptr;
}

FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName) {
  // Small integers stand for ordinals on Windows; modules here export by name only.
  if (hModule == nullptr || reinterpret_cast<std::uintptr_t>(lpProcName) < 0x10000 ||
      !IsLoaded(hModule)) {
    return nullptr;
  }
  dlerror();
  return dlsym(hModule->handle, lpProcName);
}

BOOL FreeLibrary(HMODULE hModule) {
  std::unique_ptr<LoadedModule> module;
  {
    std::lock_guard lock(Modules().mutex);
    auto found = Modules().modules.find(hModule);
    if (found == Modules().modules.end()) return FALSE;
    module = std::move(found->second);
    Modules().modules.erase(found);
  }
  return dlclose(module->handle) == 0 ? TRUE : FALSE;
}

int LoadStringA(HMODULE hInstance, UINT uID, char* lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax <= 0) return 0;
  lpBuffer[0] = '\0';
  auto load =
      reinterpret_cast<LoadStringFunction>(GetProcAddress(hInstance, "PrintscoutLoadString"));
  if (load == nullptr) return 0;
  const char* text = load(uID);
  if (text == nullptr) return 0;
  std::size_t length = CutAtCharacter(text, static_cast<std::size_t>(cchBufferMax) - 1);
  std::memcpy(lpBuffer, text, length);
  lpBuffer[length] = '\0';
  return static_cast<int>(length);
}

std::filesystem::path ThisModulePath() {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&ThisModulePath), &info, reinterpret_cast<void**>(&map),
              RTLD_DL_LINKMAP) != 0 &&
      map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') {
    std::error_code error;
    std::filesystem::path path = std::filesystem::canonical(map->l_name, error);
    if (!error) return path;
  }
  // The main program has an empty link-map name: ask the kernel for its file.
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe;
}

}  // namespace ps::platform
