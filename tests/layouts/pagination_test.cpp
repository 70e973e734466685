// Pagination: what stays on one page, the height limits, moving a subject
// whole, splitting a long report text over pages (with and without a subject
// box), dropping blank subjects from output, and that it can be run again.
#include "layouts/pagination.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/personal_settings.h"
#include "core/records.h"
#include "layouts/writer_box_drawing.h"
#include "output_support.h"
#include "render_support.h"
#include "writing/writer_box.h"

namespace layouts {
namespace {

using namespace writing;
using test::AddBox;
using test::BuildReport;
using test::Words;

// The page height of 2970 less the 200 of the footer BuildReport adds, so 2770 is the lowest point
// a piece of text may reach.
constexpr std::int32_t kBottomLine = 2970 - 200;

class Pagination : public ::testing::Test {
 protected:
  // The tests share global state, so each starts from default settings on an upright page.
  // EditorDrawingMode 0 selects output, which the test of blank subjects depends on.
  void SetUp() override {
    test::LoadDefaultFonts();
    test::SetStudent("Thomas", core::GenderBoy);
    core::Settings = core::PersonalSettings{};
    PageWidth = 2100;
    PageHeight = 2970;
    EditorDrawingMode = 0;
  }
  // SetUp does not touch subbreaks, so the 1 set here is what keeps one test's 0 from reaching the
  // next.
  void TearDown() override {
    WaitForDrawingThreads();
    core::Settings = core::PersonalSettings{};
    core::SchoolDetails.subbreaks = 1;
    EditorDrawingMode = 1;
  }

