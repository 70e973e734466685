/*
 * Turns a normal layout's lettered section list into the numbered list of an advanced layout, and
 * loads the pictures that custom surfaces name. An Expansion gathers the output text and remembers
 * whether a subject block is open, so that the section loop can close it before a front page, a
 * page break or another main subject. The image functions read the stored list of either kind
 * directly, without expanding it, and hand each decoded art text to DownloadArtImages.
 */
#include "layouts/layout_sections.h"

#include <string>
#include <vector>

#include "core/records.h"
#include "core/section_list.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "layouts/custom_surface_art.h"
#include "layouts/image_store.h"

namespace layouts {

namespace {

// Section types of an advanced list.
constexpr int kTitle = 0, kHeader = 1, kFooter = 2, kSubjectStart = 3, kSubHeading = 5, kReportText = 6,
              kSubjectEnd = 7, kPageGap = 8, kPreText = 9, kPostText = 10, kCustomSurface = 11, kGrid = 12;

// Joins fields with "," and sections with ":". blockOpen_ is true between a Subject Start and its
// Subject End; with border 0 it stays false, so neither of the two is written.
class Expansion {
 public:
  explicit Expansion(std::int32_t border) : border_(border) {}

  // The comma is written only once the section has text, so the first field must not be empty;
  // callers pass the type number there. After "1", Add({"3", "2"}) gives "1:3,2".
  void Add(std::initializer_list<std::string> fields) {
    std::string section;
    for (const std::string& field : fields) {
      if (!section.empty()) section += ',';
      section += field;
    }
    if (!out_.empty()) out_ += ':';
    out_ += section;
  }
  void AddType(int type) { Add({std::to_string(type)}); }
  // Appends "2:8:1". It leaves an open block open, so the caller closes it first.
  void PageBreak() {
    AddType(kFooter);
    AddType(kPageGap);
    AddType(kHeader);
  }
  void CloseBlock() {
    if (!blockOpen_) return;
    Add({std::to_string(kSubjectEnd), B()});
    blockOpen_ = false;
  }
  void OpenBlock() {
    if (border_ == 0) return;
    Add({std::to_string(kSubjectStart), B()});
    blockOpen_ = true;
  }
  bool BlockOpen() const { return blockOpen_; }
  std::string B() const { return std::to_string(border_); }
  // Closes the last subject's block, which no later section would do.
  std::string Finish() {
    CloseBlock();
    while (!out_.empty() && out_.back() == ':') out_.pop_back();
    return out_;
  }

