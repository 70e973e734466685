// The report editor's pop-up menus: the context menu of a report-text box,
// the restore menu of a grid box and the grades menu. Each is built afresh
// for its right click as pop-up menu 9; a chosen item arrives as a menu
// event of the main window.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/builtin_tables.h"
#include "core/date_text.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "editor/report_editor_events.h"
#include "files/local_backups.h"
#include "mainwindow/ids.h"
#include "mainwindow/menus.h"
#include "mainwindow/startup_state.h"
#include "mainwindow/statement_panel.h"
#include "platform/menu.h"
#include "writing/editing_commands.h"
#include "writing/placeholders.h"
#include "writing/spelling.h"

namespace mainwindow {

using namespace ids;
using writing::WriterBox;

namespace {

// Caps the alternatives, the spelling suggestions and the local copies alike. Each of these lists
// numbers its items upwards from its own first id, so the cap also limits the run of item numbers
// to 21.
constexpr int kMostListItems = 21;

// Empty pieces are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty string.
// "big|large" finds the bar at 3, stores "big", moves on to 4, finds no further bar, stores
// "large" and stops.
std::vector<std::string> SplitBars(std::string_view text) {
  std::vector<std::string> words;
  std::size_t from = 0;
  // The test is <= so that a text ending in a bar gets one more pass with from equal to the size,
  // which adds the empty last piece.
  while (from <= text.size()) {
    const std::size_t bar = text.find('|', from);
    words.emplace_back(text.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
    if (bar == std::string_view::npos) break;
    from = bar + 1;
  }
  return words;
}

// WordAlternativeMap: each word to its group's index.
const std::map<std::string, std::size_t, std::less<>>& WordAlternativeMap() {
  // Built on the first call and kept for the rest of the run. The transparent std::less<> lets
  // WordAlternatives look up a string_view without making a string of it.
  static const std::map<std::string, std::size_t, std::less<>> map = [] {
    std::map<std::string, std::size_t, std::less<>> built;
    // emplace leaves an existing entry alone, so a word standing in two groups belongs to the one
    // with the lower index.
    for (std::size_t group = 0; group < core::QuickReplaceWordGroupRows.size(); ++group)
      for (const std::string& word : SplitBars(core::QuickReplaceWordGroupRows[group])) built.emplace(word, group);
    return built;
  }();
  return map;
}

// One submenu of Insert: its title and how many consecutive entries of core::SpecialCharacterTable
// it takes.
struct CharacterMenu {
  std::string_view title;
  int count;
};
// Order and counts cut the character table into slices: Grave takes entries 0 to 9, Acute 10 to
// 21, Circumflex 22 to 31, up to 84 in all. Changing one count shifts the characters of every
// later submenu, so the table must change with it.
constexpr std::array<CharacterMenu, 9> kCharacterMenus = {{{"Grave", 10},
                                                           {"Acute", 12},
                                                           {"Circumflex", 10},
                                                           {"Tilde", 6},
                                                           {"Umlaut", 11},
                                                           {"Foreign", 19},
                                                           {"Currency", 4},
                                                           {"Math", 8},
                                                           {"Symbols & marks", 4}}};

// A name's position is added to both the first item id and the first image id, so the order here
// must match both runs. The same holds for the smiles, ticks and crosses below.
constexpr std::array<std::string_view, 16> kCustomBullets = {
    "Black L", "Black M", "Black S", "Blue L", "Blue M",  "Blue S",     "Red L",     "Red M",
    "Red S",   "Green L", "Green M", "Green S", "Black star", "Blue star", "Red star", "Green star"};
constexpr std::array<std::string_view, 5> kSmiles = {"Smile - happy", "Smile - pleased", "Smile - ok", "Smile - unhappy",
                                                     "Smile - upset"};
constexpr std::array<std::string_view, 4> kTicks = {"Tick - black", "Tick - green", "Tick - blue", "Tick - red"};
constexpr std::array<std::string_view, 4> kCrosses = {"Cross - black", "Cross - green", "Cross - blue",
                                                      "Cross - red"};
// The position is added to kMenuColourBlack, so Black must stay first and the rest must follow the
// order of the ids.
constexpr std::array<std::string_view, 6> kColours = {"Black", "Red", "Green", "Blue", "Purple", "Pink"};

void Item(int item, std::string_view text, int image = 0) {
  AddMenuItemWithIcon(item, text, image, kItemWithIcon, kEditorPopupMenu);
}

// substr stops at the end of a short text, so a text shorter than head compares unequal and
// nothing is read past its end.
bool BeginsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// The word items: pronoun forms of a selected placeholder, or the other
// words of an alternatives group, or spelling suggestions. True when an
// item that wants a separator after it was added.
bool AddWordItems() {
  const std::string& selection = writing::ActiveSelectionText;
  const std::string lower = core::ToLowerText(selection);
  // Tested on the selection as typed, since the markers hold no letters; the whole placeholders
  // are compared in lower case, so "[His/Her]" matches too.
  const bool prefixed = BeginsWith(selection, "[=") || BeginsWith(selection, "[*");
  // A placeholder is dealt with entirely in this branch and never reaches the alternatives or the
  // spelling check. A plain "[he/she]" adds no item and returns false, so no separator follows.
  if (lower == "[he/she]" || lower == "[his/her]" || lower == "[his/hers]" || prefixed) {
    bool added = false;
    if (prefixed) Item(kMenuPronounAuto, "Auto");
    if (BeginsWith(selection, "[=")) {
      std::string pair = selection;
      // Strips the marker characters so that only the word pair is looked up: "[=he/she]" becomes
      // "he/she".
      std::erase_if(pair, [](char c) { return c == '[' || c == ']' || c == '=' || c == '*'; });
      const std::string word = writing::GenderGroupWord(pair, core::CurrentStudentGender);
      Item(kMenuPronounForce, "Force '" + word + "'");
      added = true;
    }
    if (BeginsWith(selection, "[*")) {
      Item(kMenuPronounForceName, "Force '" + core::CurrentStudentKnownAs + "'");
      added = true;
    }
    if (lower == "[his/her]") {
      Item(kMenuPronounToHers, "Change from His/Her/Their to His/Hers/Theirs");
      added = true;
    }
    if (lower == "[his/hers]") {
      Item(kMenuPronounToHer, "Change from His/Hers/Theirs to His/Her/Their");
      added = true;
    }
    return added;
  }
  std::string word = writing::WordAtCaret();
  // Bytes from 128 up belong to multi-byte UTF-8 characters and pass, so the two bytes of an é do
  // not disqualify a word. One ASCII byte that is no editor letter empties it. The parameter is
  // unsigned char because a signed char would make those high bytes negative and so less than 128.
  if (std::any_of(word.begin(), word.end(), [](unsigned char c) { return c < 128 && !writing::IsEditorLetter(c); }))
    word.clear();
  if (word.empty()) return false;
  // Alternatives come before spelling: a word with others in its group returns here and is not
  // looked up in the dictionary.
  const std::vector<std::string> others = WordAlternatives(word);
  if (!others.empty()) {
    int item = kMenuFirstAlternative;
    for (const std::string& other : others) {
      if (item >= kMenuFirstAlternative + kMostListItems) break;
      Item(item++, other);
    }
    return true;
  }
  // Before the dictionary is ready every word would read as misspelt.
  if (!writing::DictionaryReady()) return false;
  // The second lookup accepts a capitalised word whose lower-case form is known, such as "The" at
  // the start of a sentence.
  if (writing::IsDictionaryKey(word) || writing::IsDictionaryKey(core::ToLowerText(word))) return false;
  bool added = false;
  if (writing::BuildSpellingSuggestions(word) > 0) {
    OpenSubMenuWithIcon("Suggestions", kImageSpellcheck);
    int item = kMenuFirstSpellingReplacement;
    for (const writing::SpellingSuggestion& suggestion : writing::SpellingSuggestionList) {
      if (item >= kMenuFirstSpellingReplacement + kMostListItems) break;
      Item(item++, suggestion.text);
    }
    plat::CloseSubMenu();
    added = true;
  }
  // Replaces the shared selection text with the word at the caret, so it holds the word this item
  // refers to. The reference selection names the same string and changes with it; don't read it
  // below this point as the user's selection.
  writing::ActiveSelectionText = word;
  Item(kMenuAddUserWord, "Add to dictionary", kImageSpellcheck);
  // False when there were no suggestions, in which case "Add to dictionary" stands directly above
  // Copy without a separator.
  return added;
}

void AddInsertMenu() {
  OpenSubMenuWithIcon("Insert", 0);
  // item and index run on across the submenus and are not reset, so an item's distance from
  // kMenuFirstCharacter is its place in the character table. The first Acute character, for
  // example, is entry 10 and item kMenuFirstCharacter + 10.
  int item = kMenuFirstCharacter;
  std::size_t index = 0;
  for (const CharacterMenu& menu : kCharacterMenus) {
    OpenSubMenuWithIcon(menu.title, 0);
    for (int i = 0; i < menu.count; ++i, ++index) {
      std::string character;
      core::AppendUtf8(character, static_cast<char32_t>(core::SpecialCharacterTable[index]));
      AddMenuItemWithIcon(item++, character, 0, kItemPlain, kEditorPopupMenu);
    }
    plat::CloseSubMenu();
  }
  plat::AddMenuSeparator();
  Item(kMenuBulletDefault, "Bullet (default)");
  OpenSubMenuWithIcon("Bullet (custom)", 0);
  for (std::size_t i = 0; i < kCustomBullets.size(); ++i)
    Item(kMenuFirstCustomBullet + int(i), kCustomBullets[i], kImageFirstBullet + int(i));
  plat::CloseSubMenu();
  plat::AddMenuSeparator();
  for (std::size_t i = 0; i < kSmiles.size(); ++i) Item(kMenuFirstSmile + int(i), kSmiles[i], kImageFirstSmile + int(i));
  plat::AddMenuSeparator();
  for (std::size_t i = 0; i < kTicks.size(); ++i) Item(kMenuFirstTick + int(i), kTicks[i], kImageFirstTick + int(i));
  plat::AddMenuSeparator();
  for (std::size_t i = 0; i < kCrosses.size(); ++i)
    Item(kMenuFirstCross + int(i), kCrosses[i], kImageFirstCross + int(i));
  plat::CloseSubMenu();
}

// The local copies of the box's subject, newest first.
void AddLocalRestoreMenu(std::int32_t subject) {
  // Refills the shared core::ItemBackupList for this subject, so it must run before the list is
  // read below. Each item's offset from kMenuFirstLocalBackup is a position in that list.
  core::ListItemBackups(subject);
  const std::vector<core::ItemBackupRecord>& backups = core::ItemBackupList;
  if (backups.empty()) return;
  OpenSubMenuWithIcon("Local restore", kImageUndo);
  const auto shown = static_cast<int>(std::min<std::size_t>(backups.size(), kMostListItems));
  for (int i = 0; i < shown; ++i) {
    std::string caption = core::RelativeTimeText(backups[std::size_t(i)].date);
    // A single copy gets neither mark; with two, the first is the latest and the second the
    // oldest.
    if (shown > 1 && i == 0) caption += " (latest)";
    if (shown > 1 && i == shown - 1) caption += " (oldest)";
    Item(kMenuFirstLocalBackup + i, caption);
  }
  plat::CloseSubMenu();
}

}  // namespace

// The lookup and the comparison are both exact, including case. The others come back in group
// order; the result is empty when the word is in no group or is alone in its group.
std::vector<std::string> WordAlternatives(std::string_view word) {
  const auto& map = WordAlternativeMap();
  const auto found = map.find(word);
  if (found == map.end()) return {};
  std::vector<std::string> others;
  // The loop keeps the temporary vector alive until it ends, so its strings can be moved out.
  for (std::string& other : SplitBars(core::QuickReplaceWordGroupRows[found->second]))
    if (other != word) others.push_back(std::move(other));
  return others;
}

// A box that cannot be edited gets only Copy and the favourites. Items appear in the order of the
// calls, between CreatePopupMenu and ShowPopupMenu, and each submenu must be closed before the
// next top-level item.
void ShowReportTextMenu(WriterBox& box) {
  const bool editable = BoxEditable(box);
  plat::CreatePopupMenu(kEditorPopupMenu);
  // The short circuit matters: for a read-only box AddWordItems does not run, so it neither adds
  // items nor changes the shared selection text.
  if (editable && AddWordItems()) plat::AddMenuSeparator();
  Item(kMenuCopy, "Copy", kImageCopy);
  if (editable) {
    Item(kMenuSmartPaste, "PasteAI", kImagePasteAi);
    plat::AddMenuSeparator();
    Item(kMenuCut, "Cut", kImageCut);
    Item(kMenuPasteFromWord, "Paste from Word", kImagePaste);
    Item(kMenuPasteFromWordNoAi, "Paste from Word (no AI)", kImagePaste);
    OpenSubMenuWithIcon("Raw paste (Advanced)", kImagePaste);
    Item(kMenuRawPasteLeft, "Left formatting from Word (no AI)");
    Item(kMenuRawPasteCenter, "Center formatting from Word (no AI)");
    Item(kMenuRawPasteRight, "Right formatting from Word (no AI)");
    plat::CloseSubMenu();
    plat::AddMenuSeparator();
  }
  OpenSubMenuWithIcon("Add favourite", BrandFavouritesImage);
  Item(kMenuNewGeneralFavourite, "New general statement");
  Item(kMenuNewExcellentFavourite, "New excellent statement");
  Item(kMenuNewGoodFavourite, "New good statement");
  Item(kMenuNewSatisfactoryFavourite, "New satisfactory statement");
  Item(kMenuNewParagraphFavourite, "New paragraph");
  Item(kMenuNewTargetFavourite, "New target");
  plat::CloseSubMenu();
  if (editable) {
    plat::AddMenuSeparator();
    OpenSubMenuWithIcon("Colour", kImageColour);
    for (std::size_t i = 0; i < kColours.size(); ++i) Item(kMenuColourBlack + int(i), kColours[i]);
    plat::CloseSubMenu();
    AddInsertMenu();
    plat::AddMenuSeparator();
    // The separator is added only when grades were added; otherwise it would double the one just
    // above.
    if (BuildGradesMenu(kEditorPopupMenu) > 0) plat::AddMenuSeparator();
    Item(kMenuUndo, "Undo", kImageUndo);
    Item(kMenuRedo, "Redo", kImageRedo);
    plat::AddMenuSeparator();
    Item(kMenuBold, "Bold", kImageBold);
    Item(kMenuItalic, "Italic", kImageItalic);
    Item(kMenuUnderline, "Underline", kImageUnderline);
    Item(kMenuStrike, "Strike", kImageStrike);
    Item(kMenuClearFormatting, "Clear formatting");
    plat::AddMenuSeparator();
    if (!RecoveryTextList.empty()) Item(kMenuRecover, "Recover");
    Item(kMenuDownloadRestore, "Download restore", kImageDownloadRestore);
    AddLocalRestoreMenu(box.subject);
    Item(kMenuReset, "Reset", kImageRefresh);
  }
  plat::ShowPopupMenu(kEditorPopupMenu, kMainWindow);
}

// Uses the same item ids as the restore items of the report-text menu, so a choice arrives as the
// same menu event from either kind of box.
void ShowGridMenu(WriterBox& box) {
  plat::CreatePopupMenu(kEditorPopupMenu);
  Item(kMenuDownloadRestore, "Download restore", kImageSave);
  AddLocalRestoreMenu(box.subject);
  Item(kMenuReset, "Reset", kImageRefresh);
  plat::ShowPopupMenu(kEditorPopupMenu, kMainWindow);
}

// The count from BuildGradesMenu is not needed here, because no separator depends on it.
void ShowGradesMenu() {
  plat::CreatePopupMenu(kEditorPopupMenu);
  BuildGradesMenu(kEditorPopupMenu);
  plat::ShowPopupMenu(kEditorPopupMenu, kMainWindow);
}

}  // namespace mainwindow
