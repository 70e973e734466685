// Rendered report texts compared with golden pictures (tests/data/golden/;
// VELTRANO_UPDATE_GOLDEN=1 writes them again, and the report page also as
// docs/rendered-report.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/builtin_tables.h"
#include "core/records.h"
#include "golden.h"
#include "layouts/ids.h"
#include "render_support.h"
#include "writing/placeholders.h"

namespace layouts::test {
namespace {

// A picture drawn with a few vector shapes.
int DrawnPicture(int number, int width, int height, int depth, plat::Colour background,
                 const std::function<void()>& shapes) {
  // The shapes run only once drawing on the new picture has started. If it does not start, the
  // picture keeps its plain background, and its number is still returned so that the caller can
  // free it.
  const int picture = plat::CreateImage(number, width, height, depth, background);
  if (plat::StartDrawing(plat::ImageOutput(picture))) {
    shapes();
    plat::StopDrawing();
  }
  return picture;
}

// Works on the path added so far, so the shapes must be added before the call. The colour needs
// its alpha byte set.
void Fill(plat::Colour colour) {
  plat::VectorSourceColour(colour);
  plat::FillPath();
}

// Fixture that gives the placeholders of a report fixed values to draw from, and holds the numbers
// of the pictures its tests make. Tests set the student themselves, call RenderPage, and compare
// the returned picture; TearDown frees it.
class GoldenPictures : public ::testing::Test {
 public:
  // One box of a report page: its type, font base, colour and text.
  struct Section {
    // A writing::Box... value. RenderPage also looks at it to decide which section takes the
    // caller's edited box.
    std::int32_t type;
    std::int32_t fontBase;
    std::string text;
    std::int32_t colour = 0;
    // White means that RenderPage paints no band behind the text.
    std::int32_t background = 0xFFFFFF;
  };

 protected:
  void SetUp() override {
    LoadDefaultFonts();
    core::SchoolDetails.name = "Hill Primary School";
    core::SchoolDetails.start = 0;
    core::SchoolDetails.page0 = 0;
    core::SchoolDetails.image = 1;
    core::SchoolDetails.dumb = 0;
    core::CurrentReportName = "Summer Term 2026";
    core::CurrentStudentSurname = "Morgan";
    // A fixed date, because a text drawn from a changing one would not match its golden picture on
    // another day.
    writing::EditorBuildDate = core::MakeDate(2026, 7, 10);
    writing::ClassTeacherName = "Mrs Ann Reid";
    writing::ClassTeachersPlural.clear();
    // Empties the table first, so that the crest below is its only entry.
    for (core::ImageRecord& r : core::ImageTable) r = core::ImageRecord{};
    core::GradeScaleTable[0] = {1, "Attainment", "Working towards,Expected,Greater depth"};
    core::GradeScaleTable[1] = {1, "Effort", "1,2,3,4"};

    // The school's crest, in the image table.
    core::ImageTable[0].id = 1;
    // The name by which the header section's [image,160,crest] tag asks for it.
    core::ImageTable[0].name = "crest";
    core::ImageTable[0].picture = Keep(DrawnPicture(plat::kNewImage, 120, 140, 32, plat::kTransparent, [] {
      plat::AddPathSegments("M 10 10 L 110 10 L 110 80 C 110 115 60 135 60 135 C 60 135 10 115 10 80 Z");
      // RGB leaves the alpha byte at zero; the added 0xFF makes the shield opaque, as RGBA with
      // 255 does for the circle.
      Fill(plat::RGB(20, 50, 110) | 0xFF000000u);
      plat::AddPathCircle(60, 60, 28);
      Fill(plat::RGBA(240, 200, 40, 255));
    }));
    // Icons: smiles from green to red, ticks, bullets.
    const plat::Colour smiles[] = {plat::RGBA(40, 160, 60, 255), plat::RGBA(120, 190, 60, 255),
                                   plat::RGBA(230, 190, 40, 255), plat::RGBA(240, 130, 40, 255),
                                   plat::RGBA(200, 40, 40, 255)};
    for (int i = 0; i < 5; ++i) {
      Keep(DrawnPicture(kSmileImageFirst + i, 32, 32, 32, plat::kTransparent, [&] {
        plat::AddPathCircle(16, 16, 14);
        Fill(smiles[i]);
        // Both eyes go into one path and are filled together.
        plat::AddPathCircle(11, 12, 2.5);
        plat::AddPathCircle(21, 12, 2.5);
        Fill(plat::kBlack);
        plat::MovePathCursor(9, 19);
        // The mouth's ends stay at y 19 while its control points rise with i: 25 for the first
        // picture bends it down into a smile, 19 for the fourth makes it straight, and 17 for the
        // fifth turns it into a frown.
        plat::AddPathCurve(12, 25 - i * 2, 20, 25 - i * 2, 23, 19);
        plat::VectorSourceColour(plat::kBlack);
        plat::StrokePath(2);
      }));
    }
    for (int i = 0; i < 4; ++i) {
      const plat::Colour colours[] = {plat::kBlack, plat::RGBA(0, 140, 0, 255), plat::RGBA(0, 60, 200, 255),
                                      plat::RGBA(200, 0, 0, 255)};
      // Capturing the loop's locals by reference works because DrawnPicture runs the shapes before
      // it returns.
      Keep(DrawnPicture(kTickImageFirst + i, 32, 32, 32, plat::kTransparent, [&] {
        plat::MovePathCursor(5, 17);
        plat::AddPathLine(13, 26);
        plat::AddPathLine(28, 6);
        plat::VectorSourceColour(colours[i]);
        plat::StrokePath(4);
      }));
    }
    Keep(DrawnPicture(kBulletImageFirst + 14, 32, 32, 32, plat::kTransparent, [] {
      plat::AddPathCircle(16, 16, 7);
      Fill(plat::RGBA(20, 50, 110, 255));
    }));
    // The class teacher's signature.
    const int signature = Keep(DrawnPicture(plat::kNewImage, 220, 90, 32, plat::kTransparent, [] {
      plat::AddPathSegments("M 10 60 C 30 10 50 10 45 55 C 42 80 70 20 90 40 C 110 60 120 30 140 35 L 200 30");
      plat::VectorSourceColour(plat::RGBA(16, 16, 64, 255));
      plat::StrokePath(4, {plat::LineCap::kRound, plat::LineJoin::kRound, {}});
    }));
    // Written last, because the picture's number is chosen by the platform and known only once the
    // picture exists. The list ends each number with a bar.
    writing::TeacherSignatureList = std::to_string(signature) + "|";
  }
  // Clears the tables after freeing the pictures, so that no record is left holding the number of
  // a freed picture for a later test.
  void TearDown() override {
    for (int picture : pictures_) plat::FreeImage(picture);
    for (core::ImageRecord& r : core::ImageTable) r = core::ImageRecord{};
    for (core::GradeScaleRecord& g : core::GradeScaleTable) g = core::GradeScaleRecord{};
    writing::TeacherSignatureList.clear();
  }
  // Returns the number it stores, so a call can be wrapped around the making of a picture.
  int Keep(int picture) {
    pictures_.push_back(picture);
    return picture;
  }

