// How the controls of a resizable dialog follow its size: each control's anchors (template
// words in its styles column) say which of its edges follow the dialog's right and bottom
// edges; a control without anchors keeps its place at the top left. The dialog never gets
// smaller than its template, so the deltas are never negative.
#pragma once

#include <optional>
#include <string_view>

#include "ui/ui_types.h"

namespace ps::ui {

using Anchors = unsigned;
inline constexpr Anchors kMoveRight = 1;  // "move-right": the control moves with the right edge
inline constexpr Anchors kMoveDown = 2;   // "move-down": it moves with the bottom edge
inline constexpr Anchors kGrowRight = 4;  // "grow-right": its right edge follows the right edge
inline constexpr Anchors kGrowDown = 8;   // "grow-down": its bottom edge follows the bottom edge

// The anchor a template word names; nothing for any other word.
std::optional<Anchors> AnchorNamed(std::string_view word);

// The rectangle of a control with these anchors after the dialog's client area changed by
// delta (pixels).
Rect AnchoredRect(const Rect& rect, Anchors anchors, Size delta);

}  // namespace ps::ui
