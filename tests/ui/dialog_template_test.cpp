// The four dialog templates hold every control of the dialogs with the kinds, positions and
// sizes the dialogs are laid out with, and the template reader rejects what it cannot read.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ui/dialog_ids/dlg102.h"
#include "ui/dialog_ids/dlg15010.h"
#include "ui/dialog_ids/dlg15011.h"
#include "ui/dialog_ids/dlg3002.h"
#include "ui/dialog_template.h"

namespace ps::ui {
namespace {

// Place and size are written as in the template text, with width and height instead of right and
// bottom edges. A `styles` of 0 checks no style bits for that control.
struct Expected {
  int id;
  ControlKind kind;
  int x, y, cx, cy;
  const char* text;
  DWORD styles;  // bits that must be set
};

using K = ControlKind;

// The order of the rows is part of the check, since they are compared with the template index by
// index. WS_GROUP on 308 starts the radio group that 311 belongs to. The list ends at 22 + 176 =
// 198, exactly where button 204 begins, so widening either one towards the other would make them
// overlap.
const std::vector<Expected> kDiscoverySettings = {
    {209, K::GroupBox, 7, 9, 235, 49, "Devices", 0},
    {3017, K::CheckListBox, 22, 27, 176, 15, "",
     LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
         WS_BORDER | WS_TABSTOP},
    {204, K::PushButton, 198, 29, 20, 11, "", BS_BITMAP | WS_TABSTOP},
    {210, K::GroupBox, 7, 66, 235, 177, "Network", 0},
    {321, K::CheckBox, 19, 79, 129, 10, "Enable &IPX/SPX Search", 0},
    {303, K::CheckBox, 19, 97, 129, 10, "Enable &TCP/IP Search", 0},
    {308, K::RadioButton, 31, 110, 143, 10, "Search &local subnet", WS_GROUP},
    {311, K::RadioButton, 31, 122, 113, 10, "Specify a &range", 0},
    {3007, K::CheckBox, 32, 137, 31, 10, "IPv4", 0},
    {211, K::Static, 43, 152, 18, 8, "From:", 0},
    {316, K::IpAddress, 73, 147, 100, 15, "", 0},
    {212, K::Static, 43, 170, 18, 8, "To:", 0},
    {320, K::IpAddress, 73, 167, 100, 15, "", 0},
    {3006, K::CheckBox, 32, 189, 31, 10, "IPv6", 0},
    {3015, K::Static, 43, 204, 18, 8, "From:", 0},
    {3008, K::Edit, 74, 201, 142, 14, "", ES_AUTOHSCROLL | WS_BORDER},
    {3016, K::Static, 43, 224, 18, 8, "To:", 0},
    {3009, K::Edit, 74, 221, 142, 14, "", ES_AUTOHSCROLL | WS_BORDER},
    {3039, K::PushButton, 11, 244, 87, 14, "&SNMP Settings", 0},
    {-1, K::Static, 9, 260, 235, 1, "", SS_ETCHEDHORZ},
    {1, K::PushButton, 45, 270, 59, 13, "OK", BS_DEFPUSHBUTTON},
    {2, K::PushButton, 113, 270, 59, 13, "Cancel", 0},
    {9, K::PushButton, 181, 270, 59, 13, "Help", 0},
};

// The two halves of the IPX address sit tight around the colon: the static text runs from 128 to
// 136 and the second edit starts at 136. A change to one of these widths has to move its neighbour
// as well.
const std::vector<Expected> kManualSelection = {
    {3012, K::RadioButton, 7, 7, 31, 10, "IPv4", 0},
    {215, K::Static, 19, 18, 44, 8, "IP Address :", 0},
    {1004, K::IpAddress, 80, 13, 180, 15, "", WS_TABSTOP},
    {3013, K::RadioButton, 7, 31, 31, 10, "IPv6", 0},
    {222, K::Static, 19, 45, 50, 8, "IP Address :", 0},
    {3014, K::Edit, 80, 39, 180, 14, "", ES_AUTOHSCROLL | WS_BORDER},
    {218, K::Static, 19, 64, 55, 8, "IPX Address :", 0},
    {219, K::Edit, 80, 61, 43, 13, "", ES_AUTOHSCROLL | WS_BORDER},
    {221, K::Static, 128, 63, 8, 13, ":", 0},
    {220, K::Edit, 136, 61, 64, 13, "", ES_AUTOHSCROLL | WS_BORDER},
    {214, K::Static, 19, 85, 39, 8, "Name : ", 0},
    {1000, K::Edit, 80, 81, 119, 13, "", ES_AUTOHSCROLL | WS_BORDER},
    {216, K::Static, 19, 105, 47, 8, "Location : ", 0},
    {1002, K::Edit, 79, 103, 119, 13, "", ES_AUTOHSCROLL | WS_BORDER},
    {-1, K::Static, 7, 121, 261, 1, "", SS_ETCHEDHORZ},
    {3039, K::PushButton, 7, 126, 80, 14, "&SNMP Settings", WS_TABSTOP},
    {1, K::PushButton, 140, 126, 59, 13, "OK", BS_DEFPUSHBUTTON},
    {2, K::PushButton, 207, 126, 59, 13, "Cancel", 0},
};

// WS_GROUP on 3020 and again on 3024 splits the radio buttons into two independent groups, the
// version and the source of the user's data. The height of a combo box counts its open list: 3033
// reaches down to 146 + 46 = 192, across the label and edit below it.
const std::vector<Expected> kSnmpSetting = {
    {3041, K::GroupBox, 18, 9, 201, 28, "Version", 0},
    {3020, K::RadioButton, 27, 20, 35, 10, "V1,V2", WS_GROUP},
    {3021, K::RadioButton, 88, 21, 24, 10, "V3", 0},
    {3022, K::RadioButton, 147, 22, 47, 10, "V1,V2 /V3", 0},
    {3025, K::GroupBox, 17, 38, 201, 208, "SNMP V3", 0},
    {3024, K::RadioButton, 27, 51, 165, 10, "User ID File:", WS_GROUP},
    {3023, K::Edit, 27, 65, 112, 14, "", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER},
    {3028, K::PushButton, 147, 65, 50, 14, "&Browse", 0},
    {-1, K::Static, 27, 83, 187, 1, "", 0},
    {3029, K::RadioButton, 27, 90, 175, 10, "&UserName / Password:", 0},
    {3027, K::Static, 27, 101, 174, 11, "User Name:", 0},
    {3026, K::Edit, 27, 113, 139, 14, "", ES_AUTOHSCROLL | WS_BORDER},
    {3032, K::Static, 27, 133, 161, 8, "Authentication Protocol:", 0},
    {3033, K::ComboBox, 27, 146, 139, 46, "", CBS_DROPDOWNLIST},
    {3036, K::Static, 27, 163, 161, 8, "Authentication Password:", 0},
    {3030, K::Edit, 27, 174, 139, 14, "", ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER},
    {3038, K::Static, 27, 191, 161, 8, "Privacy Protocol :", 0},
    {3034, K::ComboBox, 27, 200, 139, 41, "", CBS_DROPDOWNLIST},
    {3040, K::Static, 27, 213, 161, 8, "Privacy Password", 0},
    {3031, K::Edit, 27, 223, 139, 14, "", ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER},
    {3035, K::PushButton, 17, 248, 86, 14, "&Restore Default", 0},
    {1, K::PushButton, 115, 248, 50, 14, "OK", BS_DEFPUSHBUTTON},
    {2, K::PushButton, 168, 248, 50, 14, "Cancel", 0},
};

// `controls` points to one of the tables above. They live at namespace scope, so the pointer stays
// valid for the whole run.
struct TemplateCase {
  int id;
  const char* caption;
  const char* font;
  int cx, cy;
  const std::vector<Expected>* controls;
};

void PrintTo(const TemplateCase& c, std::ostream* os) { *os << "template " << c.id; }

class TemplateTables : public ::testing::TestWithParam<TemplateCase> {};

// Walks template and table side by side, so a control that was moved, added or left out in one of
// them shows up here. All controls must be visible and enabled, which is why template 15010, with
// its disabled OK button and hidden marker, has a test of its own.
TEST_P(TemplateTables, HoldEveryControlInOrderWithItsPlaceSizeAndText) {
  const TemplateCase& c = GetParam();
  const DialogTemplate* t = LoadDialogTemplate(c.id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->id, c.id);
  EXPECT_EQ(t->caption, c.caption);
  EXPECT_EQ(t->fontFace, c.font);
  EXPECT_EQ(t->fontPoints, 8);
  EXPECT_EQ(t->size, (Size{c.cx, c.cy}));
  // Stops the test on a different count, because the loop indexes both lists with the same `i`.
  ASSERT_EQ(t->controls.size(), c.controls->size());
  for (size_t i = 0; i < c.controls->size(); ++i) {
    const Expected& e = (*c.controls)[i];
    const ControlTemplate& got = t->controls[i];
    SCOPED_TRACE("control " + std::to_string(e.id));
    EXPECT_EQ(got.id, e.id);
    EXPECT_EQ(got.kind, e.kind);
    // The template stores edges, so the size is added to the position: 7, 9, 235, 49 becomes the
    // rectangle 7, 9, 242, 58.
    EXPECT_EQ(got.rect, (Rect{e.x, e.y, e.x + e.cx, e.y + e.cy}));
    EXPECT_EQ(got.text, e.text);
    // Passes when the listed bits are present and tolerates further ones, so a table row needs to
    // name just the styles that matter.
    EXPECT_EQ(got.style & e.styles, e.styles);
    EXPECT_TRUE(got.style & WS_VISIBLE);
    EXPECT_FALSE(got.style & WS_DISABLED);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, TemplateTables,
    ::testing::Values(
        TemplateCase{15011, "Discovery Settings", "MS Sans Serif", 253, 292, &kDiscoverySettings},
        TemplateCase{102, "Manual Selection", "MS Sans Serif", 276, 145, &kManualSelection},
        TemplateCase{3002, "SNMP Settings", "MS Shell Dlg", 237, 270, &kSnmpSetting}),
    [](const auto& info) { return "Template" + std::to_string(info.param.id); });

// Looks controls up by id, so unlike the tables this leaves their order and, apart from the
// marker's size, their rectangles unchecked.
TEST(DiscoveryTemplate, HoldsTheDialogsControlsWithTheirKindsAndStartStates) {
  const DialogTemplate* t = LoadDialogTemplate(15010);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->caption, "Local Discovery");
  EXPECT_EQ(t->fontFace, "MS Sans Serif");
  EXPECT_EQ(t->size, (Size{332, 295}));
  const std::vector<std::pair<int, ControlKind>> expected = {
      {301, K::PushButton}, {3, K::PushButton}, {4, K::PushButton}, {1022, K::ListView},
      {1, K::PushButton},   {2, K::PushButton}, {9, K::PushButton}, {-1, K::Static},
      {208, K::Static},     {307, K::Static},   {600, K::Static},   {217, K::Static}};
  // Together with the lookups below this rules out extra controls: the twelve ids differ, so
  // twelve controls that are all found leave no room for another.
  EXPECT_EQ(t->controls.size(), expected.size());
  for (const auto& [id, kind] : expected) {
    const ControlTemplate* c = t->Find(id);
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(c->kind, kind) << id;
  }
  EXPECT_EQ(t->Find(301)->text, "Start &Discovery");
  EXPECT_EQ(t->Find(3)->text, "&Advanced...");
  EXPECT_EQ(t->Find(4)->text, "&Manual Selection");
  EXPECT_EQ(t->Find(1022)->text, "List1");
  EXPECT_EQ(t->Find(208)->text,
            "Please wait until the Norra Series printers on your network are discovered.");
  EXPECT_EQ(t->Find(217)->text, "Device Information");
  EXPECT_EQ(t->Find(1022)->style & (LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER),
            LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER);
  EXPECT_TRUE(t->Find(1)->style & WS_DISABLED) << "OK starts disabled";
  // The type of a static control is a number in the low style bits, not a flag, so it is masked
  // out and compared as a whole.
  EXPECT_EQ(t->Find(-1)->style & SS_TYPEMASK, SS_ETCHEDHORZ);
  const ControlTemplate* marker = t->Find(307);
  EXPECT_FALSE(marker->style & WS_VISIBLE);
  EXPECT_EQ(marker->rect.Width(), 32);
  EXPECT_EQ(marker->rect.Height(), 32);
}

// Every control fits inside its dialog, and no two controls of a template overlap, apart
// from controls inside their group boxes.
TEST(Templates, KeepEveryControlInsideTheDialogWithoutOverlaps) {
  // Goes through all four templates, so a layout change in one of them is checked here even where
  // its table was updated to match.
  for (int id : {15010, 15011, 102, 3002}) {
    const DialogTemplate* t = LoadDialogTemplate(id);
    ASSERT_NE(t, nullptr);
    for (const ControlTemplate& c : t->controls) {
      SCOPED_TRACE("dialog " + std::to_string(id) + " control " + std::to_string(c.id));
      EXPECT_GE(c.rect.left, 0);
      EXPECT_GE(c.rect.top, 0);
      EXPECT_LE(c.rect.right, t->size.cx);
      // A drop-down list's height includes its open list.
      if (c.kind != K::ComboBox) {
        EXPECT_LE(c.rect.bottom, t->size.cy);
      }
    }
    for (size_t i = 0; i < t->controls.size(); ++i) {
      // Starting at i + 1 visits each pair once and does not compare a control with itself.
      for (size_t j = i + 1; j < t->controls.size(); ++j) {
        const ControlTemplate& a = t->controls[i];
        const ControlTemplate& b = t->controls[j];
        // Group boxes surround other controls by design, so pairs with one are skipped.
        if (a.kind == K::GroupBox || b.kind == K::GroupBox) continue;
        // The rectangle of a combo box covers the controls that its open list drops over, which
        // would count as an overlap.
        if (a.kind == K::ComboBox || b.kind == K::ComboBox) continue;
        // Two rectangles overlap when they cross on both axes. The comparisons are strict, so
        // controls that merely touch pass: in template 15011 the list's right edge and the drop
        // button's left edge are both 198.
        const bool overlap = a.rect.left < b.rect.right && b.rect.left < a.rect.right &&
                             a.rect.top < b.rect.bottom && b.rect.top < a.rect.bottom;
        EXPECT_FALSE(overlap) << "dialog " << id << ": " << a.id << " and " << b.id;
      }
    }
  }
}

TEST(Templates, UnknownIdGivesNothing) { EXPECT_EQ(LoadDialogTemplate(4711), nullptr); }

TEST(TemplateReader, ReadsHeaderControlsCommentsAndEscapes) {
  std::string error;
  auto t = ParseDialogTemplate(
      "# a comment\r\n"
      "dialog 7\n"
      "caption \"Say \\\"hi\\\"\"\n"
      "font 9 \"MS Shell Dlg\"\n"
      "size 100 50\n"
      "\n"
      "  10 edit ES_PASSWORD|WS_TABSTOP 1 2 30 12 \"\"\n"
      "65535 static hidden|SS_ETCHEDHORZ 0 40 100 1 \"a \\\\ b\"\n",
      &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->caption, "Say \"hi\"");
  EXPECT_EQ(t->fontPoints, 9);
  ASSERT_EQ(t->controls.size(), 2u);
  // WS_VISIBLE is added although the line does not name it; the word `hidden` on the second
  // control is what keeps it out.
  EXPECT_EQ(t->controls[0].style, ES_PASSWORD | WS_TABSTOP | WS_VISIBLE);
  // 1 2 30 12 is position and size, giving the edges 1, 2, 31 and 14.
  EXPECT_EQ(t->controls[0].rect, (Rect{1, 2, 31, 14}));
  // 65535 is -1 in 16 bits, the id that static controls without an id of their own share.
  EXPECT_EQ(t->controls[1].id, IDC_STATIC);
  EXPECT_EQ(t->controls[1].style, SS_ETCHEDHORZ);
  EXPECT_EQ(t->controls[1].text, "a \\ b");
}

// Most entries begin with a valid id and size, which parse on their own as the resizable test
// shows, so the refusal comes from the third line. The entry with a zero byte passes its length of
// 4 explicitly, because the string would otherwise end at that byte.
TEST(TemplateReader, RejectsMalformedLinesNamingTheLine) {
  const std::string bad[] = {
      "dialog 1\nsize 10 10\n5 slider - 0 0 1 1 \"\"\n",       // unknown kind
      "dialog 1\nsize 10 10\n5 edit WS_BOGUS 0 0 1 1 \"\"\n",  // unknown style
      "dialog 1\nsize 10 10\n5 edit - 0 0 1 \"\"\n",           // a number missing
      "dialog 1\nsize 10 10\n5 edit - 0 0 1 1 \"open\n",       // unterminated text
      "dialog 1\nsize 10 10\n5 edit - 0 0 -1 1 \"\"\n",        // negative size
      "dialog 1\nsize 10 10\n5 edit - 0 0 1 1 \"\" extra\n",   // trailing words
      "dialog 1\nsize 10 10\ncolour 5\n",                      // unknown header
      "caption \"x\"\n",                                       // no id or size
      std::string("\n\"\0\x81", 4),                            // an unterminated quote first
      "dialog 1\nsize 10 10\n\"\" edit - 0 0 1 1 \"\"\n",      // an empty word for the id
  };
  for (const std::string& text : bad) {
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(text, &error)) << text;
    // A refusal must also explain itself, whatever the kind of damage.
    EXPECT_FALSE(error.empty()) << text;
  }
  std::string error;
  ParseDialogTemplate("dialog 1\nsize 10 10\n5 edit WS_BOGUS 0 0 1 1 \"\"\n", &error);
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

// Anchors share the |-joined word with the styles and may come before or after them, but are
// stored apart in `anchors`. The accepted forms here grow or move to the right or down;
// `grow-left` is refused, and `resizable` stands alone on its line without a value.
TEST(TemplateReader, ReadsTheResizableWordAndTheControlsAnchors) {
  auto t = ParseDialogTemplate(
      "dialog 1\nsize 10 10\nresizable\n"
      "5 listview WS_TABSTOP|grow-right|grow-down 0 0 1 1 \"\"\n"
      "6 pushbutton move-right|move-down|WS_TABSTOP 0 0 1 1 \"\"\n"
      "7 static - 0 0 1 1 \"\"\n");
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->resizable);
  EXPECT_EQ(t->controls[0].anchors, kGrowRight | kGrowDown);
  EXPECT_EQ(t->controls[0].style, WS_TABSTOP | WS_VISIBLE) << "anchors are no style bits";
  EXPECT_EQ(t->controls[1].anchors, kMoveRight | kMoveDown);
  EXPECT_EQ(t->controls[2].anchors, 0u);
  // Without the word a dialog has a fixed size.
  EXPECT_FALSE(ParseDialogTemplate("dialog 1\nsize 10 10\n")->resizable);
  EXPECT_FALSE(ParseDialogTemplate("dialog 1\nsize 10 10\n5 edit grow-left 0 0 1 1 \"\"\n"));
  EXPECT_FALSE(ParseDialogTemplate("dialog 1\nsize 10 10\nresizable yes\n"));
}

// `delta` is how much the dialog has grown, 7 across and 3 down. Moving shifts both edges of an
// axis, so 10..50 becomes 17..57; growing shifts just the far edge and gives 10..57. The two axes
// are independent, so a control may move down and grow to the right at once.
TEST(AnchoredRect, MovesOrGrowsTheEdgesTheAnchorsName) {
  const Rect r{10, 20, 50, 40};
  const Size delta{7, 3};
  EXPECT_EQ(AnchoredRect(r, 0, delta), r);
  EXPECT_EQ(AnchoredRect(r, kMoveRight, delta), (Rect{17, 20, 57, 40}));
  EXPECT_EQ(AnchoredRect(r, kMoveDown, delta), (Rect{10, 23, 50, 43}));
  EXPECT_EQ(AnchoredRect(r, kGrowRight | kGrowDown, delta), (Rect{10, 20, 57, 43}));
  EXPECT_EQ(AnchoredRect(r, kMoveDown | kGrowRight, delta), (Rect{10, 23, 57, 43}));
  // Applying both across would push the right edge to 64; the result stays at 57, which keeps the
  // width of 40.
  EXPECT_EQ(AnchoredRect(r, kMoveRight | kGrowRight, delta), (Rect{17, 20, 57, 40}))
      << "moving wins: the size stays";
}

// The name is an optional bare word after the text, and extra spaces before it do no harm. Without
// one the name is empty. Not just any word will do: the test of malformed lines has `extra` in the
// same place and expects a refusal.
TEST(TemplateReader, ReadsAControlsNameAfterItsText) {
  auto dialog = ParseDialogTemplate(
      "dialog 1\nsize 10 10\n5 edit - 0 0 1 1 \"a b\"  IDC_USER_NAME2\n6 edit - 0 0 1 1 \"\"\n");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->controls[0].name, "IDC_USER_NAME2");
  EXPECT_EQ(dialog->controls[1].name, "");
  const std::string bad[] = {
      "dialog 1\nsize 10 10\n5 edit - 0 0 1 1 \"\" \"IDC_X\"\n",    // a quoted name
      "dialog 1\nsize 10 10\n5 edit - 0 0 1 1 \"\" IDC_X IDC_Y\n",  // two names
      "dialog 1\nsize 10 10\n5 edit - 0 0 1 1 \"\" 1DC_X\n",        // not an identifier
      "dialog 1\nsize 10 10\n5 edit - 0 0 1 1 \"\" IDC-X\n",        // not an identifier
  };
  for (const std::string& text : bad) EXPECT_FALSE(ParseDialogTemplate(text)) << text;
}

