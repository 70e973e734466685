// Outlines (bookmarks) and the other extensions registered as resources and
// catalog procedures: document-level JavaScript, viewer preferences and
// embedded files with their name tree.

#include <algorithm>
#include <string>

#include "pdf/writer_state.h"

namespace pdf {

namespace {

// A bookmark title as the bytes of a PDF string: the literal form while every
// character fits in one byte, else the Unicode form, so that no name loses a
// letter.
std::string OutlineTitle(std::string_view title) {
  for (char16_t c : Utf8ToUtf16(title)) {
    // One character above 0xFF decides for the whole title: "Café" keeps the literal form, while
    // "Łódź" starts with U+0141 and takes the Unicode form. If that conversion fails, the literal
    // form is the fallback.
    if (c > 0xFF) {
      PdfByteBuffer text;
      if (PdfEscapeText("(", ")", Utf8ToUtf16(title), text, true)) {
        return std::string(text.View());
      }
      break;
    }
  }
  return EncodeAnsi(PdfLiteralString(title));
}

}  // namespace

void PdfAddOutline(std::string_view title, int level, float y) {
  PdfDocumentState& doc = Doc();
  PdfOutlineRecord item;
  item.title = std::string(title);
  item.level = level;
  item.y = y == -1 ? doc.y : y;
  // Page and position are fixed when the bookmark is added, so the call belongs at the place it
  // should lead to.
  item.page = doc.page;
  doc.outlines.push_back(std::move(item));
}

std::int32_t PdfGetCurrentPageForOutline() { return Doc().PageCounter; }

void PdfPutOutlines() {
  PdfDocumentState& doc = Doc();
  std::vector<PdfOutlineRecord>& items = doc.outlines;
  const auto nb = static_cast<std::int32_t>(items.size());
  if (nb == 0) return;
  // The stack holds, for each level, the index of the latest item there. Levels 0, 1, 1, 0 make
  // items 1 and 2 children of item 0, link 1 with 2 and 0 with 3, and leave 3 on level 0 as the
  // last top item.
  std::vector<std::int32_t>& stack = doc.outlineStack;
  std::int32_t running = 0;
  for (std::int32_t i = 0; i < nb; ++i) {
    PdfOutlineRecord& item = items[i];
    const std::int32_t level = item.level < 0 ? 0 : item.level;
    if (level > 0) {
      // An item needs an entry one level above it, so an outline that begins at level 1 has no
      // parent to hang from. The error ends the linking, but the items are still written below.
      if (static_cast<std::int32_t>(stack.size()) < level) {
        PdfSetError(kPdfBookmark);
        break;
      }
      const std::int32_t parent = stack[level - 1];
      item.parent = parent;
      // Each child overwrites last, so the final one remains; first is set only when the level has
      // just gone deeper.
      items[parent].last = i;
      if (level > running) items[parent].first = i;
    } else {
      // Index nb stands for the root, whose object is written right after the nb items.
      item.parent = nb;
    }
    // Going deeper starts a new list of siblings, so an entry left on the stack from an earlier
    // branch must not be linked as the previous one.
    if (level <= running && i > 0 && level < static_cast<std::int32_t>(stack.size())) {
      const std::int32_t previous = stack[level];
      items[previous].next = i;
      item.prev = previous;
    }
    running = level;
    if (static_cast<std::int32_t>(stack.size()) <= level) stack.resize(level + 1);
    stack[level] = i;
  }

  // Numbers are worked out before the objects exist, since items point forward. This holds only
  // while the loop below creates exactly one object per item and nothing else: with n = 10, item 0
  // is object 11.
  const std::int32_t base = doc.n + 1;
  auto ref = [base](std::int32_t position) { return std::to_string(base + position) + " 0 R"; };
  for (const PdfOutlineRecord& item : items) {
    PdfNewObject();
    PdfOut("<</Title " + OutlineTitle(item.title));
    // An item the linking pass did not reach hangs from the root.
    PdfOutLine("/Parent " + ref(item.parent < 0 ? nb : item.parent));
    if (item.prev >= 0) PdfOutLine("/Prev " + ref(item.prev));
    if (item.next >= 0) PdfOutLine("/Next " + ref(item.next));
    if (item.first >= 0) PdfOutLine("/First " + ref(item.first));
    if (item.last >= 0) PdfOutLine("/Last " + ref(item.last));
    // The destination is the top of the item's own page, in that page's
    // height (a bookmark made before the first page points at that page).
    if (!doc.pages.empty()) {
      const std::int32_t pageNumber =
          std::clamp<std::int32_t>(item.page, 1, static_cast<std::int32_t>(doc.pages.size()));
      const PdfPageRecord& page = doc.pages[pageNumber - 1];
      PdfOutLine("/Dest [" + std::to_string(page.object) + " 0 R /XYZ 0 " +
                 FormatDecimalPoint(page.height - item.y * doc.k) + " null]");
    }
    PdfOutLine("/Count 0>>");
    PdfOutLine("endobj");
  }
  PdfNewObject();
  doc.OutlineRoot = doc.n;
  PdfOutLine("<</Type /Outlines /First " + ref(0));
  // The stack is empty here only when the very first item failed to link.
  if (stack.empty()) {
    PdfOutLine("/Last " + ref(0) + ">>");
    PdfSetError(kPdfBookmark);
  } else {
    PdfOutLine("/Last " + ref(stack[0]) + ">>");
  }
  PdfOutLine("endobj");
}

void PdfPutOutlinesCatalogEntry() {
  PdfDocumentState& doc = Doc();
  if (doc.outlines.empty()) return;
  // Needs the root number set by PdfPutOutlines, so it must be called after it.
  PdfOutLine("/Outlines " + std::to_string(doc.OutlineRoot) + " 0 R");
  PdfOutLine("/PageMode /UseOutlines");
}

void PdfResetOutlines() {
  Doc().outlines.clear();
  // The stack holds indices into the outlines and must be emptied together with them.
  Doc().outlineStack.clear();
}

void PdfPutJavaScript() {
  PdfDocumentState& doc = Doc();
  if (doc.javaScript.empty()) return;
  PdfNewObject();
  doc.javaScriptNamesObject = doc.n;
  PdfOutLine("<<");
  // The script object is referred to before it is written, so no other object may be created
  // between these two.
  PdfOutLine("/Names [(EmbeddedJS) " + std::to_string(doc.n + 1) + " 0 R ]");
  PdfOutLine(">>");
  PdfOutLine("endobj");
  PdfNewObject();
  PdfOutLine("<<");
  PdfOutLine("/S /JavaScript");
  PdfOutLine("/JS " + PdfLiteralString(doc.javaScript));
  PdfOutLine(">>");
  PdfOutLine("endobj");
}

void PdfPutJavaScriptCatalogEntry() {
  PdfDocumentState& doc = Doc();
  if (doc.javaScript.empty()) return;
  PdfOutLine("/Names <</JavaScript " + std::to_string(doc.javaScriptNamesObject) + " 0 R>>");
}

void PdfPutViewerPreferences() {
  const std::string& words = Doc().viewerPreferences;
  // Full screen is a page mode in PDF, not a viewer preference, so it is written outside the
  // dictionary below.
  if (words.find("FullScreen") != std::string::npos) PdfOutLine("/PageMode /FullScreen");
  if (words.empty()) return;
  PdfOutLine("/ViewerPreferences<<");
  for (const char* word : {"HideMenubar", "HideToolbar", "HideWindowUI", "DisplayDocTitle",
                           "CenterWindow", "FitWindow"}) {
    // The words are searched as case-sensitive substrings, so their order and separators in the
    // text do not matter.
    if (words.find(word) != std::string::npos) PdfOutLine("/" + std::string(word) + " true");
  }
  PdfOutLine(">>");
}

void PdfPutEmbeddedFiles() {
  PdfDocumentState& doc = Doc();
  if (doc.attachments.empty()) return;
  for (PdfAttachmentRecord& file : doc.attachments) {
    PdfNewObject();
    file.object = doc.n;
    // The file specification points to the stream object that follows it directly, so both must be
    // created in this order. Its own number is kept for the name list below.
    PdfOutLine("<</F(" + file.name + ")/EF<</F " + std::to_string(doc.n + 1) + " 0 R>>/Desc (" +
               file.description + ")/Type/Filespec>>");
    PdfOutLine("endobj");
    PdfNewObject();
    PdfOutLine("<</Type/EmbeddedFile/Params<<");
    // This is the size of the original data; the length written further down is that of the
    // encoded stream, so the encoding must come before it.
    PdfOutLine("/Size " + std::to_string(file.data.size()));
    PdfOutLine("/CreationDate (" + file.creationDate + ")");
    PdfOutLine("/ModDate (" + file.modificationDate + ")");
    PdfOutLine(">>");
    PdfByteBuffer bytes;
    PdfBufferAppend(bytes, file.data);
    PdfAscii85Stream(bytes, 73);
    PdfOutLine("/Length " + std::to_string(bytes.used));
    PdfOutLine("/Filter/ASCII85Decode");
    PdfOutLine(">>");
    PdfPutStream(bytes.Bytes());
    PdfOutLine("endobj");
    // Each file's data is released once written, which keeps memory low but means the content can
    // be written only once.
    file.data.clear();
    file.data.shrink_to_fit();
  }
  PdfNewObject();
  // The number is saved because doc.n moves on with each new object, and the last object here
  // refers back to this one.
  const std::int32_t kids = doc.n;
  PdfOutLine("<</Kids [" + std::to_string(doc.n + 1) + " 0 R]>>");
  PdfOutLine("endobj");
  PdfNewObject();
  PdfOutLine("<<");
  PdfOutLine("/Names [");
  for (const PdfAttachmentRecord& file : doc.attachments) {
    PdfOutLine("(" + file.name + ") " + std::to_string(file.object) + " 0 R");
  }
  PdfOutLine("]");
  PdfOutLine("/Limits [");
  PdfOutLine("(" + doc.attachments.front().name + ")");
  PdfOutLine("(" + doc.attachments.back().name + ")");
  PdfOutLine("]");
  PdfOutLine(">>");
  PdfOutLine("endobj");
  PdfNewObject();
  doc.attachmentNamesObject = doc.n;
  PdfOutLine("<</EmbeddedFiles " + std::to_string(kids) + " 0 R>>");
  PdfOutLine("endobj");
}

}  // namespace pdf
