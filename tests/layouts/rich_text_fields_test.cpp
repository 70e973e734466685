// The renderer's placeholders, pronoun groups, page numbers, pictures,
// signatures, grids and grade tables.
#include <gtest/gtest.h>

#include <cmath>

#include "core/builtin_tables.h"
#include "layouts/ids.h"
#include "render_support.h"

namespace layouts::test {
namespace {

// Both colours differ from the white surface and the black default text, so a single pixel tells
// which picture was painted there.
constexpr plat::Colour kCrestColour = plat::RGB(200, 0, 0);
constexpr plat::Colour kSignatureColour = plat::RGB(0, 0, 200);

// The renderer reads the student, the school, the image table and the signatures from globals, so
// the fixture puts the ones it lists into a known state before each test. Form name, teacher name
// and attendance are not among them; a test that shows these sets them itself.
class RichTextFields : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fonts come first: the first call replaces the whole of SchoolDetails, which would wipe the
    // fields set below, and the line height at the end can only be measured with the fonts loaded.
    LoadDefaultFonts();
    SetStudent("Tom", core::GenderBoy);
    core::CurrentStudentUpn.clear();
    core::SchoolDetails.start = 0;
    core::SchoolDetails.page0 = 0;
    core::SchoolDetails.bullet = 14;
    core::SchoolDetails.image = 0;
    core::SchoolDetails.name = "Hill School";
    // A Thursday, with day and month below 10, so padded and unpadded formats give different text.
    writing::CurrentStudentDateOfBirth = core::MakeDate(2015, 3, 5);
    // The [date] tags take their day from here: [date,yy-1] gives 26 - 1 = 25 and [date,month]
    // gives July.
    writing::EditorBuildDate = core::MakeDate(2026, 7, 10);
    writing::ClassTeachersPlural.clear();
    writing::StudentPortraitImage = 0;
    writing::HeadSignatureImage = 0;
    writing::DeputySignatureImage = 0;
    writing::TeacherSignatureList.clear();
    for (core::ImageRecord& r : core::ImageTable) r = core::ImageRecord{};
    for (core::GradeScaleRecord& g : core::GradeScaleTable) g = core::GradeScaleRecord{};
    lh_ = ReportLineHeight();
  }
  void TearDown() override {
    // The table records hold the numbers of these pictures, so they are cleared too; otherwise a
    // later lookup could find a freed picture.
    for (int picture : pictures_) plat::FreeImage(picture);
    for (core::ImageRecord& r : core::ImageTable) r = core::ImageRecord{};
    for (core::GradeScaleRecord& g : core::GradeScaleTable) g = core::GradeScaleRecord{};
  }
  // A picture of one colour, freed after the test (-1: a new number).
  int Picture(int number, int width, int height, plat::Colour colour) {
    // With a fixed number, such as one of the smile images, the picture is placed where the
    // renderer looks for it. The number returned is the one kept for freeing.
    const int made = plat::CreateImage(number, width, height, 24, colour);
    pictures_.push_back(made);
    return made;
  }
  // A record of the image table holding a new picture.
  core::ImageRecord& TableImage(int index, std::int32_t id, const std::string& name, int width, int height,
                                plat::Colour colour) {
    // The reference points into the global table, so a test can still change offsets or sizes
    // through it before laying out. The index must lie within the table.
    core::ImageRecord& r = core::ImageTable[static_cast<std::size_t>(index)];
    r.id = id;
    r.name = name;
    r.picture = Picture(plat::kNewImage, width, height, colour);
    return r;
  }
  // Gives the text as laid out, rebuilt from the characters of the word areas, so it shows what
  // the tags turned into rather than what was typed.
  std::string Shown(const std::string& text, std::int32_t page = 0) {
    writing::WriterBox box = ReportBox();
    box.page = page;
    return Measure(box, text).Text();
  }

  double lh_ = 0;
  std::vector<int> pictures_;
};