  // Lays the sections out down a page-wide picture at half the layout size
  // (as the preview draws pages); each box measured first, then drawn.
  int RenderPage(const std::vector<Section>& sections, RichTextContext context = {},
                 writing::WriterBox* edited = nullptr) {
    constexpr double kScale = 0.5;
    std::vector<writing::WriterBox> boxes;
    std::vector<double> tops;
    // In layout units: 60 of them are 30 pixels at half size, the blank top margin that
    // AReportPage checks.
    double y = 60;
    for (const Section& s : sections) {
      // Works on a copy, so the caller's box keeps its own text and can be used for another page.
      writing::WriterBox box = edited != nullptr && s.type == writing::BoxReportText ? *edited : ReportBox(s.text, s.type);
      box.text = s.text;
      box.subject_name = "English";
      box.page = 2;
      Surface measure;
      tops.push_back(y);
      // The 0 after the box asks for measuring only. The result is the y where the text ends, and
      // 40 units of gap follow it: a text ending at 300 puts the next box at 340.
      y = DrawRichText(box, 0, box.text, y, 100, 2000, s.fontBase, s.colour, s.background, 1, 0, 0, context) + 40;
      boxes.push_back(box);
    }
    // The height is known only after every box is measured. With y at 2000 the picture is 1030
    // pixels high; its 1050 pixels of width stand for 2100 layout units.
    const int image = plat::CreateImage(plat::kNewImage, 1050, static_cast<int>(y * kScale) + 30, 24, plat::kWhite);
    EXPECT_TRUE(plat::StartDrawing(plat::ImageOutput(image)));
    plat::ScaleCoordinates(kScale, kScale);
    for (std::size_t i = 0; i < sections.size(); ++i) {
      const Section& s = sections[i];
      // The band is painted before the text, which would otherwise be covered.
      if ((s.background & 0xFFFFFF) != 0xFFFFFF) {
        plat::VectorSourceColour(static_cast<plat::Colour>(s.background) | 0xFF000000u);
        // The band starts 10 above the text and ends 30 above the next top. As that top lies 40
        // below the end of this text, 10 units of band remain under it. The last box has no next
        // top and uses y, which was moved on in the same way.
        plat::AddPathBox(80, tops[i] - 10, 1940, (i + 1 < tops.size() ? tops[i + 1] : y) - tops[i] - 20);
        plat::FillPath();
      }
      // The same arguments as in the measuring pass except for the 1, which draws; a difference in
      // font or width would make the text miss the place measured for it.
      DrawRichText(boxes[i], 1, boxes[i].text, tops[i], 100, 2000, s.fontBase, s.colour, s.background, 1, 0, 0,
                   context);
    }
    plat::StopDrawing();
    return Keep(image);
  }