 private:
  std::int32_t border_;
  bool blockOpen_ = false;
  std::string out_;
};

std::string NumberField(std::string_view section, int n) { return std::to_string(core::SectionNumber(section, n)); }
std::string TextField(std::string_view section, int n) { return std::string(core::SectionField(section, n)); }

// A subject section (S, <, > or G) of a normal list.
void ExpandSubjectSection(Expansion& out, char letter, std::string_view section) {
  // Id 0 means no subject and is still expanded for "<", ">" and "g"; an id that is not found
  // drops the section.
  const std::int32_t id = core::SectionNumber(section, 2);
  const core::SubjectRecord* subject =
      id == 0 ? nullptr : core::SubjectList.FindKeep([id](const core::SubjectRecord& s) { return s.id == id; });
  if (id != 0 && subject == nullptr) return;  // the subject was deleted
  const bool strand = subject != nullptr && subject->name.find('>') != std::string::npos;
  // A sub-subject joins the block already open and opens one only when there is none. With border
  // 1, a subject 4 and its sub-subject 7 give "3,1:0,1,4:...:5,1,7:...:7,1".
  if (strand) {
    if (!out.BlockOpen()) out.OpenBlock();
  } else {
    out.CloseBlock();
    if (subject != nullptr) out.OpenBlock();
  }
  const std::string idText = std::to_string(id);
  if (subject != nullptr && !core::TrimBlanks(subject->name).starts_with(';')) {
    out.Add({std::to_string(strand ? kSubHeading : kTitle), out.B(), idText});
  }
  switch (letter) {
    case 's': {
      if (subject == nullptr) return;
      const std::string pre = TextField(section, 3);
      const std::string report = TextField(section, 4);
      const std::string post = TextField(section, 5);
      if (!pre.empty()) out.Add({std::to_string(kPreText), out.B(), pre, idText});
      // Decoded only to test for the ";"; the stored, still encoded text is what goes into the new
      // section, so its commas and colons cannot be taken for separators.
      if (!core::DecodeServerValue(report).starts_with(';')) {
        out.Add({std::to_string(kReportText), out.B(), idText, NumberField(section, 6), NumberField(section, 7), report,
                 NumberField(section, 8), NumberField(section, 9)});
      }
      if (!post.empty()) out.Add({std::to_string(kPostText), out.B(), post, idText});
      return;
    }
    case '<':
      out.Add({std::to_string(kPreText), out.B(), TextField(section, 3), idText});
      return;
    case '>':
      out.Add({std::to_string(kPostText), out.B(), TextField(section, 3), idText});
      return;
    default:  // 'g'
      // The grid's fields change places: height, specification and cell text are fields 4, 5 and 3
      // of the normal section.
      out.Add({std::to_string(kGrid), out.B(), idText, NumberField(section, 4), TextField(section, 5),
               TextField(section, 3)});
      return;
  }
}

}  // namespace

std::string ExpandLayoutSectionList(std::string_view normalList) {
  // The first character is the border digit and must come off before the sections are split, or it
  // would be read as part of the first section's letter.
  const std::int32_t border = normalList.empty() ? 0 : core::ReadWholeNumber(normalList.substr(0, 1));
  if (!normalList.empty()) normalList.remove_prefix(1);
  const auto keep = core::SubjectList.KeepPosition();
  Expansion out(border);
  out.AddType(kHeader);
  for (std::string_view section : core::ActiveSections(normalList)) {
    const std::string letter = core::ToLowerText(core::SectionField(section, 1));
    // Letters match in either case, and a section with an unknown letter adds nothing.
    if (letter == "f") {
      out.CloseBlock();
      // The front page gets border 0 whatever the layout's border is, and its height and art text
      // swap places.
      out.Add({std::to_string(kCustomSurface), "0", NumberField(section, 3), TextField(section, 2)});
      if (core::SectionNumber(section, 4) != 0) out.PageBreak();
    } else if (letter == "s" || letter == "<" || letter == ">" || letter == "g") {
      ExpandSubjectSection(out, letter[0], section);
    } else if (letter == "b") {
      out.CloseBlock();
      out.PageBreak();
    }
  }
  return out.Finish();
}

void FetchLayoutArtImages(const std::string& user, const std::string& password, std::int32_t layoutId,
                          int statusBar) {
  const core::LayoutRecord* layout =
      core::LayoutList.FindKeep([layoutId](const core::LayoutRecord& l) { return l.id == layoutId; });
  if (layout == nullptr) return;
  std::string_view sections = layout->sectionlist;
  if (layout->advanced == 0 && !sections.empty()) sections.remove_prefix(1);  // the border digit
  for (std::string_view section : core::ActiveSections(sections)) {
    // The art text is field 4 in an advanced Custom Surface and field 2 in a normal front page
    // section.
    if (layout->advanced != 0 && core::SectionNumber(section, 1) == kCustomSurface) {
      DownloadArtImages(user, password, core::DecodeServerValue(core::SectionField(section, 4)), statusBar);
    } else if (layout->advanced == 0 && core::ToLowerText(core::SectionField(section, 1)) == "f") {
      DownloadArtImages(user, password, core::DecodeServerValue(core::SectionField(section, 2)), statusBar);
    }
  }
}

void DownloadArtImages(const std::string& user, const std::string& password, std::string_view artText,
                       int statusBar) {
  for (const ArtLine& line : ReadArtText(artText)) {
    if (!IsPictureKind(line.kind) || !line.text) continue;
    // A picture whose name is not in the image table is passed over, and the other lines are still
    // fetched.
    const int index = FindImageIndexByName(*line.text);
    if (index < 0) continue;
    FetchImageById(user, password, core::ImageTable[static_cast<std::size_t>(index)].id, statusBar, 1);
  }
}

}  // namespace layouts