TEST_F(RichTextFields, PageNumbers) {
  struct Case {
    std::int32_t page, start, page0;
    const char* tag;
    const char* shown;
  };
  // The number is page + start, and one more for [pageno+1]: 2 + 1 = 3, and 0 - 1 + 1 = 0. A plain
  // [pageno] that comes to 0 stays blank unless page0 is set, while [pageno+1] does print its 0.
  // The prefix keeps its leading blanks, and the tag's words match in either case.
  const Case cases[] = {
      {3, 0, 0, "[pageno,Page ,roman,lower]", "Page iii"},
      {3, 0, 0, "[pageno,,roman]", "III"},
      {0, 0, 0, "[pageno]", ""},
      {0, 0, 0, "[pageno+1]", "1"},
      {0, 0, 1, "[pageno]", "0"},
      {2, 1, 0, "[pageno,Page ]", "Page 3"},
      {0, -1, 0, "[pageno]", ""},
      {0, -1, 0, "[pageno+1,p.]", "p.0"},
      {4, 0, 0, "[PageNo,  of ,ROMAN,Lower]", "  of iv"},
  };
  for (const Case& c : cases) {
    core::SchoolDetails.start = c.start;
    core::SchoolDetails.page0 = c.page0;
    EXPECT_EQ(Shown(c.tag, c.page), c.shown) << c.tag << " on page " << c.page;
  }
}

TEST_F(RichTextFields, PronounGroupsNameTheStudentFirstThenUsePronouns) {
  struct Case {
    const char* knownAs;
    std::int32_t gender;
    const char* text;
    const char* shown;
  };
  // The first subject or possessive group gives the name and later ones the pronoun; a line end,
  // \n or \r, starts the count again. "=" asks for the pronoun even at the start, and him/her
  // never gives the name. A name ending in s takes only an apostrophe. Groups with three choices
  // stay as typed.
  const Case cases[] = {
      {"Tom", 0, "[He/She] works. [he/she] reads.", "Tom works. he reads."},
      {"Amy", 1, "[He/She] works. [he/she] reads.", "Amy works. she reads."},
      {"Sam", 2, "[He/She] works. [he/she] reads [his/her] book.", "Sam works. they reads their book."},
      {"Tom", 0, "[He/She] a\n[he/she] b", "Tom a\nTom b"},
      {"Tom", 0, "[He/She] a\r[he/she] b", "Tom aTom b"},
      {"James", 0, "[*his/her] book", "James' book"},
      {"Tom", 0, "[*his/her] book", "Tom's book"},
      {"Tom", 0, "[*his/hers]", "Toms"},
      {"Amy", 1, "[his/her] work", "Amy's work"},
      {"Sam", 2, "[=he/she] came", "they came"},
      {"Amy", 1, "[=he/she] came", "she came"},
      {"Tom", 0, "[=He/She] came", "He came"},
      {"Tom", 0, "[him/her] first", "him first"},
      {"Amy", 1, "[Himself/Herself]", "Herself"},
      {"Sam", 2, "[he/she/they] [alias] [/l]", "[he/she/they] [alias] [/l]"},
      {"Sam", 2, "[boy/girl] and [she/he]", "Sam and ????????"},
  };
  for (const Case& c : cases) {
    SetStudent(c.knownAs, c.gender);
    EXPECT_EQ(Shown(c.text), c.shown) << c.text;
  }

  // A continuation goes on with the count its page ended with.
  SetStudent("Tom", core::GenderBoy);
  writing::WriterBox box = ReportBox();
  // The box starts as if the name had already been used once, so its first group gives "He" and
  // raises the count to 2.
  box.initial_name_count = 1;
  EXPECT_EQ(Measure(box, "[He/She] goes on").Text(), "He goes on");
  EXPECT_EQ(box.final_name_count, 2);
  Measure(box, "[forename] [he/she]\n");
  // The closing line end sets the count back to 0, whatever the box started with and however often
  // the student was named before it.
  EXPECT_EQ(box.final_name_count, 0);
}

