// libFuzzer target for the texts a layout holds: any bytes as a normal or an
// advanced section list (expanded and built into a student's writer boxes),
// as a grid's specification and cell text (with a click on the cell the
// hit test found marking it), or as a custom surface's art
// text, measured, drawn and hit-tested on Qt's offscreen display. Every
// text must be read without a crash or a hang, a grid must measure as high
// as it draws, and a box list must open and close its pages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/records.h"
#include "core/selection_services.h"
#include "layouts/custom_surface_art.h"
#include "layouts/fonts.h"
#include "layouts/grid_cell_text.h"
#include "layouts/grid_drawing.h"
#include "layouts/layout_sections.h"
#include "platform/draw.h"
#include "platform/gui_application.h"
#include "platform/image.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace {

void Prepare() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::EnsureGuiApplication();
  core::SchoolDetails = core::SchoolDetailsRecord{};
  if (!layouts::LoadInterfaceFonts() || !layouts::LoadSchoolFonts()) std::abort();
  for (const auto& [id, name] : {std::pair{1, "English"}, {2, "English>Reading"}, {3, ";Tutor"}}) {
    core::SubjectRecord subject;
    subject.id = id;
    subject.name = name;
    core::SubjectList.Add(subject);
  }
  core::StudentRecord student;
  student.id = 7;
  student.forename = "Sam";
  student.form_id = 1;
  core::StudentList.Add(student);
  core::FormRecord form;
  form.id = 1;
  form.name = "7A";
  form.profile_id = 5;
  core::FormList.Add(form);
  core::LayoutRecord layout;
  layout.id = 5;
  core::LayoutList.Add(layout);
  core::CurrentReportId = core::SchoolDetails.report = 2;
  core::CurrentStudentId = 7;
  core::SelectionHooks.expandLayoutSectionList = layouts::ExpandLayoutSectionList;
  core::ImageTable[0].id = 1;
  core::ImageTable[0].name = "crest";
  core::ImageTable[0].picture = plat::CreateImage(plat::kNewImage, 32, 16, 24, plat::RGB(200, 0, 0));
  core::SchoolDetails.image = 1;
}

// Every page the builder opens is closed by a footer.
void CheckPages() {
  int open = 0;
  for (const writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type == writing::BoxHeader) ++open;
    if (box.type == writing::BoxFooter) --open;
    if (open < 0 || open > 1) std::abort();
  }
  if (open != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
    case 1: {
      core::LayoutRecord& layout = core::LayoutList[0];
      layout.sectionlist = text;
      layout.advanced = data[0] % 4;
      writing::BuildWriterBoxes();
      CheckPages();
      break;
    }
    case 2: {
      // The specification up to the first NUL, the cells after it.
      const std::size_t nul = text.find('\0');
      const std::string spec = text.substr(0, nul);
      const std::string cells = nul == std::string::npos ? std::string() : text.substr(nul + 1);
      const int image = plat::CreateImage(plat::kNewImage, 300, 200, 24, plat::kWhite);
      if (!plat::StartDrawing(plat::ImageOutput(image))) std::abort();
      plat::ScaleCoordinates(0.1, 0.1);
      const std::int32_t measured = layouts::DrawGridItem(100, 2000, 1500, spec, cells, 0, -1);
      const std::int32_t drawn = layouts::DrawGridItem(100, 2000, 1500, spec, cells, -1, -1);
      layouts::DrawGridItem(100, 2000, 1500, spec, cells, 700, 90);
      plat::StopDrawing();
      plat::FreeImage(image);
      if (measured != drawn) std::abort();
      // A click on the cell found marks it; "$" cells, which ask the user
      // for their text, read as single choices here. The rewrite keeps no
      // line feed and no trailing line break.
      std::string clickable = cells;
      for (char& c : clickable)
        if (c == '$') c = '~';
      const std::string marked = layouts::EditGridCellText(clickable, layouts::GridHitColumn, layouts::GridHitRow);
      if (marked.find('\n') != std::string::npos) std::abort();
      if (!marked.empty() && marked.back() == '\r') std::abort();
      layouts::EditGridCellText(marked, 1, 1);
      break;
    }
    default: {
      const int image = plat::CreateImage(plat::kNewImage, 210, 297, 24, plat::kWhite);
      if (!plat::StartDrawing(plat::ImageOutput(image))) std::abort();
      plat::ScaleCoordinates(0.1, 0.1);
      const layouts::ArtOptions options{1, 1, 1, 0};
      layouts::DrawCustomSurfaceArt(0, text, 0, 0, 0, 1, options);
      const std::int32_t hit = layouts::DrawCustomSurfaceArt(1, text, 1000, 1000, -1, 0, options);
      plat::StopDrawing();
      plat::FreeImage(image);
      if (hit < 0) std::abort();
      break;
    }
  }
  return 0;
}
