/*
 * Shows the queued texts of PendingSaveList as rows of a list in a tool window that is built once
 * and reused. Opening hands the window's look and a callback to OpenToolWindow, which runs the
 * callback only when it has to build the window; the rows are then written anew and the window is
 * shown last. The column table and the row text are tied by position alone, so a column added,
 * moved or removed in one must change in the other too.
 */
#include "kit/save_list_window.h"

#include <array>
#include <string_view>

#include "core/date_text.h"
#include "core/ids.h"
#include "core/json_values.h"
#include "core/record_lookups.h"
#include "core/terminology.h"
#include "kit/tool_window.h"
#include "kit/window_banner.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace core {

namespace {

constexpr int kSaveListWidth = 900;
constexpr int kSaveListHeight = 300;
constexpr int kRowColour = plat::RgbColour(32, 48, 112);

struct Column {
  std::string_view title;
  int width;
};
// The widths add up to 1470, so at the opening width of 900 the last columns lie beyond the right
// edge.
constexpr std::array<Column, 11> kColumns = {{{"User", 140},
                                              {"report", 150},
                                              {"[student]", 130},
                                              {"subject", 110},
                                              {"state", 100},
                                              {"assessment", 120},
                                              {"assesstext", 120},
                                              {"words", 100},
                                              {"date", 200},
                                              {"status", 100},
                                              {"updated", 200}}};

// OpenToolWindow reads and updates this through a reference, so that a call with owner 0 gets the
// previous owner.
int SaveListOwner = 0;

void AddSaveList() {
  // The gadget is created with column 0, so the loop below adds only columns 1 to 10. The list
  // takes the height that banner and button bar leave: 300 - 48 - 33 = 219.
  plat::ListIconGadget(ids::kSaveListList, 0, kDefaultBannerHeight, kSaveListWidth,
                       kSaveListHeight - kDefaultBannerHeight - kToolWindowBarHeight, kColumns[0].title, kColumns[0].width,
                       plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kMultiSelect |
                           plat::GadgetFlag::kAlwaysShowSelection | plat::GadgetFlag::kHeaderDragDrop);
  for (std::size_t i = 1; i < kColumns.size(); ++i)
    plat::AddGadgetColumn(ids::kSaveListList, static_cast<int>(i), ApplyTerminology(kColumns[i].title),
                          kColumns[i].width);
}

}  // namespace

std::string SaveStateText(std::int32_t status) {
  switch (status) {
    case 0: return "Not saved";
    case 1: return "Error";
    case 2: return "Saved";
    default: return "- - -";
  }
}

std::string AssessmentLevelText(std::int32_t assessment) {
  switch (assessment) {
    case 1: return "Below";
    case 2: return "At";
    case 3: return "Above";
    default: return "- - -";
  }
}

std::string PendingUploadRowText(const PendingSaveRecord& entry) {
  // The user name starts the row without a line feed and each further column puts one before
  // itself: eleven columns, ten separators. An empty column still keeps its place.
  std::string row = UsernameById(entry.user);
  for (const std::string& column :
       {ReportNameById(entry.report), StudentNameById(entry.student), SubjectNameById(entry.subject),
        DocumentStateText(entry.state), AssessmentLevelText(entry.assessment), EscapeRequestText(entry.assesstext),
        std::to_string(entry.words), RelativeTimeText(entry.date), SaveStateText(entry.status),
        RelativeTimeOfDateText(entry.updated)}) {
    row += '\n';
    row += column;
  }
  return row;
}

void FillPendingUploadList() {
  if (!plat::IsGadget(ids::kSaveListList)) return;
  // Cleared first, so that a refill replaces the rows instead of adding to them.
  plat::ClearGadgetItems(ids::kSaveListList);
  for (const PendingSaveRecord& entry : PendingSaveList) {
    const int item = plat::AddGadgetItem(ids::kSaveListList, -1, PendingUploadRowText(entry));
    plat::SetGadgetItemColour(ids::kSaveListList, item, plat::ColourKind::kFront, kRowColour);
    plat::SetGadgetItemData(ids::kSaveListList, item, entry.id);
  }
}

void OpenSaveListWindow(int owner) {
  const ToolWindowLook look{ids::kSaveListWindow,
                            kSaveListWidth,
                            kSaveListHeight,
                            "Save list",
                            ids::kImageStack,
                            {{ids::kSaveListHelpButton, "Help", 0},
                             {ids::kSaveListSaveButton, "Save", ids::kImageSaveDocument}}};
  if (!OpenToolWindow(look, owner, SaveListOwner, AddSaveList)) return;
  FillPendingUploadList();
  plat::HideWindow(ids::kSaveListWindow, false);
}

}  // namespace core
