// The four texts of an ID file ("PGN", user name, authentication and privacy passwords) in
// zero-filled buffers of a caller's size, wiped when they go so no password outlives its use.
#pragma once

#include <cstddef>
#include <cstring>

namespace ps {

template <std::size_t kSize>
struct WipedIdFileTexts {
  char szFirstText[kSize] = {};
  char szUserName[kSize] = {};
  char szAuthPassword[kSize] = {};
  char szPrivPassword[kSize] = {};
  WipedIdFileTexts() = default;
  WipedIdFileTexts(const WipedIdFileTexts&) = delete;
  WipedIdFileTexts& operator=(const WipedIdFileTexts&) = delete;
  ~WipedIdFileTexts() { Wipe(); }
  // Zero-fills all four texts.
  void Wipe() {
    explicit_bzero(szFirstText, sizeof szFirstText);
    explicit_bzero(szUserName, sizeof szUserName);
    explicit_bzero(szAuthPassword, sizeof szAuthPassword);
    explicit_bzero(szPrivPassword, sizeof szPrivPassword);
  }
};

}  // namespace ps