// The constants the build generates from a template are the names and ids the template holds.
TEST(TemplateIds, TheGeneratedConstantsNameTheTemplatesControls) {
  namespace ids = ps::ids::dlg3002;
  // The template is loaded through the generated id, so a header built from a different template
  // would already show here.
  const DialogTemplate* dialog = LoadDialogTemplate(ids::kTemplateId);
  ASSERT_NE(dialog, nullptr);
  const std::pair<int, const char*> named[] = {
      {ids::IDC_VERSION_GROUP, "IDC_VERSION_GROUP"},
      {ids::IDC_VERSION_V1V2, "IDC_VERSION_V1V2"},
      {ids::IDC_USER_NAME, "IDC_USER_NAME"},
      {ids::IDC_PRIV_PASSWORD, "IDC_PRIV_PASSWORD"},
      {ids::IDC_RESTORE_DEFAULT, "IDC_RESTORE_DEFAULT"},
  };
  // Checks both directions: the constant's value must find a control, and that control must carry
  // the constant's own name. Swapped ids would pass the lookup but fail the comparison.
  for (const auto& [id, name] : named) {
    const ControlTemplate* control = dialog->Find(id);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(control->name, name);
  }
  int namedControls = 0;
  for (const ControlTemplate& control : dialog->controls) namedControls += !control.name.empty();
  // The table for this template lists 23 controls, so three of them carry no name. Naming another
  // control, or adding a named one, changes this number.
  EXPECT_EQ(namedControls, 20);
}

