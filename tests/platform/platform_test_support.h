// Helpers of the platform tests: a temporary folder per test that serves as
// $PRINTSCOUT_HOME and $XDG_RUNTIME_DIR, environment changes undone at the end, and
// child processes for the tests that need several.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace ps::platform::testing {

// Sets an environment variable (or unsets it, for nullopt) and puts the old state back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ps-platform-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Every test gets its own configuration and runtime folders.
class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest()
      : home_("PRINTSCOUT_HOME", (temp_.path() / "home").string()),
        runtime_("XDG_RUNTIME_DIR", (temp_.path() / "run").string()) {
    std::filesystem::create_directories(temp_.path() / "run");
  }

  const std::filesystem::path& Temp() const { return temp_.path(); }
  std::filesystem::path Home() const { return temp_.path() / "home"; }

 private:
  TempFolder temp_;
  ScopedEnv home_;
  ScopedEnv runtime_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs body in a forked child; returns its pid. The child's exit status is body's result
// (gtest assertions do not cross the fork, so the body reports by its status).
inline pid_t StartChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

// The exit status of the child, or -1 when it did not exit normally.
inline int WaitChild(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace ps::platform::testing
