/*
 * Turns the name the program was started under into a title, a mode and the values of one of two
 * brands. The path goes through ProgramTitleFromPath, its result through ModeForTitle, and the
 * mode into ApplyBrand, which sets the two brand flags and the texts and image that go with them.
 * ActiveBrandDetails reads one of those flags, so its answer counts only once ApplyBrand has run.
 * The brand tables are constants, and references to them stay valid for the whole run.
 */
#include "app/brand.h"

#include "core/program_values.h"
#include "core/unicode_text.h"
#include "mainwindow/ids.h"
#include "platform/window.h"

namespace mainwindow {

// Starts out empty; ApplyBrand moves the chosen brand's text into it.
std::string SupportContactText;

namespace {

// The support numbers are in the range kept free for examples; a school's
// copy shows the maker's real ones.
constexpr BrandDetails kMainBrand{"Veltrano",
                                  "Veltrano Software Ltd",
                                  "01632 960 418",
                                  "support@veltrano.net",
                                  "https://www.veltrano.net/support/message",
                                  "veltrano",
                                  "https://wa.me/441632960418?text=",
                                  "https://m.me/veltrano",
                                  "https://www.facebook.com/veltrano",
                                  "veltrano",
                                  "https://www.trustpilot.com/review/veltrano.net"};
// Both tables are filled by position, in the field order of BrandDetails. The fields are all
// string_view, so the compiler does not notice two swapped entries.
constexpr BrandDetails kSecondBrand{"Corvinel",
                                    "Corvinel Education Ltd",
                                    "01632 960 733",
                                    "support@corvinel.net",
                                    "https://www.corvinel.net/support/message",
                                    "corvinel",
                                    "https://wa.me/441632960733?text=",
                                    "https://m.me/corvinel",
                                    "https://www.facebook.com/corvinel",
                                    "corvinel",
                                    "https://www.trustpilot.com/review/corvinel.net"};

}  // namespace

std::string ProgramTitleFromPath(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // A dot in first place begins the name and not an extension, so ".vt" stays whole.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  std::string title;
  for (char c : name)
    if (c != ' ') title.push_back(c);
  // Done after the spaces are gone, so "VT Reports x64.exe" loses its ending too and gives
  // "VTReports". The length test keeps the subtraction from wrapping below zero on short titles.
  if (title.size() >= 3 && core::ToLowerText(std::string_view(title).substr(title.size() - 3)) == "x64") title.resize(title.size() - 3);
  return title;
}

ProgramMode ModeForTitle(std::string_view title) {
  const std::string lower = core::ToLowerText(title);
  // A title shorter than the prefix compares unequal, so "v" or an empty title ends as
  // kUnknownName. No prefix here begins with another one, so the order of the tests does not alter
  // the result.
  auto begins = [&](std::string_view prefix) { return lower.compare(0, prefix.size(), prefix) == 0; };
  if (begins("cv")) return ProgramMode::kSecondBrand;
  if (begins("vt")) return ProgramMode::kMainBrand;
  if (begins("corvinel")) return ProgramMode::kSecondBrand;
  if (begins("veltrano")) return ProgramMode::kMainBrand;
  if (begins("update")) return ProgramMode::kSelfUpdate;
  return ProgramMode::kUnknownName;
}

void SetProgramTitle(std::string_view title) {
  // The title is copied once, and the other two are set from that copy, so the three agree.
  core::ProgramTitle = std::string(title);
  core::MainWindowTitle = core::ProgramTitle;
  plat::SetProgramName(core::ProgramTitle);
}

const BrandDetails& MainBrandDetails() { return kMainBrand; }
const BrandDetails& SecondBrandDetails() { return kSecondBrand; }
// Any flag value but 1 gives the main brand, which includes the self-update mode, where neither
// flag is set.
const BrandDetails& ActiveBrandDetails() { return core::SecondBrandActive == 1 ? kSecondBrand : kMainBrand; }

BrandValues BrandValuesFor(bool mainBrand) {
  const BrandDetails& brand = mainBrand ? kMainBrand : kSecondBrand;
  BrandValues values;
  values.favouritesImage = mainBrand ? ids::kImageFavouriteMain : ids::kImageFavouriteSecond;
  // The "\r" are line breaks within the message. The string_view fields are turned into
  // std::string because "+" does not join the two types.
  values.supportContactText = "\r\rSupport contact information:\r\rTelephone: " + std::string(brand.supportTelephone) +
                              "\rE-Mail: " + std::string(brand.supportEmail);
  values.companyText = std::string(brand.companyName);
  return values;
}

void ApplyBrand(ProgramMode mode) {
  core::MainBrandActive = (mode == ProgramMode::kMainBrand || mode == ProgramMode::kUnknownName) ? 1 : 0;
  core::SecondBrandActive = mode == ProgramMode::kSecondBrand ? 1 : 0;
  // Reads the flag set two lines above, so the flags have to be assigned first.
  BrandValues values = BrandValuesFor(core::MainBrandActive == 1);
  BrandFavouritesImage = values.favouritesImage;
  SupportContactText = std::move(values.supportContactText);
  BrandCompanyText = std::move(values.companyText);
}

}  // namespace mainwindow