  static std::vector<std::int32_t> Types() {
    std::vector<std::int32_t> types;
    for (const WriterBox& box : WriterBoxList) types.push_back(box.type);
    return types;
  }
  // Counts nth from 0 and lowers it only on a box of the right type, because && stops at the first
  // false side. The list's size is returned when there is no such box; tests compare with it to
  // show absence, and it must not be used as an index.
  static std::size_t IndexOfType(std::int32_t type, int nth = 0) {
    for (std::size_t i = 0; i < WriterBoxList.size(); ++i) {
      if (WriterBoxList[i].type == type && nth-- == 0) return i;
    }
    return WriterBoxList.size();
  }
};

TEST_F(Pagination, AReportThatFitsGetsNoBreaksAndItsLimits) {
  BuildReport({Words(30), Words(200), "Short."});
  WriterBox& cut = WriterBoxList[IndexOfType(BoxReportText, 1)];
  // A negative limit counts lines, not height: -5 allows five lines, which 200 words exceed, so
  // the box is cut. Below, -3 raises a one-line text to three lines without cutting it.
  cut.max_height = -5;
  WriterBox& raised = WriterBoxList[IndexOfType(BoxReportText, 2)];
  raised.min_height = -3;
  const std::vector<std::int32_t> before = Types();

  PaginateWriterBoxes();
  EXPECT_EQ(Types(), before);
  ASSERT_GT(cut.line_height, 0);
  EXPECT_EQ(cut.height, std::lround(5 * cut.line_height));
  EXPECT_EQ(cut.cut, 1);
  EXPECT_EQ(raised.height, std::lround(3 * raised.line_height));
  EXPECT_EQ(raised.cut, 0);
  for (const WriterBox& box : WriterBoxList) EXPECT_EQ(box.auto_break, 0);
}

// Each continuation carries the rest of the one before, every piece fits
// above the bottom line, and the boxes between two pieces end one page and
// start the next.
void ExpectSplitOver(const std::string& text, std::int32_t border) {
  // The split box stays in the list with its skip mark set, and the continuations behind it carry
  // its text instead.
  std::size_t split = 0;
  while (split < WriterBoxList.size() && WriterBoxList[split].split == 0) ++split;
  ASSERT_LT(split, WriterBoxList.size());
  EXPECT_EQ(WriterBoxList[split].skip, 1);
  std::vector<std::string> pieces;
  std::vector<std::int32_t> between;
  // Only boxes added by pagination have auto_break set, so the walk ends at the report's own next
  // box.
  for (std::size_t i = split + 1; i < WriterBoxList.size() && WriterBoxList[i].auto_break != 0; ++i) {
    const WriterBox& box = WriterBoxList[i];
    if (box.type == BoxContinuation) {
      pieces.push_back(box.text);
      EXPECT_LE(box.page_y + box.height, kBottomLine) << "piece " << pieces.size();
      between.clear();
    } else {
      between.push_back(box.type);
      const std::vector<std::int32_t> expected =
          border != 0 ? std::vector<std::int32_t>{BoxSubjectEnd, BoxFooter, BoxPageGap, BoxHeader, BoxSubjectStart}
                      : std::vector<std::int32_t>{BoxFooter, BoxPageGap, BoxHeader};
      // Compared once the list is as long as expected; with a border the subject's box is also
      // closed before the break and opened again after it.
      if (between.size() == expected.size()) EXPECT_EQ(between, expected);
    }
  }
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(pieces.front(), text);
  // A piece holds all the text still to be placed, not just its own page's share: after "a b c d"
  // comes "c d", the end of the one before. The size check comes first because the unsigned
  // subtraction below would wrap if a piece grew.
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    ASSERT_LT(pieces[k].size(), pieces[k - 1].size());
    EXPECT_EQ(pieces[k - 1].substr(pieces[k - 1].size() - pieces[k].size()), pieces[k]);
  }
  EXPECT_TRUE(WriterBoxList[split + 1].rest_text.size() < text.size());
}

TEST_F(Pagination, ALongReportTextIsSplitOverPages) {
  for (const std::int32_t border : {0, 1}) {
    SCOPED_TRACE(border);
    const std::string text = Words(2500);
    BuildReport({text}, border);
    PaginateWriterBoxes();
    ExpectSplitOver(text, border);
    EXPECT_GE(AssignPagePositions(), 2);
  }
}

TEST_F(Pagination, RunningTwiceGivesTheSameListAndRemovingRestoresIt) {
  BuildReport({Words(300), Words(1500), Words(100)});
  const std::vector<std::int32_t> original = Types();
  PaginateWriterBoxes();
  const std::vector<std::int32_t> once = Types();
  // Shows that breaks were really added; otherwise the comparisons after it would prove nothing.
  EXPECT_GT(once.size(), original.size());
  PaginateWriterBoxes();
  EXPECT_EQ(Types(), once);
  RemoveAutoPageBreaks();
  EXPECT_EQ(Types(), original);
  // The split text must also lose its marks, or it would stay hidden once its continuations are
  // gone.
  for (const WriterBox& box : WriterBoxList) {
    EXPECT_EQ(box.skip, 0);
    EXPECT_EQ(box.split, 0);
  }
}

TEST_F(Pagination, WithoutPageSplitsASubjectMovesWholeToTheNextPage) {
  // Turns off splitting inside a subject, leaving a move of the whole subject as the way to make
  // it fit.
  core::SchoolDetails.subbreaks = 0;
  BuildReport({Words(700), Words(700)});
  PaginateWriterBoxes();
  // The second subject starts the next page behind a footer, page gap and
  // header; nothing is split.
  const std::size_t second = IndexOfType(BoxSubjectStart, 1);
  // Guards the unsigned index arithmetic below.
  ASSERT_GE(second, 3u);
  EXPECT_EQ(WriterBoxList[second - 3].type, BoxFooter);
  EXPECT_EQ(WriterBoxList[second - 2].type, BoxPageGap);
  EXPECT_EQ(WriterBoxList[second - 1].type, BoxHeader);
  EXPECT_EQ(WriterBoxList[second - 1].auto_break, 1);
  // Directly under the new page's header, which is 200 high.
  EXPECT_EQ(WriterBoxList[second].page_y, 200);
  EXPECT_EQ(IndexOfType(BoxContinuation), WriterBoxList.size());
}

TEST_F(Pagination, AShortTextNearTheBottomMovesWithItsSubject) {
  // The first subject fills the page to just above the bottom line; the
  // second one's text is short, so it moves rather than splits.
  BuildReport({Words(1), Words(40)});
  WriterBox& filler = WriterBoxList[IndexOfType(BoxReportText)];
  // 2270 high. With the header's 200 and the subject's start and end of 10 each, that makes 2490
  // before the title and sub-heading are counted, so less than 280 is left above 2770.
  filler.min_height = kBottomLine - 500;
  PaginateWriterBoxes();
  EXPECT_EQ(IndexOfType(BoxContinuation), WriterBoxList.size());
  const std::size_t second = IndexOfType(BoxSubjectStart, 1);
  EXPECT_EQ(WriterBoxList[second - 1].type, BoxHeader);
}

TEST_F(Pagination, BlankSubjectsAreLeftOutOfOutputOnly) {
  core::Settings.SkipBlankSubjects = 1;
  // The first text is only blanks and a line break, which counts as empty.
  BuildReport({" \r\n ", Words(10)});
  PaginateWriterBoxes();
  const std::size_t start = IndexOfType(BoxSubjectStart);
  const std::size_t end = IndexOfType(BoxSubjectEnd);
  // Skipped boxes stay in the list with no height, so the indexes found here remain valid for the
  // later runs.
  for (std::size_t i = start; i <= end; ++i) {
    EXPECT_EQ(WriterBoxList[i].skip, 1) << i;
    EXPECT_EQ(WriterBoxList[i].height, 0) << i;
  }
  EXPECT_EQ(WriterBoxList[IndexOfType(BoxSubjectStart, 1)].skip, 0);

  // A minimum height keeps the subject; the editor never skips.
  WriterBoxList[IndexOfType(BoxReportText)].min_height = 100;
  PaginateWriterBoxes();
  EXPECT_EQ(WriterBoxList[start].skip, 0);
  WriterBoxList[IndexOfType(BoxReportText)].min_height = 0;
  // SkipBlankSubjects is still on and the minimum is 0 again, so only the drawing mode can keep
  // the subject now.
  EditorDrawingMode = 1;
  PaginateWriterBoxes();
  EXPECT_EQ(WriterBoxList[start].skip, 0);
}

TEST_F(Pagination, ATitleTallerThanAPageMovesAndIsThenSplit) {
  WriterBoxList.Clear();
  AddBox(BoxHeader, 200);
  AddBox(BoxReportText, 0, Words(20));
  // The title follows another text, so it first moves behind an added header, and is split there
  // because 2500 words do not fit on one page either.
  AddBox(BoxTitle, 0, Words(2500));
  AddBox(BoxFooter, 200);
  AddBox(BoxPageGap, 80);
  PaginateWriterBoxes();
  // Finds the original title, since its pieces have the type BoxContinuation.
  const std::size_t title = IndexOfType(BoxTitle);
  EXPECT_EQ(WriterBoxList[title - 1].type, BoxHeader);
  EXPECT_EQ(WriterBoxList[title].split, 1);
  EXPECT_EQ(WriterBoxList[title].skip, 1);
  EXPECT_EQ(WriterBoxList[title + 1].type, BoxContinuation);
}

}  // namespace
}  // namespace layouts
