// The entry point of the Qt front-end plugin (PSQTHOST.so), shared by the layer that loads it
// and the plugin that exports it.
#pragma once

namespace ps::ui {

class DialogHost;

// Raised whenever a header the plugin and the layer share changes in a way that breaks
// their agreement; the plugin refuses to start for another version.
inline constexpr int kDialogHostInterfaceVersion = 1;

// extern "C" ps::ui::DialogHost* PsQtHostCreate(int interfaceVersion): a new host owned by
// the caller, or null when the version differs or no display can be opened.
inline constexpr const char* kQtHostModule = "PSQTHOST.dll";
inline constexpr const char* kQtHostEntry = "PsQtHostCreate";
using CreateHostFunction = DialogHost* (*)(int interfaceVersion);

}  // namespace ps::ui
