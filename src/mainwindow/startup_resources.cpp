/*
 * Loads the start-up resources: version, translations, dictionary, forenames and pictures from a
 * packed store, and the interface fonts through the platform. The three Load functions return
 * nothing on success, or a ResourceFailure with a message at the first missing thing the program
 * can't do without; what was loaded up to then stays loaded. Small helpers turn raw bytes into
 * values: a time stamp into a version text, a block of names into a lookup table, a picture name
 * into its path in the store. A name's position in IconNameTable is also its image number, so the
 * order of that table must be kept.
 */
#include "mainwindow/startup_resources.h"

#include <cstdio>
#include <cstdlib>

#include "core/date_text.h"
#include "core/icon_images.h"
#include "core/program_values.h"
#include "core/subject_list.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "mainwindow/ids.h"
#include "platform/font.h"
#include "platform/image.h"
#include "writing/spelling.h"

namespace mainwindow {

// Maps a forename in lower case to its gender digit. LoadTextResources replaces the whole table,
// and a lookup has to use lower case as well.
ForenameGenderTable ForenameGenderMap;
// Holds no image until LoadIconImages has run; a later run frees the old image before it makes the
// new one.
std::int32_t UpdateBlinkImage = plat::kNoImage;
std::array<std::int32_t, 5> StudentStateIcons{plat::kNoImage, plat::kNoImage, plat::kNoImage, plat::kNoImage,
                                              plat::kNoImage};

// The three places the icon list keeps for pictures no window shows hold
// "reserved63.ico", "reserved65.ico" and the logo placeholder "demo.ico".
const std::array<std::string_view, kIconNameCount> IconNameTable{
    "shaded.ico", "m_browse.ico", "o_browse.ico", "m_add.ico", "o_add.ico", "m_ok.ico",  // 0
    "o_ok.ico", "m_edit.ico", "o_edit.ico", "m_delete.ico", "o_delete.ico", "m_error.ico",  // 6
    "o_error.ico", "m_warning.ico", "o_warning.ico", "m_information.ico", "o_information.ico", "m_question.ico",  // 12
    "o_question.ico", "m_alert.ico", "o_alert.ico", "m_in.ico", "o_in.ico", "m_out.ico",  // 18
    "o_out.ico", "m_like.ico", "o_like.ico", "m_star.ico", "o_star.ico", "m_arrowup.ico",  // 24
    "o_arrowup.ico", "m_arrowdown.ico", "o_arrowdown.ico", "m_arrowleft.ico", "o_arrowleft.ico", "m_arrowright.ico",  // 30
    "o_arrowright.ico", "m_codes.ico", "o_codes.ico", "t_created.ico", "t_empty.ico", "t_started.ico",  // 36
    "t_started25.ico", "t_started50.ico", "t_started75.ico", "t_finished.ico", "login.ico", "download.ico",  // 42
    "copy.ico", "art_up.ico", "art_down.ico", "round.ico", "refresh.ico", "ok.ico",  // 48
    "cancel.ico", "autopick.ico", "curl.ico", "direct.ico", "windows.ico", "http.ico",  // 54
    "socks4.ico", "socks5.ico", "logo.ico", "reserved63.ico", "help.ico", "reserved65.ico",  // 60
    "search.ico", "proxy.ico", "ssl.ico", "ssloff.ico", "tunnel.ico", "options.ico",  // 66
    "paused.ico", "gdprbackup.ico", "password.ico", "warning.ico", "comment.ico", "messenger.ico",  // 72
    "whatsapp.ico", "internet.ico", "messages.ico", "slate.ico", "smile1.ico", "smile2.ico",  // 78
    "smile3.ico", "smile4.ico", "smile5.ico", "tick1.ico", "tick2.ico", "tick3.ico",  // 84
    "tick4.ico", "cross1.ico", "cross2.ico", "cross3.ico", "cross4.ico", "save.ico",  // 90
    "save2.ico", "searchfiles.ico", "browse.ico", "admin.ico", "desktop.ico", "network.ico",  // 96
    "downloads.ico", "usb.ico", "applications.ico", "quickstart.ico", "sample.png", "portrait.png",  // 102
    "classlogo.jpg", "separator.ico", "b_header.ico", "b_footer.ico", "b_pagegap.ico", "b_subjecttop.ico",  // 108
    "b_subjectbottom.ico", "b_heading.ico", "b_subheading.ico", "b_reporttext.ico", "b_blankline.ico", "b_posttext.ico",  // 114
    "b_pretext.ico", "b_custom.ico", "b_grid.ico", "demo.ico", "veltrano.ico", "corvinel.ico",  // 120
    "group.ico", "spellcheck.ico", "clock.ico", "censor.ico", "autoscale.ico", "notepad.ico",  // 126
    "pdf.ico", "text.ico", "wexport.ico", "rexport.ico", "favourite1.ico", "favourite2.ico",  // 132
    "sort.ico", "print.ico", "backup.ico", "attendance.ico", "assessment.ico", "subscribe.ico",  // 138
    "importvt.ico", "importhd.ico", "importcv.ico", "import.ico", "export.ico", "editmenu.ico",  // 144
    "cut.ico", "pasteai.ico", "paste.ico", "undo.ico", "redo.ico", "bold.ico",  // 150
    "italic.ico", "underline.ico", "strike.ico", "left.ico", "right.ico", "view.ico",  // 156
    "tools.ico", "manual.ico", "debug.ico", "stack.ico", "portrait.ico", "landscape.ico",  // 162
    "facebook.ico", "facebooklike.ico", "twitter.ico", "twitterlike.ico", "feedback.ico", "image.ico",  // 168
    "bullet0.ico", "bullet1.ico", "bullet2.ico", "bullet3.ico", "bullet4.ico", "bullet5.ico",  // 174
    "bullet6.ico", "bullet7.ico", "bullet8.ico", "bullet9.ico", "bullet10.ico", "bullet11.ico",  // 180
    "bullet12.ico", "bullet13.ico", "bullet14.ico", "bullet15.ico", "trash.ico", "setup.ico",  // 186
    "ctf.ico", "excel.ico", "tidy.ico", "grades.ico", "encrypt.ico", "girl.ico",  // 192
    "boy.ico", "nonbinary.ico", "plus.ico", "edit.ico", "clone.ico", "remove.ico",  // 198
    "up.ico", "down.ico", "wizard.ico", "empty.ico", "square.ico", "male.ico",  // 204
    "female.ico", "malefemale.ico", "gender.ico", "photoid.ico", "gdprwelcome.ico", "gdprwarning.ico",  // 210
    "gdpr.ico", "smtp.ico", "ai.ico", "header.ico", "footer.ico", "pagegap.ico",  // 216
    "subjecttop.ico", "subjectbottom.ico", "heading.ico", "subheading.ico", "reporttext.ico", "space.ico",  // 222
    "custom.ico", "grid.ico", "signature.ico", "tutorial.ico", "play.ico", "pause.ico",  // 228
    "previous.ico", "next.ico", "quit.ico", "hruler.ico", "vruler.ico", "document.ico",  // 234
    "details.ico", "font.ico", "colour.ico", "fontscolours.ico", "margins.ico", "advanced.ico",  // 240
    "past.ico", "art_image.ico", "art_logo.ico", "art_portrait.ico", "art_text.ico", "art_frame.ico",  // 246
    "art_circle.ico", "art_box.ico", "teachers.ico", "students.ico", "support.ico", "forms.ico",  // 252
    "banks.ico", "subjects.ico", "profiles.ico", "reports.ico", "documents.ico", "management.ico",  // 258
    "referral.ico", "fullpage.ico", "smaller.ico", "larger.ico",  // 264
};

// Each specification gives face, size in points and optional style letters, parted by commas:
// "Arial,11,b" is bold at 11 points and "Arial,10" is plain. LoadInterfaceFonts takes the rows in
// this order and stops at the first font it can't get.
const std::array<InterfaceFont, 12> InterfaceFontTable{{
    {core::ids::kFontButtonSubline, "Arial,9,b"},
    {ids::kFontSmallLabel, "Arial,7,b"},
    {core::ids::kFontButtonCaption, "Arial,11,b"},
    {core::ids::kFontButtonLarge, "Arial,13,b"},
    {ids::kFontVeryLarge, "Arial,70,b"},
    {ids::kFontHeading, "Arial,20,b"},
    {ids::kFontPlain, "Arial,10"},
    {ids::kFontToolbarCaption, "Arial,10"},
    {core::ids::kFontMessageText, "Arial,12,b"},
    {core::ids::kFontMessageSmall, "Arial,10,b"},
    {core::ids::kFontBannerCaption, "Arial,16,b"},
    {ids::kFontFixed, "Lucida Sans Typewriter,10"},
}};

namespace {

// A view of the bytes, not a copy: it holds only as long as the vector lives unchanged.
std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A copy of image `source` under `target` at a new size; the target number
// when it worked.
int ResizedCopy(int source, int target, int width, int height) {
  if (plat::CopyImage(source, target) == plat::kNoImage) return plat::kNoImage;
  if (!plat::ResizeImage(target, width, height)) {
    plat::FreeImage(target);
    return plat::kNoImage;
  }
  return target;
}

}  // namespace

// Turns a four-byte little-endian time stamp into a version text. The day of the year, counted
// from 1, and the hour are scaled to ten-thousandths of 8784, the hours in a leap year. For 1 July
// 2023 at 12:00 the day is 182, so 182 * 24 + 12 = 4380 and 4380 * 10000 / 8784 = 4986, which
// gives "2023r4.9.86". An entry of another length gives an empty text.
std::string ProgramVersionFromStamp(std::span<const std::uint8_t> entry) {
  if (entry.size() != 4) return {};
  const std::uint32_t v = static_cast<std::uint32_t>(entry[0]) | static_cast<std::uint32_t>(entry[1]) << 8 |
                          static_cast<std::uint32_t>(entry[2]) << 16 | static_cast<std::uint32_t>(entry[3]) << 24;
  const core::DateFields when = core::SplitDate(static_cast<core::DateValue>(v));
  // Dates count seconds, so the distance between the two midnights is divided by 86400; the 1
  // added makes 1 January day 1.
  const int dayOfYear =
      static_cast<int>((core::MakeDate(when.year, when.month, when.day) - core::MakeDate(when.year, 1, 1)) / 86400) + 1;
  const long long h = (static_cast<long long>(dayOfYear) * 24 + when.hour) * 10000 / 8784;
  char digits[16];
  // The padding to four digits keeps the version parts filled early in the year: 1 January at 0:00
  // gives 27, printed as 0027, and the version ends in "r0.0.27".
  std::snprintf(digits, sizeof digits, "%04lld", h);
  return std::to_string(when.year) + "r" + digits[0] + "." + digits[1] + "." + digits[2] + digits[3];
}

// The block holds a little-endian count in four bytes, then texts that each end with a zero byte:
// one gender digit followed by the name. "1Anna" becomes table["anna"] = 1. A name that comes
// twice keeps the digit of its last entry, and a block of fewer than four bytes gives an empty
// table.
ForenameGenderTable ReadNamesFile(std::span<const std::uint8_t> block) {
  ForenameGenderTable table;
  if (block.size() < 4) return table;
  const std::uint32_t count = static_cast<std::uint32_t>(block[0]) | static_cast<std::uint32_t>(block[1]) << 8 |
                              static_cast<std::uint32_t>(block[2]) << 16 | static_cast<std::uint32_t>(block[3]) << 24;
  std::size_t at = 4;
  // The count alone doesn't end the loop: when it is larger than the data, reading stops at the
  // end of the block. A last text without its zero byte is still taken.
  for (std::uint32_t i = 0; i < count && at < block.size(); ++i) {
    std::size_t end = at;
    while (end < block.size() && block[end] != 0) ++end;
    // An empty text adds nothing to the table, yet it uses up one of the count.
    if (end > at) {
      const auto* text = reinterpret_cast<const char*>(block.data() + at);
      const std::uint8_t gender = static_cast<std::uint8_t>(static_cast<unsigned char>(text[0]) - '0');
      table[core::ToLowerText(std::string_view(text + 1, end - at - 1))] = gender;
    }
    at = end + 1;
  }
  return table;
}

// Names ending in "ico" are kept in the store as PNG files in a folder of their own: "ok.ico"
// gives "icons\ok.png", while "sample.png" gives "images\sample.png". The variant puts cv_ before
// the file name, as in "icons\cv_ok.png". Lower case serves the test of the ending only; the path
// keeps the letters of the name as given.
std::string IconEntryName(std::string_view name, bool secondBrandVariant) {
  const std::string_view prefix = secondBrandVariant ? "cv_" : "";
  const std::string lower = core::ToLowerText(name);
  if (lower.size() >= 3 && lower.compare(lower.size() - 3, 3, "ico") == 0)
    return "icons\\" + std::string(prefix) + std::string(name.substr(0, name.size() - 3)) + "png";
  return "images\\" + std::string(prefix) + std::string(name);
}

// A missing version or translation is no failure: the version text is then empty and the language
// table is loaded from an empty text. A missing dictionary or names file ends the loading at that
// point, so the template subjects are appended only after both were found.
std::optional<ResourceFailure> LoadTextResources(core::PackedResourceStore store) {
  const auto version = core::LoadPackEntry(store, "Version");
  core::ProgramVersion = version ? ProgramVersionFromStamp(*version) : std::string();

  const auto translation = core::LoadPackEntry(store, "translate.txt");
  core::LoadLanguageTable(translation ? AsText(*translation) : std::string_view());

  auto dictionary = core::LoadPackEntry(store, "dictionary.dat");
  if (!dictionary) return ResourceFailure{{}, std::string(kCannotLoadDictionary)};
  // The dictionary's bytes are moved into the call, so they must not be read here afterwards.
  writing::StartDictionaryThread(std::move(*dictionary));
  writing::WaitForDictionary(writing::kDictionaryStartupWait);

  const auto names = core::LoadPackEntry(store, "names.dat");
  if (!names) return ResourceFailure{{}, std::string(kCannotLoadNames)};
  ForenameGenderMap = ReadNamesFile(*names);

  core::AppendTemplateSubjects();
  return std::nullopt;
}

std::optional<ResourceFailure> LoadIconImages(core::PackedResourceStore store, bool secondBrand) {
  // The loop number n is also the image number the picture is decoded into. An empty name would
  // end the list early.
  for (std::size_t n = 0; n < IconNameTable.size() && !IconNameTable[n].empty(); ++n) {
    std::optional<std::vector<std::uint8_t>> bytes;
    // The second brand's own picture is tried first, and the common one is used when the store has
    // none. The failure message therefore names the common entry, which is the last one tried.
    if (secondBrand) bytes = core::LoadPackEntry(store, IconEntryName(IconNameTable[n], true));
    const std::string entry = IconEntryName(IconNameTable[n]);
    if (!bytes) bytes = core::LoadPackEntry(store, entry);
    if (!bytes) return ResourceFailure{std::string(kErrorLoadingTitle), "Unable to decompress '" + entry + "'."};
    // A damaged picture leaves its number without a picture.
    plat::DecodeImage(static_cast<int>(n), AsText(*bytes));
  }

  if (UpdateBlinkImage != plat::kNoImage) plat::FreeImage(UpdateBlinkImage);
  UpdateBlinkImage = core::CopyIconWithOverlay(ids::kIconDownloadInformation);
  ResizedCopy(ids::kImageAi, ids::kImageAiSmall, 25, 25);
  ResizedCopy(ids::kImageCopy, ids::kImageCopySmall, 25, 25);
  ResizedCopy(ids::kImageArtUp, ids::kImageArtUpSmall, 12, 12);
  ResizedCopy(ids::kImageArtDown, ids::kImageArtDownSmall, 12, 12);
  const std::array<int, 5> states{ids::kImageRound, ids::kImageTaskCreated, ids::kImageTaskEmpty,
                                  ids::kImageTaskStarted, ids::kImageTaskFinished};
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (StudentStateIcons[i] != plat::kNoImage) plat::FreeImage(StudentStateIcons[i]);
    StudentStateIcons[i] = ResizedCopy(states[i], plat::kNewImage, 20, 20);
  }
  return std::nullopt;
}

