// Helpers shared by the address fuzz targets: the fuzzer's bytes as a zero-terminated text in
// a heap buffer of exactly its size, and an output buffer of exactly the size the conversions
// are promised, so that the address sanitizer sees any access past either.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "address/ipv6_text.h"

namespace ps::fuzz {

// Stops the run with a crash the fuzzer records, when a promised property fails.
inline void Require(bool bHolds) {
  if (!bHolds) __builtin_trap();
}

class ExactText {
 public:
  ExactText(const std::uint8_t* pData, std::size_t nSize)
      : pBytes_(std::make_unique<char[]>(nSize + 1)) {
    if (nSize > 0) std::memcpy(pBytes_.get(), pData, nSize);
    pBytes_[nSize] = '\0';
  }
  explicit ExactText(const std::string& text)
      : ExactText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) {}
  char* Data() { return pBytes_.get(); }

 private:
  std::unique_ptr<char[]> pBytes_;
};

// Runs a conversion into an exactly sized, sentinel-filled output. On rejection the output
// must be untouched; on success it must be terminated within the 40 bytes and be no longer
// than the full form. Returns whether the conversion accepted the input.
inline bool Convert(int (*convert)(const char*, char*), const char* szInput, std::string* pResult) {
  auto pOutput = std::make_unique<char[]>(kIPv6OutputSize);
  std::fill_n(pOutput.get(), kIPv6OutputSize, '#');
  const int nResult = convert(szInput, pOutput.get());
  Require(nResult == 0 || nResult == 1);
  if (nResult == 0) {
    Require(std::all_of(pOutput.get(), pOutput.get() + kIPv6OutputSize,
                        [](char c) { return c == '#'; }));
    return false;
  }
  const std::size_t nLength = strnlen(pOutput.get(), kIPv6OutputSize);
  Require(nLength <= kIPv6FullFormLength);
  pResult->assign(pOutput.get(), nLength);
  return true;
}

// Whether the text is the full form: eight groups of four hexadecimal digits (either case).
inline bool IsFullForm(const std::string& text) {
  if (text.size() != kIPv6FullFormLength) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool bHex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (i % 5 == 4 ? c != ':' : !bHex) return false;
  }
  return true;
}

}  // namespace ps::fuzz
