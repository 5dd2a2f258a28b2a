// The family list layouts per caller code, the item texts, and the fill and read-back of the
// list's checks.
#include "dialogs/family_check_list.h"

#include <array>
#include <iterator>

#include "modules/string_ids.h"
#include "platform/module_loader.h"

namespace ps {
namespace {

using enum ControllerFamily;
using namespace ids;

// The item texts are loaded into buffers of this size.
constexpr int kTextBufferSize = 256;

// A family needs a row here to get a text: FamilyTextId finds the string id by searching these
// rows.
struct FamilyText {
  ControllerFamily family;
  platform::UINT stringId;
};
constexpr FamilyText kFamilyTexts[] = {
    {Alder, kFamilyAlder},     {Elm, kFamilyElm},       {Dogwood, kFamilyDogwood},
    {Cedar, kFamilyCedar},     {Birch, kFamilyBirch},   {Hazel, kFamilyHazel},
    {Juniper, kFamilyJuniper}, {Larch, kFamilyLarch},   {Maple, kFamilyMaple},
    {Oak, kFamilyOak},         {Pine, kFamilyPine},     {Rowan, kFamilyRowan},
    {Spruce, kFamilySpruce},   {Willow, kFamilyWillow},
};

constexpr FamilyListItem kElm[] = {{Elm, {}}};
constexpr FamilyListItem kAlder[] = {{Alder, {}}};
constexpr FamilyListItem kDogwood[] = {{Dogwood, {}}};
constexpr FamilyListItem kCedar[] = {{Cedar, {}}};
// The order of the entries is the order on screen and also the list index, so in this layout index
// 0 is Dogwood and index 2 is Alder.
constexpr FamilyListItem k21[] = {{Dogwood, {}}, {Elm, {}}, {Alder, {}}};
constexpr FamilyListItem k23[] = {{Cedar, {}}, {Dogwood, {}}, {Elm, {}}, {Alder, {}}};
constexpr FamilyListItem kBirch[] = {{Birch, {}}};
constexpr FamilyListItem k31[] = {{Birch, {}}, {Cedar, {}}, {Dogwood, {}}, {Elm, {}}, {Alder, {}}};
constexpr FamilyListItem kLarch[] = {{Larch, {}}};
constexpr FamilyListItem kHazel[] = {{Hazel, {}}};
constexpr FamilyListItem kJuniper[] = {{Juniper, {}}};
constexpr FamilyListItem kMaple[] = {{Maple, {}}};
constexpr FamilyListItem kPine[] = {{Pine, {}}};
constexpr FamilyListItem kRowan[] = {{Rowan, {}}};
constexpr FamilyListItem kOak[] = {{Oak, {}}};
// Five rows carry eight flags. Row 1 takes its check from Rowan alone, so with Rowan 0 and Juniper
// 1 it shows unchecked, and reading it back sets both to 0.
constexpr FamilyListItem k127[] = {
    {Maple, {}}, {Rowan, Juniper}, {Pine, Hazel}, {Birch, {}}, {Oak, Cedar}};
constexpr FamilyListItem k128[] = {{Rowan, Juniper}, {Pine, Hazel}, {Oak, Cedar}};
constexpr FamilyListItem kSpruce[] = {{Spruce, {}}};
constexpr FamilyListItem kWillow[] = {{Willow, {}}};
constexpr FamilyListItem k139[] = {{Spruce, {}}, {Willow, {}}};
constexpr FamilyListItem k142[] = {{Spruce, {}}, {Willow, {}}, {Maple, {}}};

// The span only points at one of the arrays above; they have static storage, so a returned layout
// stays valid after the lookup.
struct LayoutRow {
  int callerCode;
  std::span<const FamilyListItem> items;
};
// The first row with a matching code wins, so each code should appear once. Codes may share an
// array, as 137 and 140 do.
constexpr LayoutRow kFamilyListLayout[] = {
    {4, kElm},      {5, kAlder},   {12, kDogwood}, {19, kCedar}, {21, k21},      {23, k23},
    {28, kBirch},   {31, k31},     {47, kLarch},   {88, kHazel}, {89, kJuniper}, {96, kMaple},
    {124, kPine},   {125, kRowan}, {126, kOak},    {127, k127},  {128, k128},    {137, kSpruce},
    {138, kWillow}, {139, k139},   {140, kSpruce}, {142, k142},
};

}  // namespace

std::span<const FamilyListItem> FamilyListLayout(int nCallerCode) {
  for (const LayoutRow& row : kFamilyListLayout) {
    if (row.callerCode == nCallerCode) return row.items;
  }
  return {};
}

platform::UINT FamilyTextId(ControllerFamily family) {
  for (const FamilyText& text : kFamilyTexts) {
    if (text.family == family) return text.stringId;
  }
  return 0;  // the models that never appear in the list
}

void FillFamilyList(ui::CheckListBox& list, std::span<const FamilyListItem> layout,
                    const FamilyFlags& flags, platform::HMODULE hLanguage) {
  for (const FamilyListItem& item : layout) {
    // Zeroed afresh for each item, so without a language library the item gets an empty text and
    // not the previous one. It is still added, which keeps later indexes in step with the layout.
    std::array<char, kTextBufferSize> text{};
    if (hLanguage != nullptr) {
      platform::LoadStringA(hLanguage, FamilyTextId(item.shown), text.data(),
                            static_cast<int>(text.size()));
    }
    // The list must start empty and keep insertion order, because the checks are set and read by
    // layout index.
    list.AddString(text.data());
  }
  // Runs after the loop because a check can only be set on an item that already exists.
  SetFamilyChecks(list, layout, flags);
}

void SetFamilyChecks(ui::CheckListBox& list, std::span<const FamilyListItem> layout,
                     const FamilyFlags& flags) {
  for (std::size_t i = 0; i < layout.size(); ++i) {
    list.SetCheck(static_cast<int>(i), flags.FlagOf(layout[i].shown));
  }
}

void ReadFamilyChecks(const ui::CheckListBox& list, std::span<const FamilyListItem> layout,
                      FamilyFlags& flags) {
  for (std::size_t i = 0; i < layout.size(); ++i) {
    // Any state other than 1 is stored as 0, so the flags only receive 0 or 1.
    const int check = list.GetCheck(static_cast<int>(i)) == 1 ? 1 : 0;
    flags.FlagOf(layout[i].shown) = check;
    if (layout[i].paired) flags.FlagOf(*layout[i].paired) = check;
  }
}

}  // namespace ps
