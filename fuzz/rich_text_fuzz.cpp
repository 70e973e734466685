// libFuzzer target for the rich text renderer: any bytes as a report text
// (tags, placeholders, pronoun groups, pictures, raw text, right-to-left
// runs, broken UTF-8), laid out with options taken from the first bytes.
// Every text must be measured and drawn without a crash or a hang, and must
// measure exactly as it is drawn: the same result, rest text, final style
// and name count, and the same word areas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/records.h"
#include "layouts/fonts.h"
#include "layouts/ids.h"
#include "layouts/rich_text.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gui_application.h"
#include "platform/image.h"
#include "writing/placeholders.h"
#include "writing/writer_box.h"

namespace {

constexpr std::size_t kOptionBytes = 8;

void Prepare() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::EnsureGuiApplication();
  core::SchoolDetails = core::SchoolDetailsRecord{};
  if (!layouts::LoadInterfaceFonts() || !layouts::LoadSchoolFonts()) std::abort();
  core::CurrentStudentKnownAs = "Sam";
  core::CurrentStudentForename = "Samuel";
  core::CurrentStudentSurname = "Jones";
  // A crest in the image table, icons for the small pictures, a portrait and
  // signatures, and two grade scales.
  core::ImageTable[0].id = 1;
  core::ImageTable[0].name = "crest";
  core::ImageTable[0].picture = plat::CreateImage(plat::kNewImage, 64, 32, 24, plat::RGB(200, 0, 0));
  core::ImageTable[0].offsetx = 5;
  core::ImageTable[0].resizey = -8;
  core::SchoolDetails.image = 1;
  plat::CreateImage(layouts::kSmileImageFirst, 16, 16, 32, plat::kTransparent);
  plat::CreateImage(layouts::kBulletImageFirst, 8, 8, 24, plat::kBlack);
  writing::StudentPortraitImage = plat::CreateImage(plat::kNewImage, 30, 40, 24, plat::kWhite);
  writing::HeadSignatureImage = core::ImageTable[0].picture;
  writing::TeacherSignatureList = "7|" + std::to_string(writing::StudentPortraitImage) + "|";
  core::GradeScaleTable[0] = {1, "Effort", "A,B,C"};
  core::GradeScaleTable[1] = {1, "Note", "$"};
}

[[noreturn]] void Disagree() {
  // Measuring and drawing must lay a text out the same way: pagination
  // depends on the height a text measures.
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t o[kOptionBytes] = {};
  for (std::size_t i = 0; i < kOptionBytes && i < size; ++i) o[i] = data[i];
  const std::size_t skip = size < kOptionBytes ? size : kOptionBytes;
  const std::string text(reinterpret_cast<const char*>(data) + skip, size - skip);

  core::CurrentStudentGender = o[0] % 3;
  writing::WriterBox box;
  box.type = o[0] / 3 % 14;
  box.locked = (o[1] & 1) != 0;
  box.active = (o[1] & 2) != 0;
  box.reveal_caret = 1;
  box.height_limit = (o[1] & 4) != 0 ? o[2] * 4 : 0;
  box.initial_style = o[3] & 15;
  box.initial_name_count = o[3] >> 4 & 3;
  box.caret = o[4];
  box.selection_start = o[5];
  box.selection_end = o[4] ^ o[5];
  box.scaler = static_cast<std::int8_t>(o[6]);
  box.page = (o[6] & 7) - 1;
  static constexpr std::int32_t kBases[] = {layouts::kReportFontSlot, layouts::kHeaderFontSlot,
                                            layouts::kCommandFontSlot, layouts::kTitleFontSlot, 99, 108, 0, 250};
  const std::int32_t fontBase = kBases[o[7] & 7];
  const std::int32_t left = (o[7] >> 3 & 3) * 50;
  const std::int32_t right = left + ((o[2] & 1) != 0 ? 1800 : o[2] * 3);
  const std::int32_t singleLine = (o[1] & 8) != 0;
  const std::int32_t yIsTop = (o[1] & 16) == 0;
  layouts::RichTextContext context;
  context.EditorDrawingMode = (o[1] & 32) != 0;
  context.ShowCommands = (o[1] & 64) != 0;
  context.ShowImageBorder = 1;
  context.CurrentUserCensor = (o[1] & 128) != 0;
  context.SecondBrandActive = o[7] >> 5 & 1;
  context.scrollArea = layouts::EditorScrollArea{100, 400, 50};

  const int measuring = plat::CreateImage(plat::kNewImage, 1, 1, 24, plat::kWhite);
  const int picture = plat::CreateImage(plat::kNewImage, 200, 150, 24, plat::kWhite);

  std::vector<layouts::DrawnWordArea> measuredAreas;
  context.areas = &measuredAreas;
  writing::WriterBox measured = box;
  plat::StartDrawing(plat::ImageOutput(measuring));
  const std::int32_t m = layouts::DrawRichText(measured, 0, text, 20, left, right, fontBase, 0, 0xFFFFFF, yIsTop,
                                               singleLine, 1, context);
  plat::StopDrawing();

  std::vector<layouts::DrawnWordArea> drawnAreas;
  context.areas = &drawnAreas;
  writing::WriterBox drawn = box;
  plat::StartDrawing(plat::ImageOutput(picture));
  plat::ScaleCoordinates(0.1, 0.1);
  const std::int32_t d = layouts::DrawRichText(drawn, 1, text, 20, left, right, fontBase, 0, 0xFFFFFF, yIsTop,
                                               singleLine, 1, context);
  plat::StopDrawing();

  plat::FreeImage(picture);
  plat::FreeImage(measuring);

  if (m != d || measured.rest_text != drawn.rest_text || measured.final_style != drawn.final_style ||
      measured.final_name_count != drawn.final_name_count || measuredAreas.size() != drawnAreas.size()) {
    Disagree();
  }
  for (std::size_t i = 0; i < measuredAreas.size(); ++i) {
    const layouts::DrawnWordArea& a = measuredAreas[i];
    const layouts::DrawnWordArea& b = drawnAreas[i];
    if (a.character_position != b.character_position || a.x1 != b.x1 || a.y1 != b.y1 || a.x2 != b.x2 ||
        a.y2 != b.y2) {
      Disagree();
    }
  }
  return 0;
}
