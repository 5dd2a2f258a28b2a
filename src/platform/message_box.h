// The message-box service for messages that have no dialog to own them (a dialog's own
// message boxes go through its DialogHost). By default the text goes to stderr and the
// result is IDOK; a program that embeds the library, or a test, installs its own handler.
#pragma once

#include <functional>
#include <string>

#include "platform/win32_types.h"

namespace ps::platform {

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  UINT type = MB_OK;  // buttons | icon
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Replaces the handler; an empty function restores the default. Returns the previous one
// (empty while the default is in place). The default writes "caption: text" (just the text
// when the caption is empty) as one line on stderr and returns IDOK.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// hWnd is ignored here (no owner window outside a dialog).
int MessageBoxA(void* hWnd, const char* lpText, const char* lpCaption, UINT uType);

}  // namespace ps::platform
