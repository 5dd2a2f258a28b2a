// The entry point of the Qt front-end plugin (PSQTHOST.so), shared by the layer that loads it
// and the plugin that exports it. The plugin links the one shared copy of the dialog layer
// (libprintscout-ui.so, whose SONAME carries the release), so the two always agree on the
// layer's classes: a plugin of another release does not load at all.
#pragma once

namespace ps::ui {

class DialogHost;

// extern "C" ps::ui::DialogHost* PsQtHostCreate(): a new host owned by the caller, or null
// when no display can be opened.
inline constexpr const char* kQtHostModule = "PSQTHOST.dll";
inline constexpr const char* kQtHostEntry = "PsQtHostCreate";
using CreateHostFunction = DialogHost* (*)();

}  // namespace ps::ui
