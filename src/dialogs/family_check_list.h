// The family check list of the Discovery Settings dialog: which controller families its items
// stand for, per caller code, and how the items' checks and the family flags stay in step.
// An item shows the text of its first family; a paired item (caller codes 127 and 128 only)
// carries a second family whose flag follows the item's check. Flags that no item of the
// caller's layout carries are never touched, so they pass through the dialog unchanged.
#pragma once

#include <optional>
#include <span>

#include "discovery/search_settings.h"
#include "identify/controller_family.h"
#include "platform/module_loader.h"
#include "platform/win32_types.h"
#include "ui/check_list_box.h"

namespace ps {

struct FamilyListItem {
  ControllerFamily shown;                  // its text and the flag the check is set from
  std::optional<ControllerFamily> paired;  // a second flag the check is read back into
};

// The items, top to bottom, for the caller code; empty for a code that cannot open the
// dialog.
std::span<const FamilyListItem> FamilyListLayout(int nCallerCode);

// The language string that names the family in the list.
platform::UINT FamilyTextId(ControllerFamily family);

// Appends every item of the layout with its language text, then sets the checks from the
// flags (SetFamilyChecks). Without the language library (null) the items have empty texts.
void FillFamilyList(ui::CheckListBox& list, std::span<const FamilyListItem> layout,
                    const FamilyFlags& flags, platform::HMODULE hLanguage);

// Every item's check := the flag of its shown family.
void SetFamilyChecks(ui::CheckListBox& list, std::span<const FamilyListItem> layout,
                     const FamilyFlags& flags);

// Every flag of each item (one, or two for a paired item) := the item's check (0 or 1).
void ReadFamilyChecks(const ui::CheckListBox& list, std::span<const FamilyListItem> layout,
                      FamilyFlags& flags);

}  // namespace ps
