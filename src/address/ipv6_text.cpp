// The IPv6 text forms: the IPv6 test, the first-word cut, the expansion to the full form and
// the compression to the short form.
//
// The conversions build their result in a zero-filled 41-byte work buffer and copy it to the
// caller's 40-byte buffer only when they accept the input, so a rejected input never touches
// the output. Every append is checked against the work buffer: an input that would give more
// than eight groups is rejected before it could overrun it.
#include "address/ipv6_text.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "address/hex_digit.h"

namespace ps {
namespace {

// A result under construction in a zero-filled work buffer; Append refuses what would not
// leave room for the terminator.
class WorkText {
 public:
  bool Append(const char* pText, std::size_t nLength) {
    if (nLength > kIPv6WorkBufferSize - 1 - nUsed_) return false;
    std::memcpy(szText_ + nUsed_, pText, nLength);
    nUsed_ += nLength;
    return true;
  }
  bool Append(const char* szText) { return Append(szText, std::strlen(szText)); }
  bool EndsWith(char c) const { return nUsed_ > 0 && szText_[nUsed_ - 1] == c; }
  void DropLast() { szText_[--nUsed_] = '\0'; }
  std::size_t Length() const { return nUsed_; }
  // Copies the text with its terminator; the caller's buffer holds kIPv6OutputSize bytes.
  void CopyTo(char* szOutput) const { std::memcpy(szOutput, szText_, nUsed_ + 1); }

 private:
  char szText_[kIPv6WorkBufferSize] = {};
  std::size_t nUsed_ = 0;
};

struct SeparatorCount {
  int nSeparators = 0;
  int nDoubleColons = 0;
};

// Counts the separators the way the expansion sizes its run of zero groups: for a well-formed
// text the count is the number of groups written minus one (2001:db8::1 gives 2, ::1 gives 0,
// "::" alone gives -1).
SeparatorCount CountSeparators(const char* szText) {
  SeparatorCount count;
  const char* pSearch = szText;
  while (const char* pColon = std::strchr(pSearch, ':')) {
    ++count.nSeparators;
    if (pColon[1] == ':') {
      ++count.nDoubleColons;
      // A double colon at the start of the text, or straight after the previous separator,
      // opens no group of its own.
      if (pColon == pSearch) --count.nSeparators;
      ++pColon;
    }
    pSearch = pColon + 1;
    if (*pSearch == '\0') {
      --count.nSeparators;
      break;
    }
  }
  return count;
}

// Appends a group of up to four lower-case digits as four digits with leading zeros ("%04x").
bool AppendPaddedGroup(WorkText& work, const char* pDigits, std::size_t nDigits) {
  static constexpr char kZeros[] = "0000";
  return work.Append(kZeros, 4 - nDigits) && work.Append(pDigits, nDigits);
}

// The value of the group's leading hexadecimal digits, held at 0xffffffff like strtoul on a
// 32-bit system. Only a text that is not the full form has groups that need this.
unsigned long GroupValue(const char* pGroup, std::size_t nLength) {
  unsigned long ulValue = 0;
  for (std::size_t i = 0; i < nLength && IsAsciiHexDigit(pGroup[i]); ++i) {
    if (ulValue > 0x0fffffffUL) return 0xffffffffUL;
    ulValue = ulValue * 16 + HexDigitValue(pGroup[i]);
  }
  return ulValue;
}

// Rewrites every non-empty group as its value without leading zeros ("%x"); the colons stay,
// so an empty group (the "::") survives. No group grows, so the result fits where the text
// did.
bool RewriteGroupsWithoutLeadingZeros(const char* szText, WorkText& result) {
  const char* pGroup = szText;
  for (;;) {
    const std::size_t nGroup = std::strcspn(pGroup, ":");
    if (nGroup > 0) {
      char szValue[16] = {};
      std::snprintf(szValue, sizeof szValue, "%lx", GroupValue(pGroup, nGroup));
      if (!result.Append(szValue)) return false;
    }
    if (pGroup[nGroup] == '\0') return true;
    if (!result.Append(":")) return false;
    pGroup += nGroup + 1;
  }
}

bool IsScopeCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
         c == '_' || c == '-';
}

// An interface name or number as it may follow the "%" of a scoped address.
bool IsValidScope(const char* szScope) {
  const std::size_t nScope = std::strlen(szScope);
  if (nScope == 0 || nScope > kIPv6ScopeMaxLength) return false;
  for (const char* p = szScope; *p != '\0'; ++p) {
    if (!IsScopeCharacter(*p)) return false;
  }
  return true;
}

}  // namespace

bool IsIPv6Text(const char* szText) {
  if (szText == nullptr) return false;
  const char* pFirst = std::strchr(szText, ':');
  return pFirst != nullptr && std::strchr(pFirst + 1, ':') != nullptr;
}