// Loads each font into its fixed slot, from which the windows take it by number. The first font
// that fails ends the loop; the fonts before it stay loaded, and the message names the face so
// that the user knows what to install.
std::optional<ResourceFailure> LoadInterfaceFonts() {
  for (const InterfaceFont& font : InterfaceFontTable) {
    // face, size, style letters
    const std::string_view spec = font.specification;
    const std::size_t comma = spec.find(',');
    const std::string face(spec.substr(0, comma));
    const std::string_view rest = comma == std::string_view::npos ? std::string_view() : spec.substr(comma + 1);
    // Without a second comma, as in "Arial,10", comma2 is npos: the substr below then takes all of
    // "10" as the size, and the style stays empty, which means plain.
    const std::size_t comma2 = rest.find(',');
    const double points = std::atof(std::string(rest.substr(0, comma2)).c_str());
    const std::string_view style = comma2 == std::string_view::npos ? std::string_view() : rest.substr(comma2 + 1);
    unsigned flags = plat::kFontPlain;
    if (style.find('b') != std::string_view::npos) flags |= plat::kFontBold;
    const plat::FontLoadResult loaded = plat::LoadFont(font.slot, face, points, flags);
    if (!loaded.loaded || !plat::IsFont(font.slot))
      return ResourceFailure{std::string(kFontErrorTitle),
                             "Unable to load the '" + face +
                                 "' font.  Please make sure you have this font installed on your computer!"};
  }
  return std::nullopt;
}

}  // namespace mainwindow