  // Numbers handed to Keep, freed in TearDown; tests must not free them as well.
  std::vector<int> pictures_;
};

// Sections in page order, from header to footer. TheSameReportForANonBinaryStudent takes the
// report text by its index 2, so a section inserted before it would change what that test draws.
// Between them the texts use pronouns, styles, colours, tabs, icons, a grid, a signature, dates
// and a right-to-left line.
std::vector<GoldenPictures::Section> ReportSections() {
  return {
      {writing::BoxHeader, kHeaderFontSlot,
       "[image,160,crest] [font,title][school][/font][r][report]\n"
       "[r][font,6]Pupil report for [forename] [surname], [form][/font]"},
      {writing::BoxTitle, kTitleFontSlot, "[subject]", 0, 0xF0E6D2},
      {writing::BoxReportText, kReportFontSlot,
       "[He/She] has made [b]excellent progress[/b] in reading this term. [His/Her] comprehension is "
       "[i]secure[/i], and [he/she] now reads [u]longer novels[/u] with real confidence, talking about "
       "characters and themes with insight.\n"
       "[red]Next step:[/red] to use a wider range of [blue]connectives[/blue] in [his/her] writing and "
       "to check spelling of [s]tricky[/s] words.\n"
       "\tEffort [smile,1]\tBehaviour [smile,2]\tHomework [tick,2]\n"
       "[c][font,4]Well done, [forename]![/font]"},
      {writing::BoxGrid, kReportFontSlot,
       "[grid,,,,3,2,Reading|Writing|Speaking|Greater depth|Expected|Expected]\n[bullet] [grades,1,2]"},
      {writing::BoxPostText, kPostTextFontSlot,
       "Teacher: [signature,teacher]________________________ [teacher][r]Date: [date,dd]/[date,mm]/[date,yyyy]\n"
       "[r,reverse]مرحبا بالعالم، شكرا![/r]"},
      {writing::BoxFooter, kFooterFontSlot, "[forename] [surname][r][pageno,Page ,roman,lower]"},
  };
}

// The student and the form are set before rendering, since the placeholders are filled in while
// the page is drawn.
TEST_F(GoldenPictures, AReportPage) {
  SetStudent("Maya", core::GenderGirl, "Mayanka");
  core::CurrentStudentFormName = "Year 4 Oak";
  const int page = RenderPage(ReportSections());
  ExpectMatchesGolden(page, "report-page");
  // The top margin stays blank: an underline or strike-through drawn away
  // from its words lands there, too few pixels for the comparison above.
  int inked = 0;
  // 30 pixel rows are the 60 layout units above the first box.
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < plat::ImageWidth(page); ++x) inked += plat::ImagePixel(page, x, y) != plat::kWhite ? 1 : 0;
  }
  EXPECT_EQ(inked, 0);
  // An ordinary run leaves the docs folder untouched.
  if (UpdatingGoldenPictures()) {
    const std::filesystem::path docs = std::filesystem::path(VELTRANO_SOURCE_DIR) / "docs";
    std::filesystem::create_directories(docs);
    EXPECT_TRUE(plat::SaveImage(page, (docs / "rendered-report.png").string(), plat::ImageFormat::kPng, {.depth = 24}));
  }
}

// Draws only the report text, where the pronoun placeholders are.
TEST_F(GoldenPictures, TheSameReportForANonBinaryStudent) {
  SetStudent("Alex", core::GenderNonBinary);
  core::CurrentStudentFormName = "Year 4 Ash";
  ExpectMatchesGolden(RenderPage({ReportSections()[2]}), "report-text-non-binary");
}

TEST_F(GoldenPictures, TheEditorView) {
  SetStudent("Tom", core::GenderBoy);
  RichTextContext editor;
  editor.EditorDrawingMode = 1;
  editor.ShowImageBorder = 1;
  editor.ShowQuickReplace = 1;
  // Its text is not set here, because RenderPage puts the section's text into its copy of the box.
  writing::WriterBox box = ReportBox();
  box.active = 1;
  box.caret = 88;
  box.selection_start = 30;
  box.selection_end = 150;
  const std::string text =
      "[He/She] is an amazing reader. Typed words such as he, Tom and her are marked, and so is [forename] "
      "when it is a placeholder. The selection runs over several lines of this paragraph and ends here; "
      "the caret stands in the first line.";
  ExpectMatchesGolden(RenderPage({{writing::BoxReportText, kReportFontSlot, text}}, editor, &box), "editor-view");

  // The second picture keeps the editor settings and adds the display of tags. The box is made
  // inactive but keeps its caret and selection numbers from the first picture.
  RichTextContext commands = editor;
  commands.ShowCommands = 1;
  box.active = 0;
  ExpectMatchesGolden(RenderPage({{writing::BoxReportText, kReportFontSlot,
                                   "[b]Tags[/b] are shown as written: [font,header][he/she][/font] [smile,1]"}},
                                 commands, &box),
                      "editor-commands");
}

}  // namespace
}  // namespace layouts::test