void TrimToFirstWord(char* szText) {
  if (szText == nullptr) return;
  const char* pRead = szText;
  while (*pRead == ' ') ++pRead;
  char* pWrite = szText;
  while (*pRead != '\0' && *pRead != ' ') *pWrite++ = *pRead++;
  *pWrite = '\0';
}

int ExpandIPv6Text(const char* szInput, char* szOutput) {
  if (szInput == nullptr || szOutput == nullptr) return 0;
  const std::size_t nInput = strnlen(szInput, kIPv6ExpandMaxInput + 1);
  if (nInput > kIPv6ExpandMaxInput) return 0;
  // An accepted input may be 60 characters long, more than a 41-byte work buffer holds, so
  // it is cut to its first word in a buffer of its own size.
  char szWord[kIPv6ExpandMaxInput + 1] = {};
  std::memcpy(szWord, szInput, nInput);
  TrimToFirstWord(szWord);
  if (std::strlen(szWord) > kIPv6FullFormLength) return 0;

  const SeparatorCount count = CountSeparators(szWord);
  if (count.nDoubleColons > 1) return 0;

  WorkText result;
  char szGroup[4] = {};
  std::size_t nGroup = 0;
  for (const char* p = szWord; *p != '\0'; ++p) {
    if (IsAsciiHexDigit(*p)) {
      if (nGroup == sizeof szGroup) return 0;
      szGroup[nGroup++] = LowerAsciiHexDigit(*p);
      continue;
    }
    if (*p != ':') return 0;
    if (nGroup > 0) {
      if (!AppendPaddedGroup(result, szGroup, nGroup) || !result.Append(":")) return 0;
      nGroup = 0;
    }
    if (p[1] == ':') {
      for (int nZeroGroups = 7 - count.nSeparators; nZeroGroups > 0; --nZeroGroups) {
        if (!result.Append("0000:")) return 0;
      }
      ++p;
    }
  }
  if (nGroup > 0 && !AppendPaddedGroup(result, szGroup, nGroup)) return 0;
  if (result.EndsWith(':')) result.DropLast();
  if (result.Length() > kIPv6FullFormLength) return 0;
  result.CopyTo(szOutput);
  return 1;
}

int CompressIPv6Text(const char* szInput, char* szOutput) {
  if (szInput == nullptr || szOutput == nullptr) return 0;
  const std::size_t nInput = strnlen(szInput, kIPv6CompressMaxInput + 1);
  if (nInput > kIPv6CompressMaxInput) return 0;
  char szWork[kIPv6WorkBufferSize] = {};
  std::memcpy(szWork, szInput, nInput);
  TrimToFirstWord(szWork);
  if (std::strlen(szWork) != kIPv6FullFormLength) return 0;

  // Only the first run of zero groups becomes "::", however short it is and even when a
  // later run is longer.
  WorkText compressed;
  if (const char* pZero = std::strstr(szWork, "0000")) {
    std::size_t nFront = static_cast<std::size_t>(pZero - szWork);
    if (nFront > 0 && szWork[nFront - 1] == ':') --nFront;
    const char* pRest = pZero + 4;
    while (std::strncmp(pRest, ":0000", 5) == 0) pRest += 5;
    if (*pRest == ':') ++pRest;
    if (!compressed.Append(szWork, nFront) || !compressed.Append("::") ||
        !compressed.Append(pRest)) {
      return 0;
    }
  } else if (!compressed.Append(szWork)) {
    return 0;
  }

  char szCompressed[kIPv6WorkBufferSize] = {};
  compressed.CopyTo(szCompressed);
  WorkText result;
  if (!RewriteGroupsWithoutLeadingZeros(szCompressed, result)) return 0;
  if (result.Length() > kIPv6FullFormLength) return 0;
  result.CopyTo(szOutput);
  return 1;
}

int CompressIPv6TextKeepingScope(const char* szInput, char* szOutput) {
  if (szInput == nullptr || szOutput == nullptr) return 0;
  const std::size_t nInput = strnlen(szInput, kIPv6ScopedMaxInput + 1);
  if (nInput > kIPv6ScopedMaxInput) return 0;
  char szWord[kIPv6ScopedMaxInput + 1] = {};
  std::memcpy(szWord, szInput, nInput);
  TrimToFirstWord(szWord);

  char* pPercent = std::strchr(szWord, '%');
  const char* szScope = "";
  if (pPercent != nullptr) {
    *pPercent = '\0';
    szScope = pPercent + 1;
    if (!IsValidScope(szScope)) return 0;
  }
  char szAddress[kIPv6OutputSize] = {};
  if (!CompressIPv6Text(szWord, szAddress)) return 0;

  // Both parts were checked against their limits, so the result fits the output.
  std::string result = szAddress;
  if (pPercent != nullptr) result.append("%").append(szScope);
  std::memcpy(szOutput, result.c_str(), result.size() + 1);
  return 1;
}

}  // namespace ps
