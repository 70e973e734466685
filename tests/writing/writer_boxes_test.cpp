// Building the writer boxes of a student's report: the boxes a section list
// gives (headers, footers and page gaps around the sections), the paragraph
// values each report text takes, the student's values the placeholders
// read, group writing, and the texts refreshed after a download.
#include "writing/writer_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records.h"
#include "core/selection_services.h"
#include "core/server_value.h"
#include "core/subject_list.h"
#include "writing/editor_hooks.h"
#include "writing/placeholders.h"
#include "writing/writer_box.h"

namespace writing {
namespace {

using core::EncodeServerValue;

constexpr std::int32_t kReport = 2;
constexpr std::int32_t kStudent = 7;
// Ties the student to the layout: the student's form has this as its profile_id and UseLayout
// gives it to the layout it adds, while no layout is chosen for the report itself.
constexpr std::int32_t kLayout = 30;

class WriterBoxes : public ::testing::Test {
 protected:
  // The lists and current values are globals shared by the whole program, so whatever an earlier
  // test left would show up in the next test's boxes. A new global that the build reads needs its
  // reset here.
  void SetUp() override {
    core::StudentList.Clear();
    core::UserList.Clear();
    core::FormList.Clear();
    core::LayoutList.Clear();
    core::SubjectList.Clear();
    core::DocumentMap.clear();
    core::ParagraphMap.clear();
    core::PendingSaveList.Clear();
    core::UserSubjectSet.clear();
    // Hooks set by a test capture that test's local variables by reference. Left in place, they
    // would be called after those variables are gone.
    core::SelectionHooks = {};
    EditorHooks() = {};
    core::SchoolDetails = core::SchoolDetailsRecord{};
    core::SchoolDetails.report = kReport;
    // These two come back in the boxes: top as the height of a header and bottom as the max_height
    // of a footer.
    core::SchoolDetails.top = 180;
    core::SchoolDetails.bottom = 220;
    core::CurrentReportId = kReport;
    core::CurrentReportLayoutId = 0;
    core::CurrentStudentId = kStudent;
    core::CurrentUserFormId = 0;
    core::GroupWritingMode = 0;
    WriterBoxList.Clear();

    core::FormRecord form;
    form.id = 1;
    form.name = "7A (Smith)";
    form.profile_id = kLayout;
    core::FormList.Add(form);
    core::StudentRecord s;
    s.id = kStudent;
    s.forename = "Thomas";
    s.surname = "Hill";
    s.upn = "A100";
    s.form_id = 1;
    s.gender = core::GenderBoy;
    // Stands for a student without a usable date of birth; the published value becomes 0.
    s.dob = -1;
    core::StudentList.Add(s);
    // The order matters: tests reach English as SubjectList[0] and Literacy as SubjectList[1]. In
    // "Literacy>Reading" the part after ">" is the strand, which is what the headings show.
    AddSubject(3, "English", "English bank");
    AddSubject(4, "Literacy>Reading", "Reading");
    core::ReportRecord report;
    report.id = kReport;
    report.name = "Summer 2026";
    core::ReportList.Clear();
    core::ReportList.Add(report);
  }

  static void AddSubject(std::int32_t id, std::string name, std::string bank) {
    core::SubjectRecord subject;
    subject.id = id;
    subject.name = std::move(name);
    subject.bank = std::move(bank);
    subject.language = "English";
    subject.country = "United Kingdom";
    core::SubjectList.Add(subject);
  }

  // Sections are separated by ":" and their fields by ",", with the kind of section first. The
  // list is cleared, so a test can change its layout and build again. With advanced at 1 the
  // section list is used as it stands; 0 sends it through the expanding hook.
  static void UseLayout(std::string sections, std::int32_t advanced = 1) {
    core::LayoutList.Clear();
    core::LayoutRecord layout;
    layout.id = kLayout;
    layout.sectionlist = std::move(sections);
    layout.advanced = advanced;
    core::LayoutList.Add(layout);
  }

