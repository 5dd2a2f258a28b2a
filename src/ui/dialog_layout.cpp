// Anchored control rectangles of a resizable dialog.
#include "ui/dialog_layout.h"

namespace ps::ui {
namespace {

struct NamedAnchor {
  std::string_view name;
  Anchors anchor;
};

constexpr NamedAnchor kAnchors[] = {
    {"move-right", kMoveRight},
    {"move-down", kMoveDown},
    {"grow-right", kGrowRight},
    {"grow-down", kGrowDown},
};

}  // namespace

std::optional<Anchors> AnchorNamed(std::string_view word) {
  for (const NamedAnchor& entry : kAnchors) {
    if (entry.name == word) return entry.anchor;
  }
  return std::nullopt;
}

Rect AnchoredRect(const Rect& rect, Anchors anchors, Size delta) {
  Rect moved = rect;
  if (anchors & kMoveRight) {
    moved.left += delta.cx;
    moved.right += delta.cx;
  } else if (anchors & kGrowRight) {
    moved.right += delta.cx;
  }
  if (anchors & kMoveDown) {
    moved.top += delta.cy;
    moved.bottom += delta.cy;
  } else if (anchors & kGrowDown) {
    moved.bottom += delta.cy;
  }
  return moved;
}

}  // namespace ps::ui
