// One line per printer (see listing_merger.h).
#include "listing_merger.h"

#include <array>
#include <utility>

#include "address/ipv6_text.h"

namespace ps::cups {

namespace {

// The search reports IPv6 addresses in full form; a URI and a list show the short one.
std::string ShortAddress(const ListedDevice& device) {
  if (device.transport != SearchTransport::IPv6) return device.address;
  std::array<char, kIPv6ScopedOutputSize> shortForm{};
  // The buffer counts only on a result of 1; otherwise the address stays as the search gave it, so
  // no printer is dropped over its form.
  if (CompressIPv6TextKeepingScope(device.address.c_str(), shortForm.data()) != 1) {
    return device.address;
  }
  return shortForm.data();
}

}  // namespace

FoundPrinter FoundPrinterOf(const ListedDevice& device) {
  FoundPrinter printer;
  printer.address = ShortAddress(device);
  printer.port = PortOfText(device.port);
  printer.model = device.model;
  printer.family = std::string(FamilyName(device.family));
  printer.name = device.identity.name.empty() ? device.identity.systemName : device.identity.name;
  printer.location = device.identity.location;
  return printer;
}

ListingMerger::Seen ListingMerger::SeenOf(const ListedDevice& device) {
  Seen seen;
  seen.engineId = device.engineId;
  // Family and model alone would match two printers of the same kind, so without a name or system
  // name texts stays empty, which IsKnown never matches.
  if (!device.identity.name.empty() || !device.identity.systemName.empty()) {
    // NUL cannot be in the texts (each is cut at its first NUL): the fields stay apart.
    const char separator = '\0';
    seen.texts = std::string(FamilyName(device.family)) + separator + device.identity.name +
                 separator + device.identity.systemName + separator + device.identity.location +
                 separator + device.model;
  }
  return seen;
}

bool ListingMerger::IsKnown(const Seen& seen) const {
  for (const Seen& other : printed_) {
    // When both sides have an engine ID, it alone decides: different IDs mean different printers
    // even with equal texts, and the loop moves on to the next entry.
    if (!seen.engineId.empty() && !other.engineId.empty()) {
      if (seen.engineId == other.engineId) return true;
      continue;
    }
    if (!seen.texts.empty() && seen.texts == other.texts) return true;
  }
  return false;
}

std::vector<FoundPrinter> ListingMerger::Take(const ListedDevice& device) {
  Seen seen = SeenOf(device);
  if (IsKnown(seen)) return {};
  // Recorded only when returned for printing, so later answers are compared with the lines already
  // given out.
  printed_.push_back(std::move(seen));
  return {FoundPrinterOf(device)};
}

std::vector<FoundPrinter> ListingMerger::Offer(const ListedDevice& device) {
  if (device.transport == SearchTransport::IPv6 && !ipv4Done_) {
    held_.push_back(device);
    return {};
  }
  return Take(device);
}

std::vector<FoundPrinter> ListingMerger::TransportDone(SearchTransport transport) {
  // The end of another transport releases nothing, and a repeated IPv4 end returns an empty list.
  if (transport != SearchTransport::IPv4 || ipv4Done_) return {};
  ipv4Done_ = true;
  std::vector<FoundPrinter> out;
  // held_ is emptied as the loop starts. Take records each printer it returns, so two held answers
  // of one printer also give one line.
  for (const ListedDevice& device : std::exchange(held_, {})) {
    for (FoundPrinter& printer : Take(device)) out.push_back(std::move(printer));
  }
  return out;
}

}  // namespace ps::cups