  static std::vector<std::int32_t> Types() {
    std::vector<std::int32_t> types;
    for (const WriterBox& box : WriterBoxList) types.push_back(box.type);
    return types;
  }

  // The reference points into WriterBoxList, so it must not be used after the next build.
  static const WriterBox& First(std::int32_t type) {
    for (const WriterBox& box : WriterBoxList) {
      if (box.type == type) return box;
    }
    // A missing box is reported as a failure, but the test goes on. The static box gives the
    // caller something valid to read from.
    static const WriterBox none;
    ADD_FAILURE() << "no box of type " << type;
    return none;
  }

  // A user can belong to a form in two ways: through form_id, or through a form named with a
  // leading "*" in the comma-separated access text.
  static void AddUser(std::int32_t id, std::string name, std::int32_t formId, std::string access = {}) {
    core::UserRecord user;
    user.id = id;
    user.fullname = std::move(name);
    user.form_id = formId;
    user.access = std::move(access);
    core::UserList.Add(user);
  }
};

// The boxes of a section list, with the headers, footers and page gaps that
// close and open its pages.
TEST_F(WriterBoxes, SectionListsGiveTheirBoxesInPages) {
  constexpr std::int32_t T = BoxTitle, H = BoxHeader, F = BoxFooter, S = BoxSubjectStart, B = BoxBlankLine,
                         R = BoxReportText, E = BoxSubjectEnd, G = BoxPageGap, P = BoxPreText;
  struct Case {
    const char* sections;
    std::vector<std::int32_t> types;
  };
  // In the second case the title opens a page (H, T), section 2 closes it (F), section 1 brings a
  // page gap and the next header (G, H), and the end of the list closes the page after the blank
  // line (F).
  const Case cases[] = {
      {"0,1,3:6,1,3,0,0,,0,0", {H, T, R, F}},
      // A footer section followed by a header section: one page gap between.
      {"0,0,3:2:1:4,0", {H, T, F, G, H, B, F}},
      // A header section while a page is open closes that page first.
      {"0,0,3:1:4,0", {H, T, F, G, H, B, F}},
      // A section after a footer opens a page of its own.
      {"3,1:2:7,1", {H, S, F, G, H, E, F}},
      // A page gap right after a footer gets no second gap; a list that
      // starts with a page gap gets no header before it.
      {"4,0:2:8:4,0", {H, B, F, G, H, B, F}},
      {"8:9,0,,3", {G, H, P, F}},
      // Switched-off, empty and unknown sections give nothing.
      {"*0,1,3: :0,1,3::13,0:99", {H, T, F}},
      {"", {}},
  };
  // Repeated builds also show that a build starts from an empty list; otherwise the boxes of
  // earlier cases would still be in front.
  for (const Case& c : cases) {
    UseLayout(c.sections);
    BuildWriterBoxes();
    EXPECT_EQ(Types(), c.types) << c.sections;
  }
  UseLayout("0,1,3:2:8:1:4,0");
  BuildWriterBoxes();
  // The header's size is fixed in height, while the footer's is given as max_height.
  EXPECT_EQ(First(H).height, 180);
  EXPECT_EQ(First(F).max_height, 220);
  EXPECT_EQ(First(G).height, PageGapHeight);
}

TEST_F(WriterBoxes, SectionsFillTheirBoxes) {
  // Free text inside a section has to be encoded, because its own commas and colons would be taken
  // as separators: "logo c,300" would read as two fields.
  const std::string pre = EncodeServerValue("Before [forename]");
  const std::string art = EncodeServerValue("logo c,300");
  const std::string spec = EncodeServerValue("1,2,2,0,0");
  const std::string cells = EncodeServerValue("a\tb");
  // In the report text section, the fields after subject 3 are the least and greatest height (-3
  // and 12), the default text, and the least and greatest number of words (20 and 200). The grid
  // has one height, 400, followed by its encoded spec and cells.
  UseLayout("0,2,3:5,1,4:9,2," + pre + ",3:11,1,900," + art + ":6,1,3,-3,12," + EncodeServerValue("Default") +
            ",20,200:12,0,4,400," + spec + "," + cells);
  BuildWriterBoxes();
  const WriterBox& title = First(BoxTitle);
  EXPECT_EQ(title.text, "English");
  EXPECT_EQ(title.border, 2);
  EXPECT_EQ(First(BoxSubHeading).text, "Reading");  // the strand of "Literacy>Reading"
  EXPECT_EQ(First(BoxPreText).text, "Before [forename]");
  EXPECT_EQ(First(BoxPreText).subject, 3);
  EXPECT_EQ(First(BoxCustomSurface).height, 900);
  EXPECT_EQ(First(BoxCustomSurface).text, "logo c,300");
  const WriterBox& text = First(BoxReportText);
  // A report text starts out at its least height, so the -3 shows up in height as well.
  EXPECT_EQ(text.min_height, -3);
  EXPECT_EQ(text.height, -3);
  EXPECT_EQ(text.max_height, 12);
  EXPECT_EQ(text.min_words, 20);
  EXPECT_EQ(text.max_words, 200);
  // Two names of the same subject: subject_title takes the statement bank's name and heading the
  // subject's own name.
  EXPECT_EQ(text.subject_title, "English bank");
  // A paragraph that is blank shows the section's default text.
  EXPECT_EQ(text.text, "Default");
  EXPECT_EQ(text.default_copy, "Default");
  // The caret starts at the end of the text, after the seven letters of "Default".
  EXPECT_EQ(text.caret, 7);
  EXPECT_EQ(text.heading, "English");
  const WriterBox& grid = First(BoxGrid);
  // The section's single height sets both limits, so the grid can neither grow nor shrink.
  EXPECT_EQ(grid.min_height, 400);
  EXPECT_EQ(grid.max_height, 400);
  EXPECT_EQ(grid.grid_spec, "1,2,2,0,0");
  EXPECT_EQ(grid.text, "a\tb");
}

TEST_F(WriterBoxes, ParagraphValuesComeFromThePendingChangeFirst) {
  UseLayout("0,1,3:6,1,3,0,0,,0,0:6,1,4,0,0,,0,0");
  core::ParagraphRecord downloaded;
  downloaded.report_id = kReport;
  downloaded.student_id = kStudent;
  downloaded.subject_id = 3;
  downloaded.body = "From the server";
  downloaded.grade = "B";
  downloaded.state_id = 2;
  downloaded.scaler = 4;
  // The map's key is the paragraph's id as text, so "41" comes back as paragraph_id 41. The record
  // is copied in, which is why the same variable can be changed and stored again below.
  core::ParagraphMap["41"] = downloaded;
  downloaded.subject_id = 4;
  downloaded.body = "Reading from the server";
  core::ParagraphMap["42"] = downloaded;
  core::PendingSaveRecord pending;
  pending.report = kReport;
  pending.student = kStudent;
  pending.subject = 4;
  pending.text = "Unsent change";
  pending.state = 3;
  core::PendingSaveList.Add(pending);
  // A second change for the same student and subject, marked invalid. It must not be shown,
  // although it stands later in the list.
  pending.text = "Replaced change";
  pending.invalid = 1;
  core::PendingSaveList.Add(pending);

  BuildWriterBoxes();
  std::vector<const WriterBox*> texts;
  for (const WriterBox& box : WriterBoxList) {
    if (box.type == BoxReportText) texts.push_back(&box);
  }
  // Stops the test here if a box is missing, as the lines below index into the list.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->text, "From the server");
  EXPECT_EQ(texts[0]->saved_text, "From the server");
  EXPECT_EQ(texts[0]->paragraph_id, 41);
  EXPECT_EQ(texts[0]->scaler, 4);
  EXPECT_EQ(texts[1]->text, "Unsent change");
  EXPECT_EQ(texts[1]->state, 3);
  // The box filled from the unsent change does not take over the id 42 of the downloaded paragraph
  // it hides.
  EXPECT_EQ(texts[1]->paragraph_id, 0);
  // The subject's grade shows in its title too.
  EXPECT_EQ(First(BoxTitle).grade, "B");
}

// Among many paragraphs held (a year group's, several periods), a box takes
// its own student's paragraph of the current period for its subject, the
// first in the map's order when there are two.
TEST_F(WriterBoxes, EachBoxTakesItsOwnStudentsParagraphOfThePeriod) {
  UseLayout("0,1,3:6,1,3,0,0,,0,0:6,1,4,0,0,,0,0");
  core::ParagraphRecord p;
  p.report_id = kReport;
  p.subject_id = 3;
  // The keys 101 to 140 come before "20", "300" and "31" in the map's text order, so a search in
  // that order meets forty other students' paragraphs first.
  for (int other = 1; other <= 40; ++other) {
    p.student_id = kStudent + other;
    p.body = "Someone else " + std::to_string(other);
    core::ParagraphMap[std::to_string(100 + other)] = p;
  }
  p.student_id = kStudent;
  p.report_id = kReport + 1;
  p.body = "Another period";
  // Right student and subject but the wrong period, and its key comes before both matching ones.
  // It would be taken if the period were not compared.
  core::ParagraphMap["20"] = p;
  p.report_id = kReport;
  p.body = "Mine, second";
  core::ParagraphMap["31"] = p;
  p.body = "Mine, first";
  core::ParagraphMap["300"] = p;  // "300" comes before "31" in the map
  p.subject_id = 4;
  p.body = "Mine, reading";
  core::ParagraphMap["5"] = p;

  BuildWriterBoxes();
  std::vector<std::pair<std::string, std::int32_t>> texts;
  for (const WriterBox& box : WriterBoxList) {
    if (box.type == BoxReportText) texts.emplace_back(box.text, box.paragraph_id);
  }
  EXPECT_EQ(texts, (std::vector<std::pair<std::string, std::int32_t>>{{"Mine, first", 300}, {"Mine, reading", 5}}));
}

// Between two builds texts come, go to another student or period, or take
// another subject: each build takes the paragraphs as they are then.
TEST_F(WriterBoxes, EachBuildTakesTheParagraphsAsTheyAreThen) {
  UseLayout("0,1,3:6,1,3,0,0,,0,0:6,1,4,0,0,,0,0");
  // Builds anew on each call and returns the texts of the two report boxes, English first and
  // Reading second. A box without a paragraph gives an empty string.
  const auto texts = [] {
    BuildWriterBoxes();
    std::vector<std::string> shown;
    for (const WriterBox& box : WriterBoxList) {
      if (box.type == BoxReportText) shown.push_back(box.text);
    }
    return shown;
  };
  const auto add = [](const std::string& key, std::int32_t subject, const std::string& body) {
    core::ParagraphRecord& p = core::ParagraphMap[key];
    p.report_id = kReport;
    p.student_id = kStudent;
    p.subject_id = subject;
    p.body = body;
  };
  using Texts = std::vector<std::string>;
  add("10", 3, "English");
  EXPECT_EQ(texts(), (Texts{"English", ""}));
  add("11", 4, "Reading");
  EXPECT_EQ(texts(), (Texts{"English", "Reading"}));
  // Paragraph 10 now belongs to another student and 11 moves to subject 3, so the first box shows
  // "Reading" and the second is empty. The records are reached through find, at, operator[] and a
  // loop, and a build has to notice the change in each case.
  core::ParagraphMap.find("10")->second.student_id = kStudent + 1;
  core::ParagraphMap.at("11").subject_id = 3;
  EXPECT_EQ(texts(), (Texts{"Reading", ""}));
  core::ParagraphMap["11"].report_id = kReport + 1;
  EXPECT_EQ(texts(), (Texts{"", ""}));
  // Paragraph 10 comes back to the student and shows again. Paragraph 11 has the right student too
  // but is still in the other period, so the second box stays empty.
  for (auto& [key, paragraph] : core::ParagraphMap) paragraph.student_id = kStudent;
  EXPECT_EQ(texts(), (Texts{"English", ""}));
}

TEST_F(WriterBoxes, StudentValuesArePublished) {
  UseLayout("0,1,3");
  AddUser(11, "Ann", 1);
  // Bob counts as a class teacher because of "*7A(smith)", which matches "7A (Smith)" although
  // case and blanks differ.
  AddUser(12, "Bob", 0, "8B, *7A(smith)");
  AddUser(13, "Cid", 0, "*7a (Smith)");
  // A "*" with no form after it names no form, so Dee is not among the class teachers. She appears
  // only as head teacher, found by her user id.
  AddUser(14, "Dee", 0, "*");
  core::SchoolDetails.headteacher = 14;
  core::SchoolDetails.sessions = 1;
  core::StudentList[0].total = 0;
  BuildWriterBoxes();
  EXPECT_EQ(ClassTeacherName, "Ann, Bob and Cid");
  EXPECT_EQ(ClassTeachersPlural, "s");
  EXPECT_EQ(HeadTeacherName, "Dee");
  // The part of the form's name in brackets is dropped for the reports.
  EXPECT_EQ(core::CurrentStudentFormName, "7A");
  EXPECT_EQ(core::CurrentStudentKnownAs, "Thomas");
  EXPECT_EQ(core::CurrentReportName, "Summer 2026");
  EXPECT_EQ(SessionsWord, "sessions");
  EXPECT_EQ(CurrentStudentDateOfBirth, 0);
  // No sessions at all: every percentage counts with the factor 100.
  EXPECT_EQ(CurrentStudentAttendance.attendedPercent, 100);
  EXPECT_EQ(CurrentStudentAttendance.absencesPercent, 0);

  core::UserList.Clear();
  AddUser(11, "Ann", 1);
  AddUser(12, "Bob", 1);
  BuildWriterBoxes();
  // Two names are joined by "and" without a comma; with three, a comma separates the first two.
  EXPECT_EQ(ClassTeacherName, "Ann and Bob");
  core::UserList.Clear();
  AddUser(11, "Ann", 1);
  BuildWriterBoxes();
  EXPECT_EQ(ClassTeacherName, "Ann");
  EXPECT_EQ(ClassTeachersPlural, "");

  // The three shown percentages add up to 100 and never read "-0".
  core::StudentList[0].total = 7;
  // 6 of 7 sessions gives 85.7 and 1 of 7 gives 14.3, which leaves 0 for authorised absences. With
  // attended at 0 below, six of the seven absences are authorised, and these get the 85.7.
  core::StudentList[0].attended = 6;
  core::StudentList[0].unauthorised = 1;
  BuildWriterBoxes();
  EXPECT_EQ(ReplacePlaceholders("[attended%] [authorised%] [unauthorised%]", 0, false), "85.7 0 14.3");
  core::StudentList[0].attended = 0;
  BuildWriterBoxes();
  EXPECT_EQ(ReplacePlaceholders("[attended%] [authorised%] [unauthorised%]", 0, false), "0 85.7 14.3");
}

TEST_F(WriterBoxes, LocksFollowTheTeachersSubjectsOutsideTheirForm) {
  UseLayout("0,1,3:6,1,3,0,0,,0,0:0,1,4:6,1,4,0,0,,0,0");
  // The set holds normalised names, so a name has to go through the same function before it is put
  // in. With English in it, the English text stays open and the one for subject 4 is locked.
  core::UserSubjectSet.insert(core::NormaliseSubjectNameKey("English"));
  BuildWriterBoxes();
  std::vector<std::int32_t> locks;
  for (const WriterBox& box : WriterBoxList) {
    if (box.type == BoxReportText) locks.push_back(box.locked);
  }
  EXPECT_EQ(locks, (std::vector<std::int32_t>{0, 1}));
  // In the teacher's own form nothing is locked.
  core::DocumentRecord document;
  document.form_id = 1;
  // The document is found by period and student together. Its form and the user's form are both 1
  // here, which lifts the lock from the second text.
  core::DocumentMap[core::DocumentKey(kReport, kStudent)] = document;
  core::CurrentUserFormId = 1;
  BuildWriterBoxes();
  for (const WriterBox& box : WriterBoxList) EXPECT_EQ(box.locked, 0);
}

TEST_F(WriterBoxes, NothingIsBuiltWithoutPeriodStudentOrLayout) {
  UseLayout("0,1,3");
  core::CurrentReportId = 0;
  BuildWriterBoxes();
  EXPECT_TRUE(WriterBoxList.empty());
  core::CurrentReportId = kReport;
  // No student has this id, so the period is valid but there is nobody to build for.
  core::CurrentStudentId = 999;
  BuildWriterBoxes();
  EXPECT_TRUE(WriterBoxList.empty());
  // A layout that is not in the list: no boxes, but the student's values.
  core::CurrentStudentId = kStudent;
  core::LayoutList.Clear();
  // This is a global that an earlier test may have filled with the same name. Clearing it makes
  // sure that the value checked below comes from this build.
  core::CurrentStudentForename.clear();
  BuildWriterBoxes();
  EXPECT_TRUE(WriterBoxList.empty());
  EXPECT_EQ(core::CurrentStudentForename, "Thomas");
}

TEST_F(WriterBoxes, NormalLayoutsAreExpandedThroughTheHookAndLandscapeTurnsThePage) {
  UseLayout("1S,3", 0);
  core::LayoutList[0].orientation = 1;
  std::string asked;
  // With advanced at 0, the build passes the layout's list to this hook unchanged and uses the
  // list it returns. "1S,3" itself gives no boxes here; the header and title come from the
  // returned "1:0,1,3".
  core::SelectionHooks.expandLayoutSectionList = [&asked](std::string_view list) {
    asked = std::string(list);
    return std::string("1:0,1,3");
  };
  BuildWriterBoxes();
  EXPECT_EQ(asked, "1S,3");
  EXPECT_EQ(Types(), (std::vector<std::int32_t>{BoxHeader, BoxTitle, BoxFooter}));
  EXPECT_EQ(PageWidth, 2970);
  EXPECT_EQ(PageHeight, 2100);
  // The page size is global as well, so a build for an upright layout has to set it back and not
  // merely leave it alone.
  core::LayoutList[0].orientation = 0;
  BuildWriterBoxes();
  EXPECT_EQ(PageWidth, 2100);
}

TEST_F(WriterBoxes, GroupWritingBuildsSevenBoxesWhateverTheLayout) {
  UseLayout("0,1,3:6,1,3,0,0,,0,0:2:8:1:0,1,4");
  core::GroupWritingMode = 1;
  // In group writing the title and the report text come from these globals, not from the layout or
  // the student's paragraphs.
  GroupWritingSubjectName = "* English";
  GroupText = "The class text.";
  BuildWriterBoxes();
  // Set back straight after the build so that the mode does not stay on if a check below fails;
  // the boxes already built are not affected.
  core::GroupWritingMode = 0;
  EXPECT_EQ(Types(), (std::vector<std::int32_t>{BoxHeader, BoxSubjectStart, BoxTitle, BoxReportText, BoxSubjectEnd,
                                                BoxPreText, BoxFooter}));
  EXPECT_EQ(First(BoxTitle).text, "Tandemloom: * English");
  EXPECT_EQ(First(BoxReportText).text, "The class text.");
  EXPECT_EQ(First(BoxPreText).border, 0);
  EXPECT_EQ(First(BoxSubjectStart).border, 1);
}

TEST_F(WriterBoxes, BuildingWaitsForTheDrawingThreadsFirst) {
  UseLayout("0,1,3");
  int waits = 0;
  // The hook empties the list, so boxes added before the wait would be lost. Finding the header,
  // title and footer after the build therefore shows that the wait comes first.
  EditorHooks().waitForDrawingThreads = [&waits] {
    ++waits;
    WriterBoxList.Clear();
  };
  BuildWriterBoxes();
  BuildWriterBoxes();
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(WriterBoxList.size(), 3u);
}

TEST_F(WriterBoxes, RefreshTakesTheNewSubjectAndParagraphValues) {
  UseLayout("0,1,4:6,1,3,0,0,,0,0");
  core::ParagraphRecord p;
  p.report_id = kReport;
  p.student_id = kStudent;
  p.subject_id = 3;
  p.body = "Old text";
  core::ParagraphMap["5"] = p;
  BuildWriterBoxes();
  // Marks the boxes as drawn by hand, so the checks below can tell which ones the refresh wants
  // drawn again.
  for (WriterBox& box : WriterBoxList) box.drawn = 1;
  // Index 1 is subject 4, the title's subject, and index 0 is subject 3, that of the report text.
  // Each box must pick up the change of its own subject.
  core::SubjectList[1].name = "Literacy>Phonics";
  core::SubjectList[0].bank = "New bank";
  core::ParagraphMap["5"].body = "New text";
  core::ParagraphMap["5"].words = 2;
  RefreshWriterBoxTexts();
  EXPECT_EQ(First(BoxTitle).text, "Phonics");
  EXPECT_EQ(First(BoxTitle).drawn, 0);
  const WriterBox& text = First(BoxReportText);
  EXPECT_EQ(text.subject_title, "New bank");
  EXPECT_EQ(text.text, "New text");
  EXPECT_EQ(text.saved_text, "New text");
  EXPECT_EQ(text.words, 2);
  EXPECT_EQ(text.drawn, 0);
  // The header shows no subject or paragraph value, so the refresh leaves it marked as drawn.
  EXPECT_EQ(First(BoxHeader).drawn, 1);
}

TEST_F(WriterBoxes, DrawnFlagsAreCleared) {
  UseLayout("0,1,3:6,1,3,0,0,,0,0:0,1,4:6,1,4,0,0,,0,0");
  // Leaves the report text of subject 4 locked, so that one text of each kind is in the list.
  core::UserSubjectSet.insert(core::NormaliseSubjectNameKey("English"));
  BuildWriterBoxes();
  for (WriterBox& box : WriterBoxList) box.drawn = 1;
  // Clears the flag of the unlocked report text only; titles, header, footer and the locked text
  // keep theirs.
  ClearReportBoxDrawnFlags();
  std::vector<std::int32_t> drawn;
  for (const WriterBox& box : WriterBoxList) drawn.push_back(box.drawn);
  // Header, title, the unlocked report text, title, the locked one, footer.
  EXPECT_EQ(drawn, (std::vector<std::int32_t>{1, 1, 0, 1, 1, 1}));
  // A box that a drawing thread still draws is left to its thread.
  WriterBoxList[1].busy.store(1);
  ClearAllDrawnFlags();
  drawn.clear();
  for (const WriterBox& box : WriterBoxList) drawn.push_back(box.drawn);
  EXPECT_EQ(drawn, (std::vector<std::int32_t>{0, 1, 0, 0, 0, 0}));
  // No thread is really drawing this box, so nothing else would take the mark away.
  WriterBoxList[1].busy.store(0);
}

// A marker is "[?" or "[!" up to the next "]", and markers are handled one by one: "[?a][?b]"
// gives "ab". One that is too long or has no end stays as it is, brackets included, and other tags
// such as [b] are not touched. Length counts characters, not bytes.
TEST(ReviewMarkers, ShortMarkersAreReducedToTheirText) {
  struct Case {
    const char* text;
    const char* stripped;
  };
  const Case cases[] = {
      {"[?check this][!and this]", "check thisand this"},
      {"[?a][?b]", "ab"},
      {"Keep [?this marker is far too long to go] whole", "Keep [?this marker is far too long to go] whole"},
      // The "]" 24 characters after the "[" (22 inside), then 25 (23 inside).
      {"[?twenty-two characters.] x", "twenty-two characters. x"},
      {"[?twenty-three characters] x", "[?twenty-three characters] x"},
      {"[!open without an end", "[!open without an end"},
      {"[b]bold[/b] [?é]", "[b]bold[/b] é"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripReviewMarkers(c.text), c.stripped) << c.text;
}

}  // namespace
}  // namespace writing