TEST_F(RichTextFields, DataPlaceholdersShowTheStudentsValues) {
  core::CurrentStudentFormName = "7A";
  core::CurrentStudentUpn = "A123";
  writing::ClassTeachersPlural = "s";
  writing::ClassTeacherName = "Ann and Bob";
  writing::CurrentStudentAttendance.attendedPercent = 97.5;
  writing::CurrentStudentAttendance.late = 3;
  struct Case {
    const char* text;
    const char* shown;
  };
  // An unknown format, as in [dob,xyz], shows nothing, but an unknown tag such as [upn2] stays as
  // typed. Capitals in a tag do not change the value: [SURNAME] gives "Smith".
  const Case cases[] = {
      {"[dob,dd]/[dob,mm]/[dob,yyyy]", "05/03/2015"},
      {"[dob,d].[dob,m].[dob,yy] [dob,day] [dob,day3] [dob,month3]", "5.3.15 Thursday Thu Mar"},
      {"[date,yy-1] [date,yyyy-1] [date,month]", "25 2025 July"},
      {"a[dob,xyz]b[age,other]c", "abc"},
      {"[Forename] [SURNAME] [form] [class] [upn] [school]", "Tom Smith 7A 7A A123 Hill School"},
      {"Teacher[teachers]: [teacher]", "Teachers: Ann and Bob"},
      {"[attended%] [late] [total]", "97.5 3 0"},
      {"[$,Student] [$,form] [$,Other]", "Student form other"},
      {"[upn2]", "[upn2]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.text), c.shown) << c.text;

  // The second brand says Pupil and Class where the first says Student and Form. SortStudents
  // alone decides between "Tom Smith" and "Smith, Tom".
  RichTextContext secondBrand;
  secondBrand.SecondBrandActive = 1;
  secondBrand.SortStudents = 0;
  writing::WriterBox box = ReportBox();
  box.subject_name = "Maths";
  EXPECT_EQ(Measure(box, "[$,Student] [$,Form] [name] [subject]", {}, secondBrand).Text(), "Pupil Class Tom Smith Maths");
  RichTextContext sorted;
  sorted.SortStudents = 1;
  EXPECT_EQ(Measure(box, "[name]", {}, sorted).Text(), "Smith, Tom");
}

TEST_F(RichTextFields, SmallPicturesAreSquaresOfOneLine) {
  // Each picture's colour holds its offset within its family, so a pixel shows which one was
  // chosen: the smile at offset 2 is (12, 0, 0).
  for (int i = 0; i < 5; ++i) Picture(kSmileImageFirst + i, 16, 16, plat::RGB(10 + i, 0, 0));
  for (int i = 0; i < 4; ++i) Picture(kTickImageFirst + i, 16, 16, plat::RGB(0, 20 + i, 0));
  for (int i = 0; i < 4; ++i) Picture(kCrossImageFirst + i, 16, 16, plat::RGB(0, 0, 30 + i));
  for (int i = 0; i < 16; ++i) Picture(kBulletImageFirst + i, 16, 16, plat::RGB(40 + i, 40, 40));

  writing::WriterBox box = ReportBox();
  const std::int32_t step = static_cast<std::int32_t>(std::lround(lh_));
  // For a single line the result is the x where the line ends, not a height: the left edge at 100
  // plus five squares, each as wide as the rounded line height.
  EXPECT_EQ(Measure(box, "[bullet,16][smile,0][tick,9][cross,2][bullet]", {.singleLine = 1}).result, 100 + 5 * step);

  Surface surface(2000, 100);
  LayOut(box, "[bullet,16][smile,0][tick,9][cross,2][bullet]", {.draw = 1, .left = 0});
  const int middle = static_cast<int>(lh_ / 2);
  // Numbers outside a family still give a picture: bullet 16 takes offset 0, smile 0 offset 2 and
  // tick 9 offset 0. A bare [bullet] takes the school's setting, here 40 + 14 = 54 in red.
  EXPECT_EQ(surface.At(middle, middle), plat::RGB(40, 40, 40));               // bullet 0
  EXPECT_EQ(surface.At(step + middle, middle), plat::RGB(12, 0, 0));          // smile 3
  EXPECT_EQ(surface.At(2 * step + middle, middle), plat::RGB(0, 20, 0));      // tick 1
  EXPECT_EQ(surface.At(3 * step + middle, middle), plat::RGB(0, 0, 31));      // cross 2
  EXPECT_EQ(surface.At(4 * step + middle, middle), plat::RGB(54, 40, 40));    // the school's bullet 14
}

TEST_F(RichTextFields, ImagesKeepTheirProportionsAndMoveTheLine) {
  // The blanks and the capital are deliberate: "crest" and "CREST" must both find this record.
  TableImage(0, 7, " Crest ", 200, 100, kCrestColour);
  writing::WriterBox box = ReportBox();
  const LaidOut half = Measure(box, "[image,50%,crest]X");
  // The tag is 17 characters long, so position 17 is the X after it, and its left edge shows how
  // wide the picture was laid out.
  ASSERT_EQ(half.At(17).size(), 1u);
  // 50% is taken of the line, not of the picture: half of 1900 - 100 is 900. At 200 x 100 the
  // height follows as 450.
  EXPECT_EQ(half.At(17).at(0).x1, 100 + 900);
  EXPECT_EQ(half.At(17).at(0).y2, 450);  // the text sits on the picture's bottom line

  EXPECT_EQ(Measure(box, "[image,300,CREST]X").At(17).at(0).x1, 400);
  EXPECT_EQ(Measure(box, "[image,,crest]X").At(14).at(0).x1, 300);  // its own size

  // Placement values of the image edit window.
  core::ImageTable[0].resizex = 100;
  // The resize values are added to the picture's own size: 200 + 100 = 300 wide, so X starts at
  // 400, and 100 - 50 = 50 high.
  core::ImageTable[0].resizey = -50;
  EXPECT_EQ(Measure(box, "[image,,crest]X").At(14).at(0).x1, 400);
  EXPECT_EQ(Measure(box, "[image,,crest]X").At(14).at(0).y2, 50);

  // No such image: the brand's own picture; the school logo by its id.
  Picture(kMainBrandLogoImage, 32, 32, plat::RGB(1, 2, 3));
  Picture(kSecondBrandLogoImage, 48, 48, plat::RGB(4, 5, 6));
  EXPECT_EQ(Measure(box, "[logo,,missing]X").At(15).at(0).x1, 132);
  RichTextContext second;
  second.SecondBrandActive = 1;
  EXPECT_EQ(Measure(box, "[logo,,missing]X", {}, second).At(15).at(0).x1, 148);
  // Without a name, [logo] finds the record whose id is 7. Its resize values from above still
  // count, hence 300 wide again.
  core::SchoolDetails.image = 7;
  EXPECT_EQ(Measure(box, "[logo]X").At(6).at(0).x1, 400);
}

TEST_F(RichTextFields, ImagesAreDrawnWithTheirOffsetsAndABorderInTheEditor) {
  core::ImageRecord& crest = TableImage(0, 7, "crest", 200, 100, kCrestColour);
  // The offsets move the painted picture to columns 50 to 249 and rows 20 to 119; the points
  // checked lie inside it, left of it and above it.
  crest.offsetx = 50;
  crest.offsety = 20;
  writing::WriterBox box = ReportBox();
  {
    Surface surface(400, 300);
    LayOut(box, "[image,,crest]", {.draw = 1, .left = 0});
    // y after the picture = 100, so it is drawn from (0 + 50, 0 + 20).
    EXPECT_EQ(surface.At(60, 30), kCrestColour);
    EXPECT_EQ(surface.At(40, 30), plat::RGB(255, 255, 255));
    EXPECT_EQ(surface.At(60, 10), plat::RGB(255, 255, 255));
  }
  {
    Surface surface(400, 300);
    RichTextContext editor;
    editor.EditorDrawingMode = 1;
    editor.ShowImageBorder = 1;
    LayOut(box, "[image,,crest]", {.draw = 1, .left = 0}, editor);
    // Column 50 is the picture's left edge and row 70 is halfway down it; without the border this
    // point would have the crest's colour.
    EXPECT_EQ(surface.At(50, 70), plat::RGB(160, 0, 0));  // on the outline
  }
}

TEST_F(RichTextFields, PortraitAndSignatures) {
  // A portrait read from a file is not in the table: its own size.
  writing::StudentPortraitImage = Picture(plat::kNewImage, 120, 160, plat::RGB(0, 90, 0));
  writing::WriterBox box = ReportBox();
  EXPECT_EQ(Measure(box, "[portrait]X").At(10).at(0).x1, 220);
  core::ImageRecord& entry = core::ImageTable[0];
  entry.id = 3;
  // Once a table record holds the same picture, its resize applies to the portrait: 120 - 20 =
  // 100, so X moves from 220 to 200.
  entry.picture = writing::StudentPortraitImage;
  entry.resizex = -20;
  EXPECT_EQ(Measure(box, "[portrait]X").At(10).at(0).x1, 200);

  // A signature takes no room and sits over the line.
  writing::HeadSignatureImage = Picture(plat::kNewImage, 90, 90, kSignatureColour);
  EXPECT_EQ(Measure(box, "[signature,head]X").At(16).at(0).x1, 100);
  {
    Surface surface(400, 200);
    // With yIsTop at 0, y is the bottom of the line. The rows checked keep a few pixels away from
    // the picture's edges, and the underscores still start at the left edge, 10.
    const LaidOut drawn = LayOut(box, "[signature,head]_____", {.draw = 1, .y = 100, .left = 10, .yIsTop = 0});
    // Its top 5/9 of 90 above the line's bottom at 100: rows 50 to 139.
    EXPECT_EQ(surface.At(20, 52), kSignatureColour);
    EXPECT_EQ(surface.At(20, 137), kSignatureColour);
    EXPECT_EQ(surface.At(20, 45), plat::RGB(255, 255, 255));
    EXPECT_EQ(surface.At(20, 145), plat::RGB(255, 255, 255));
    EXPECT_EQ(drawn.At(16).at(0).x1, 10);
  }
  {
    Surface surface(400, 200);
    // A locked box paints no signature. The box is used again below, so the lock is taken off
    // afterwards.
    box.locked = 1;
    LayOut(box, "[signature,head]", {.draw = 1, .y = 100, .left = 10, .yIsTop = 0});
    EXPECT_EQ(surface.Count(kSignatureColour), 0);
    box.locked = 0;
  }
  {
    // The class teachers' signatures stand side by side.
    Surface surface(400, 200);
    const int first = Picture(plat::kNewImage, 60, 60, plat::RGB(0, 0, 1));
    const int second = Picture(plat::kNewImage, 60, 60, plat::RGB(0, 0, 2));
    // The list holds picture numbers, each followed by "|". At 60 wide they cover columns 10 to 69
    // and 70 to 129, and the checks look at the middle of each.
    writing::TeacherSignatureList = std::to_string(first) + "|" + std::to_string(second) + "|";
    LayOut(box, "[signature,teacher]", {.draw = 1, .y = 100, .left = 10, .yIsTop = 0});
    EXPECT_EQ(surface.At(40, 90), plat::RGB(0, 0, 1));
    EXPECT_EQ(surface.At(100, 90), plat::RGB(0, 0, 2));
    // The head's signature is still set here, so this shows that the teacher tag does not paint it
    // as well.
    EXPECT_EQ(surface.Count(kSignatureColour), 0);
  }
}

TEST_F(RichTextFields, GridsTakeTheRestOfTheLine) {
  writing::WriterBox box = ReportBox();
  Surface measure;
  // The grid text font's line is the row height.
  const double rowHeight = std::round([] {
    // The font must be chosen before its height is read, and both need the drawing that the
    // surface above holds open.
    plat::VectorFont(kGridTextFontSlot, ScaledFontSize(kGridTextFontSlot, 0));
    return plat::VectorTextHeight("|");
  }());
  const LaidOut grid = LayOut(box, "[grid,,,,3,2,a|b|c|d|e|f]", {});
  EXPECT_EQ(grid.result, std::lround(2 * rowHeight));  // from the top of the first line
  // Ends this drawing before the next surface opens its own, as laying out works on the thread's
  // open drawing.
  measure.Finish();

  Surface surface(2000, 200);
  // Three columns over 1800 units put the inner lines at 600 and 1200. Column 900 is in the middle
  // of a cell, so what is found there belongs to a horizontal line.
  LayOut(box, "[grid,,,,3,2,a|b|c|d|e|f]", {.draw = 1, .left = 0, .right = 1800});
  EXPECT_NE(surface.At(900, 0), plat::RGB(255, 255, 255));                                  // top line
  EXPECT_NE(surface.At(600, static_cast<int>(rowHeight / 2)), plat::RGB(255, 255, 255));    // a column line
  EXPECT_NE(surface.At(900, static_cast<int>(2 * rowHeight)), plat::RGB(255, 255, 255));    // bottom line

  // A count typed wrongly does not keep the drawing busy.
  EXPECT_GT(Measure(box, "[grid,,,,99999999,99999999,x]").result, 0);
}

TEST_F(RichTextFields, GradeTablesListTheShownScales) {
  // A scale with a leading 0 is not listed, a name starting with ";" is left out while its grade
  // still shows, and "$" stands for free text.
  core::GradeScaleTable[0] = {1, "Effort", "A,B,C"};
  core::GradeScaleTable[1] = {1, ";Hidden", "1,2,3"};
  core::GradeScaleTable[2] = {1, "Comment", "$"};
  core::GradeScaleTable[3] = {0, "Off", "x,y"};
  // The tag's fields match the scales by position, and "!" hides one. This box has no grade, so
  // Effort shows its first, A.
  EXPECT_EQ(Shown("[grades,0,!,!]"), "Effort:A");
  writing::WriterBox box = ReportBox();
  // Grades count from 0 and follow the table's order: 1 gives B from "A,B,C", 2 gives 3 from
  // "1,2,3", and the third is shown as written.
  box.grade = "1,2,Good work";
  EXPECT_EQ(Measure(box, "[grades,0,0,0,0]").Text(), "Effort:B   3   Comment:Good work");

  // Every field "!": nothing shown, but an empty piece is laid out.
  const LaidOut none = Measure(box, "[grades,!,!,!]");
  EXPECT_EQ(none.Text(), "");
  // The empty piece still takes one line, so the result is a full line height and not 0.
  EXPECT_EQ(none.result, std::lround(lh_));
}

}  // namespace
}  // namespace layouts::test
