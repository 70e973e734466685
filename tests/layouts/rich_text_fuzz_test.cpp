// Random tag soup through layout and drawing: every call must end, and a
// text must measure exactly as it is drawn, with any options.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/records.h"
#include "layouts/ids.h"
#include "render_support.h"

namespace layouts::test {
namespace {

// Fragments are joined with nothing between them, so the halves matter as much as the whole tags:
// an opening such as "[smile," may meet a number and then "]", or run on into other text. The set
// also holds bytes that are not valid UTF-8, such as a lone "\xc3".
const std::vector<std::string>& Fragments() {
  static const std::vector<std::string> fragments = {
      "word", "Tom", "she", "(she,", "amazing", " ", "  ", "\n", "\r", "\t", "\r\n", "[", "]", ",", "/", "!", "?",
      ".", ":", "،", "مرحبا", "שלום", "😀", "ß", "\x01", "\xff\xfe", "\xc3", "[b]", "[/b]", "[i]", "[/u]", "[s]",
      "[red]", "[/blue]", "[font,", "[font,header]", "[font,3]", "[font,fixed]", "[font,main]", "[/font]",
      "[raw]", "[raw,c]", "[/raw]", "[/RAW]", "[r]", "[c]", "[r,reverse]", "[/r]", "[/c]", "[grid,,,,", "[grades,",
      "[image,", "%,crest]", "[logo]", "[portrait]", "[signature,head]", "[signature,teacher]", "[pageno,Page ,roman",
      "[pageno+1]", "[he/she]", "[*his/her]", "[=his/hers]", "[him/her]", "[he/she/they]", "[/l]", "[smile,",
      "[bullet]", "[tick,9]", "[dob,dd]", "[date,xyz]", "[age,text]", "[$,Student]", "[forename]", "[name]",
      "[subject]", "[alias]", "[[", "]]", "[a[b]", "99999999", "-5", "0", "3", "12", "|", "a|b|c",
  };
  return fragments;
}

std::string RandomText(std::mt19937& random) {
  const std::vector<std::string>& fragments = Fragments();
  std::string text;
  // From 0 to 59 fragments, so the empty text occurs too.
  const int count = static_cast<int>(random() % 60);
  for (int i = 0; i < count; ++i) {
    text += fragments[random() % fragments.size()];
    // After about one fragment in four comes a number from -100 to 299, so "[image," can grow to
    // "[image,50" and then "[image,50%,crest]". The cast precedes the subtraction because an
    // unsigned value would wrap instead of going negative.
    if (random() % 4 == 0) text += std::to_string(static_cast<int>(random() % 400) - 100);
  }
  return text;
}

TEST(RichTextFuzz, RandomTagSoupEndsAndMeasuresAsItDraws) {
  LoadDefaultFonts();
  SetStudent("Sam", core::GenderNonBinary);
  for (core::ImageRecord& r : core::ImageTable) r = core::ImageRecord{};
  core::ImageTable[0].id = 1;
  core::ImageTable[0].name = "crest";
  core::ImageTable[0].picture = plat::CreateImage(plat::kNewImage, 64, 32, 24, plat::RGB(200, 0, 0));
  core::ImageTable[0].resizex = -70;  // adjusted away to nothing
  const int bullet = plat::CreateImage(kBulletImageFirst, 8, 8, 24, plat::kBlack);
  writing::StudentPortraitImage = core::ImageTable[0].picture;
  writing::HeadSignatureImage = core::ImageTable[0].picture;
  // The list holds the image number as text, so the picture must exist before this line.
  writing::TeacherSignatureList = "1|x|" + std::to_string(core::ImageTable[0].picture) + "|";
  core::GradeScaleTable[0] = {1, "Effort", "A,B,C"};
  core::GradeScaleTable[1] = {1, "Note", "$"};

  // The fixed seed gives the same cases on each run. Every draw comes from this one generator, so
  // adding, removing or moving a draw changes the cases after it.
  std::mt19937 random(20260714);
  constexpr int kIterations = 400;
  for (int i = 0; i < kIterations; ++i) {
    const std::string text = RandomText(random);
    writing::WriterBox box = ReportBox("", static_cast<std::int32_t>(random() % 14));
    // About a third of the boxes get a limit from 0 to 399, the others 0.
    box.height_limit = random() % 3 == 0 ? static_cast<std::int32_t>(random() % 400) : 0;
    // 0 to 15 covers each combination of the four style bits.
    box.initial_style = static_cast<std::int32_t>(random() % 16);
    box.initial_name_count = static_cast<std::int32_t>(random() % 3);
    box.locked = random() % 5 == 0;
    box.active = random() % 2;
    // From -5 to 74, so the caret can lie before the text or past its end; the selection ends are
    // drawn independently and may be reversed.
    box.caret = static_cast<std::int32_t>(random() % 80) - 5;
    box.selection_start = static_cast<std::int32_t>(random() % 80);
    box.selection_end = static_cast<std::int32_t>(random() % 80);
    box.scaler = static_cast<std::int32_t>(random() % 200) - 100;
    box.page = static_cast<std::int32_t>(random() % 5) - 1;
    box.grade = random() % 2 ? "1,Good" : "";
    const int bases[] = {kReportFontSlot, kHeaderFontSlot, kCommandFontSlot, kTitleFontSlot, kMainFontSlot,
                         kFixedFontSlot, 0, 250, -3};
    LayOutArgs args;
    args.fontBase = bases[random() % std::size(bases)];
    args.left = static_cast<std::int32_t>(random() % 300);
    // With left 50 and a draw of 30, right is 50 + 30 - 100 = -20.
    args.right = args.left + static_cast<std::int32_t>(random() % 2000) - 100;  // sometimes left of left
    args.yIsTop = random() % 2;
    args.y = random() % 50;
    args.singleLine = random() % 6 == 0;
    RichTextContext context;
    context.EditorDrawingMode = random() % 2;
    context.ShowCommands = random() % 6 == 0;
    context.ShowSpeed = random() % 4 == 0;
    context.ShowImageBorder = random() % 2;
    context.CurrentUserCensor = random() % 4 == 0;
    context.SecondBrandActive = random() % 2;
    context.scrollArea = EditorScrollArea{100, 400, 50};
    box.reveal_caret = 1;

    // Layout writes its results into the box, so each pass gets its own copy of the same input.
    writing::WriterBox measured = box;
    const LaidOut m = Measure(measured, text, args, context);
    writing::WriterBox drawn = box;
    Surface surface(400, 300, 0.2);
    // Set only after measuring, so the two passes differ in nothing else in args.
    args.draw = 1;
    const LaidOut d = LayOut(drawn, text, args, context);
    ASSERT_EQ(m.result, d.result) << "text #" << i << ": " << text;
    // Only the number of areas is compared, not their positions.
    ASSERT_EQ(m.areas.size(), d.areas.size()) << "text #" << i << ": " << text;
    ASSERT_EQ(measured.rest_text, drawn.rest_text) << "text #" << i << ": " << text;
    ASSERT_EQ(measured.final_style, drawn.final_style) << "text #" << i;
    ASSERT_EQ(measured.final_name_count, drawn.final_name_count) << "text #" << i;
  }
  // The record holds the picture's number, so it is freed before the table is reset; the
  // signatures and portrait share that picture, hence one call.
  plat::FreeImage(core::ImageTable[0].picture);
  plat::FreeImage(bullet);
  for (core::ImageRecord& r : core::ImageTable) r = core::ImageRecord{};
  for (core::GradeScaleRecord& g : core::GradeScaleTable) g = core::GradeScaleRecord{};
  writing::StudentPortraitImage = 0;
  writing::HeadSignatureImage = 0;
  writing::TeacherSignatureList.clear();
}

}  // namespace
}  // namespace layouts::test
