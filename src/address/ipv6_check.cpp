// The IPv6 text check: reads the text left to right into hexadecimal groups (2 bytes each)
// and an optional dotted IPv4 tail (1 byte per part), and accepts it when the separators and
// the 16 bytes add up. The bytes themselves are not needed by any caller, so only their
// number is kept.
#include "address/ipv6_check.h"

#include <cstddef>
#include <cstring>

#include "address/hex_digit.h"
#include "address/ipv6_text.h"

namespace ps {
namespace {

constexpr std::size_t kMaxInput = 60;
constexpr std::size_t kAddressBytes = 16;

// A dotted part: 1 to 3 decimal digits, "0" or a value from 1 to 255 ("00", "000" fail).
bool IsDecimalPart(const char* pDigits, std::size_t nDigits) {
  if (nDigits < 1 || nDigits > 3) return false;
  unsigned nValue = 0;
  for (std::size_t i = 0; i < nDigits; ++i) {
    if (!IsAsciiDecimalDigit(pDigits[i])) return false;
    nValue = nValue * 10 + unsigned(pDigits[i] - '0');
  }
  if (nDigits == 1 && pDigits[0] == '0') return true;
  return nValue >= 1 && nValue <= 255;
}

// The bytes parsed so far, in front of the "::" gap and after it. More than 16 can never
// become an address, with or without a gap, so they are refused as they come.
class AddressBytes {
 public:
  bool Add(std::size_t nBytes) {
    if (nBytes > kAddressBytes - nCount_) return false;
    nCount_ += nBytes;
    return true;
  }
  bool OpenGap() {
    if (bGap_) return false;
    bGap_ = true;
    return true;
  }
  // With a gap, the zero bytes of the gap make up the rest of the 16.
  bool Complete() const { return bGap_ || nCount_ == kAddressBytes; }

 private:
  std::size_t nCount_ = 0;
  bool bGap_ = false;
};

// A text that starts or ends with a colon that is not part of a "::" has an empty group at
// that end, which no IPv6 address has; its expansion would give seven groups.
bool HasLoneColonAtAnEnd(const char* szWord, std::size_t nWord) {
  const bool bLeading = szWord[0] == ':' && szWord[1] != ':';
  const bool bTrailing = szWord[nWord - 1] == ':' && (nWord < 2 || szWord[nWord - 2] != ':');
  return bLeading || bTrailing;
}

}  // namespace

bool IsValidIPv6Text(const char* szText) {
  if (szText == nullptr) return false;
  const std::size_t nText = strnlen(szText, kMaxInput + 1);
  if (nText > kMaxInput || std::memchr(szText, ' ', nText) != nullptr) return false;
  char szWord[kMaxInput + 1] = {};
  std::memcpy(szWord, szText, nText);
  TrimToFirstWord(szWord);
  const std::size_t nWord = std::strlen(szWord);
  if (nWord == 0 || nWord > kIPv6FullFormLength) return false;
  if (HasLoneColonAtAnEnd(szWord, nWord)) return false;

  AddressBytes bytes;
  char szGroup[4] = {};
  std::size_t nGroup = 0;
  int nColons = 0;
  int nDots = 0;
  char cLastSeparator = '\0';
  char cPrevious = '\0';
  for (const char* p = szWord; *p != '\0'; cPrevious = *p++) {
    const char c = *p;
    if (c == ':') {
      if (nDots > 0) return false;
      if (nGroup > 0 && !bytes.Add(2)) return false;
      nGroup = 0;
      ++nColons;
      // The second colon of "::" marks the gap; a second gap or ":::" fails.
      if (cPrevious == ':' && !bytes.OpenGap()) return false;
      cLastSeparator = c;
    } else if (c == '.') {
      if (!IsDecimalPart(szGroup, nGroup) || !bytes.Add(1)) return false;
      nGroup = 0;
      if (++nDots > 3) return false;
      cLastSeparator = c;
    } else if (IsAsciiHexDigit(c)) {
      if (nGroup == sizeof szGroup) return false;
      szGroup[nGroup++] = LowerAsciiHexDigit(c);
    } else {
      return false;
    }
  }
  // The last group is closed by the end of the text. After a dot it must be a part of 1 to
  // 3 digits like every other part, so a text that ends in a dot fails.
  if (cLastSeparator == '\0') return false;
  if (cLastSeparator == '.') {
    if (!IsDecimalPart(szGroup, nGroup) || !bytes.Add(1)) return false;
  } else if (nGroup > 0 && !bytes.Add(2)) {
    return false;
  }
  if (nColons < 2 || nColons > 7) return false;
  if (nDots != 0 && nDots != 3) return false;
  return bytes.Complete();
}

}  // namespace ps
