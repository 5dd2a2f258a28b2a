// Module loading by the Windows-style names the system uses: "QXDSCVLG.dll" names the file
// QXDSCVLG.so (a name without an extension gets ".so"), looked up in the folders of
// $PRINTSCOUT_MODULE_PATH (colon-separated), then in the folders beside libprintscout itself
// (ThisModulePath; install_layout.h): the installed private module folder, the library's own
// folder, and for a program its ../lib sibling (the build tree) or the installed module folder.
// The exact file name is preferred; failing that, one that differs only in case. A bare
// name is never looked for in the system's library path; a name that contains "/" is
// opened as the path it is. Modules are opened with RTLD_NOW | RTLD_LOCAL.
// LoadStringA reads the numbered texts of a language module, which exports
// `extern "C" const char* PrintscoutLoadString(unsigned id)` (null for an id it does not
// hold).
#pragma once

#include <filesystem>
#include <memory>

#include "platform/win32_types.h"

namespace ps::platform {

struct LoadedModule;
using HMODULE = LoadedModule*;
using FARPROC = void*;

// Null when the module cannot be found or loaded.
HMODULE LoadLibraryA(const char* lpLibFileName);
// Null when the module lacks the entry point (or the handle is null or already freed).
FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName);
// FALSE for a null, unknown or already freed handle.
BOOL FreeLibrary(HMODULE hModule);

// Copies string uID of the module into lpBuffer, cut to cchBufferMax - 1 characters and
// always terminated; returns the number of characters copied, 0 (with lpBuffer[0] = 0) when
// the module holds no such string or lacks PrintscoutLoadString. A cut never splits a UTF-8
// sequence (it may then copy a few bytes less). Nothing is written when lpBuffer is null or
// cchBufferMax is not positive.
int LoadStringA(HMODULE hInstance, UINT uID, char* lpBuffer, int cchBufferMax);

// The full path of libprintscout (or of the executable it is linked into).
std::filesystem::path ThisModulePath();

struct ModuleFreer {
  void operator()(LoadedModule* module) const { FreeLibrary(module); }
};
// Owns a loaded module and frees it when it goes.
using UniqueHMODULE = std::unique_ptr<LoadedModule, ModuleFreer>;

}  // namespace ps::platform
