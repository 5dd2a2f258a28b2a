// A ScriptedHost whose failures are GoogleTest failures. For tests only (it includes gtest).
#pragma once

#include <gtest/gtest.h>

#include "ui_support/scripted_host.h"

namespace ps::ui {

class GTestScriptedHost : public ScriptedHost {
 public:
  GTestScriptedHost() {
    SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
  }
};

}  // namespace ps::ui