// Takes two constants from each of the three other headers; the header for 3002 is covered by the
// test above.
TEST(TemplateIds, EveryTemplateHasItsHeader) {
  struct Named {
    int templateId;
    int controlId;
    const char* name;
  };
  const Named named[] = {
      {ps::ids::dlg15010::kTemplateId, ps::ids::dlg15010::IDC_DEVICE_LIST, "IDC_DEVICE_LIST"},
      {ps::ids::dlg15010::kTemplateId, ps::ids::dlg15010::IDC_ANIMATION, "IDC_ANIMATION"},
      {ps::ids::dlg15011::kTemplateId, ps::ids::dlg15011::IDC_FAMILY_LIST, "IDC_FAMILY_LIST"},
      {ps::ids::dlg15011::kTemplateId, ps::ids::dlg15011::IDC_IPV6_TO, "IDC_IPV6_TO"},
      {ps::ids::dlg102::kTemplateId, ps::ids::dlg102::IDC_IPX_NODE, "IDC_IPX_NODE"},
      {ps::ids::dlg102::kTemplateId, ps::ids::dlg102::IDC_SNMP_SETTINGS, "IDC_SNMP_SETTINGS"},
  };
  for (const Named& entry : named) {
    const DialogTemplate* dialog = LoadDialogTemplate(entry.templateId);
    // Ends the test at the first missing template or control, since the lines after it use the
    // pointer.
    ASSERT_NE(dialog, nullptr) << entry.templateId;
    const ControlTemplate* control = dialog->Find(entry.controlId);
    ASSERT_NE(control, nullptr) << entry.name;
    EXPECT_EQ(control->name, entry.name);
  }
}

}  // namespace
}  // namespace ps::ui
