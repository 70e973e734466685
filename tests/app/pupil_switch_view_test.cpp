// Where the report editor stands when the teacher goes from one pupil's
// report to another's, whatever the layouts of the two.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/student_array.h"
#include "core/unicode_text.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "program_fixture.h"
#include "writing/writer_box.h"

namespace {

namespace ids = mainwindow::ids;
using mainwindow_test::ClickPupil;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::ProgramTest;
using mainwindow_test::ReportShown;
using mainwindow_test::UserScript;
using mainwindow_test::WriteBytes;

// Pupils of the sample school and their forms' layouts.
constexpr std::int32_t kAmelia = 1;   // 7A, "Year 7 full report" (portrait, several pages)
constexpr std::int32_t kKwame = 19;   // 8A, "Standard report" (portrait)
constexpr std::int32_t kImogen = 26;  // 8B, "Landscape tracker"
constexpr std::int32_t kYusuf = 27;   // 8B, "Landscape tracker"

// How long the view may take to settle once the report is drawn.
constexpr std::chrono::seconds kSettle{5};

bool InPupilList(std::int32_t studentId) {
  for (int i = 0; i < core::StudentArrayCount; ++i)
    if (core::StudentArray[static_cast<std::size_t>(i)].id == studentId) return true;
  return false;
}

// The box a freshly opened report shows: the heading of the subject being
// written when the report has it, else the report's first box.
const writing::WriterBox* OpeningBox() {
  if (writing::WriterBoxList.empty()) return nullptr;
  const std::string subject = core::ToLowerText(core::CurrentSubjectName);
  for (const writing::WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxTitle && core::ToLowerText(box.text) == subject) return &box;
  return &*writing::WriterBoxList.begin();
}

// The top of that box as the editor shows it: its y in the visible part of
// the editor, INT_MIN without a box.
int OpeningBoxTop() {
  const writing::WriterBox* box = OpeningBox();
  return box != nullptr ? plat::test::GadgetTopInView(box->canvas, ids::kEditorArea) : INT_MIN;
}

bool OpeningBoxInView() {
  const int top = OpeningBoxTop();
  return top >= 0 && top < plat::GetGadgetAttribute(ids::kEditorArea, plat::GadgetAttribute::kVisibleHeight);
}

// The teacher reads one pupil's report (from its top, or scrolled down to
// its end with the mouse wheel) and then clicks another pupil: the other
// report shows the heading of the subject she writes (the deputy's
// Mathematics) when it has that subject, else its top (the landscape
// layout has no Mathematics), never a part of the page below its end.
TEST_F(ProgramTest, ChoosingAPupilShowsHerReportWhateverLayoutCameBefore) {
  struct Switch {
    std::int32_t from;
    std::int32_t to;
    bool scrolledDown;
    const char* what;
  };
  const std::vector<Switch> table = {
      {kKwame, kImogen, false, "portrait to landscape"},
      {kAmelia, kImogen, false, "long portrait to landscape"},
      {kAmelia, kImogen, true, "long portrait read to its end, to landscape"},
      {kImogen, kKwame, false, "landscape to portrait"},
      {kImogen, kAmelia, true, "landscape read to its end, to long portrait"},
      {kImogen, kYusuf, false, "landscape to landscape"},
      {kKwame, kAmelia, true, "portrait read to its end, to long portrait"},
  };
  std::vector<std::string> faults;
  std::chrono::steady_clock::time_point shownAt;
  UserScript script;
  script.Then(MainWindowIdle, [] {
    const std::vector<std::string> forms = plat::test::GadgetItems(ids::kFormCombo);
    int all = -1;
    for (std::size_t i = 0; i < forms.size(); ++i)
      if (forms[i] == "All forms") all = static_cast<int>(i);
    ASSERT_GE(all, 0);
    ASSERT_TRUE(plat::test::ChangeGadgetState(ids::kFormCombo, all));
  });
  for (const Switch& row : table) {
    script.Then([row] { return MainWindowIdle() && InPupilList(row.from) && InPupilList(row.to); },
                [row] { ClickPupil(row.from); });
    if (row.scrolledDown) {
      script
          .Then([row] { return ReportShown(row.from); },
                [] {
                  const int canvas = (*writing::WriterBoxList.begin()).canvas;
                  ASSERT_TRUE(plat::test::CanvasWheel(canvas, 20, 20, -200));
                })
          .Then([] { return MainWindowIdle() && !OpeningBoxInView(); }, [] {});
    }
    script
        .Then([row] { return ReportShown(row.from); }, [row] { ClickPupil(row.to); })
        .Then([row] { return ReportShown(row.to); }, [&shownAt] { shownAt = std::chrono::steady_clock::now(); })
        // The view may settle over a few drawing ticks; past that bound
        // the report shows what it shows.
        .Then([&shownAt] { return OpeningBoxInView() || std::chrono::steady_clock::now() - shownAt > kSettle; },
              [row, &faults] {
                if (!OpeningBoxInView())
                  faults.push_back(std::string(row.what) + ": the top of \"" + OpeningBox()->text + "\" is at " +
                                   std::to_string(OpeningBoxTop()) + " of a view " +
                                   std::to_string(plat::GetGadgetAttribute(
                                       ids::kEditorArea, plat::GadgetAttribute::kVisibleHeight)) +
                                   " high, scrolled to " +
                                   std::to_string(plat::GetGadgetAttribute(ids::kEditorArea,
                                                                           plat::GadgetAttribute::kScrollY)));
              });
  }
  script.Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  // The deputy head, who writes for every form.
  WriteBytes(DataFolder("veltrano") / "brookfield" / "dokafor" / "personal.txt",
             "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\n");
  RunScript(script, "dokafor", "O'Kafor maths 7");
  ASSERT_TRUE(script.Finished());
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

}  // namespace
