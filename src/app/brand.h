#pragma once
// The program's title and brand, chosen from the name under which the
// executable was started.
//
// One executable serves both brands: the build makes `veltrano` and a
// `corvinel` link to it. The brand comes from the name as started (the link's
// own name, not the file it points to). A name that begins with "update" is
// the freshly downloaded program in its self-update mode (self_update.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "mainwindow/startup_state.h"

namespace mainwindow {

// What the executable's name asks for.
enum class ProgramMode {
  kMainBrand,    // "vt...", "veltrano..."
  kSecondBrand,  // "cv...", "corvinel..."
  kSelfUpdate,   // "update..."
  kUnknownName,  // none of these: runs as the main brand
};

// The title of a program path: its file name without folder and extension,
// with every space removed and a final "x64" (any case) cut off.
// "C:\Apps\VT Reports.exe" and "/opt/vt reports" give "VTReports".
std::string ProgramTitleFromPath(std::string_view path);

// The mode a title asks for, by its beginning in lower case, in the order
// "cv", "vt", "corvinel", "veltrano", "update".
ProgramMode ModeForTitle(std::string_view title);

// Makes the title the program's title, the main window's title (the one
// a window gets back when it is enabled again) and the program's name on
// the desktop (shown on a window without a title of its own).
void SetProgramTitle(std::string_view title);

// Fixed texts and places of one brand.
struct BrandDetails {
  std::string_view name;              // "Veltrano"
  std::string_view companyName;       // written into rich-text exports, named in the legal notice
  std::string_view supportTelephone;
  std::string_view supportEmail;
  std::string_view messagingPage;     // the support's messaging web page
  std::string_view copyName;          // the program's file name when the start-up copies it
  // The support desk's chat by telephone number: the message follows "?text=".
  std::string_view supportChatLink;
  std::string_view messengerPage;     // the brand's page on the messaging service
  std::string_view facebookPage;
  std::string_view twitterAccount;    // without "@"
  std::string_view reviewPage;        // the maker's page on the review site
};
const BrandDetails& MainBrandDetails();
const BrandDetails& SecondBrandDetails();
// The details of the running brand (SecondBrandActive).
const BrandDetails& ActiveBrandDetails();

// The values assigned per brand at start-up.
struct BrandValues {
  std::int32_t favouritesImage = 0;  // image of the Favourites button and tab
  std::string supportContactText;    // "\r\rSupport contact information:\r\rTelephone: ..."
  std::string companyText;           // the company of rich-text exports
};
BrandValues BrandValuesFor(bool mainBrand);

// Sets the brand flags from the mode (a name of neither brand runs as the
// main brand; the self-update mode sets neither flag) and the per-brand
// values: the second brand's whenever the main brand is not active.
void ApplyBrand(ProgramMode mode);

// The per-brand values in force (window thread; set once by ApplyBrand;
// BrandFavouritesImage is the start-up state's, for the panels below).
extern std::string SupportContactText;
extern std::string BrandCompanyText;

}  // namespace mainwindow
