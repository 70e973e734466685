// The main window's pop-up menus: ids, texts, check marks and the items that
// depend on brand, administrator and offline mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/personal_settings.h"
#include "core/terminology.h"
#include "mainwindow/ids.h"
#include "mainwindow/menus.h"
#include "platform/menu.h"
#include "platform/test_driver.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;

// Builds the pop-up menus from a set of conditions and the global settings, then reads them back
// through the test driver as flat lists of items. Conditions, settings and the Look hooks have to
// be in place before BuildPopupMenus, since the tests look at what the build made of them.
// Settings, Look and the menus are global, so the fixture restores or frees them after each test.
// The list here names the menus that are freed, and the ones searched for duplicate ids.
constexpr int kAllMenus[] = {kSortMenu,      kPrintMenu,      kBackupMenu,     kViewMenu,
                             kAdminMenu,     kHelpMenu,       kEditorMoreMenu, kTextColourMenu,
                             kFavouritesMenu, kAdvancedMenu,  kCopyMenu};

class MenusTest : public testing::Test {
 protected:
  void SetUp() override {
    // Tests write straight into the global settings, so a copy is kept for TearDown to put back.
    saved_ = core::Settings;
    Look = {};
  }
  void TearDown() override {
    core::Settings = saved_;
    // Look is cleared before the menus are freed: a hook may refer to a local variable of the test
    // body, as the icon test's does, and that variable is gone by now.
    Look = {};
    // Freeing the menus lets the wizard test start with no menu 5, which its first step relies on.
    for (int m : kAllMenus) plat::FreeMenu(m);
  }

  // Only the title is set; the other conditions keep their defaults until a test changes them.
  static MenuConditions Teacher() {
    MenuConditions c;
    c.programTitle = "Veltrano";
    return c;
  }

  // The result points into the vector passed in and is valid only while that vector lives, which
  // is why Text and Checked hold the items in a local. The first match wins, so -1 would find
  // whichever title or separator comes first.
  static const plat::test::MenuItemInfo* Find(const std::vector<plat::test::MenuItemInfo>& items, int item) {
    for (const auto& i : items)
      if (i.item == item) return &i;
    return nullptr;
  }
  static bool Has(int menu, int item) { return Find(plat::test::MenuItems(menu), item) != nullptr; }
  // The marker text makes a missing item differ from one whose text is empty when an expectation
  // fails.
  static std::string Text(int menu, int item) {
    const auto items = plat::test::MenuItems(menu);
    const auto* i = Find(items, item);
    return i ? i->text : "<missing>";
  }
  // A missing item counts as unchecked, so only a true result also shows that the item exists.
  static bool Checked(int menu, int item) {
    const auto items = plat::test::MenuItems(menu);
    const auto* i = Find(items, item);
    return i && i->checked;
  }

  core::PersonalSettings saved_;
};

TEST_F(MenusTest, EveryMenuIsBuiltAndItemIdsAreUniqueAcrossMenus) {
  MenuConditions c = Teacher();
  c.administrator = true;  // the administrator sees the most items
  BuildPopupMenus(c);
  // A multiset keeps repeated ids, which a plain set would swallow before they could be counted.
  std::multiset<int> ids;
  for (int m : kAllMenus) {
    ASSERT_TRUE(plat::IsMenu(m)) << m;
    // Sub-menu titles and separators share the id -1 and may repeat, so only ids from 0 up are
    // collected.
    for (const auto& i : plat::test::MenuItems(m))
      if (i.item >= 0) ids.insert(i.item);
  }
  for (int id : ids) EXPECT_EQ(ids.count(id), 1u) << "menu id " << id << " appears twice";
  // 84 special characters, 16 custom bullets and the rest of the editor menu.
  for (int id = kMenuFirstCharacter; id <= kMenuLastCharacter; ++id) EXPECT_TRUE(ids.count(id)) << id;
}

TEST_F(MenusTest, SortMenuHoldsPairsInSubMenus) {
  BuildPopupMenus(Teacher());
  const auto items = plat::test::MenuItems(kSortMenu);
  std::vector<std::pair<int, std::string>> got;
  for (const auto& i : items) got.emplace_back(i.item, i.text);
  // Sub-menu titles and separators come as item -1.
  const std::vector<std::pair<int, std::string>> want = {
      {33, "Forename, Surname"}, {34, "Surname, Forename"}, {-1, ""},
      {-1, core::ApplyTerminology("[Form]")}, {43, "Forename, Surname"}, {44, "Surname, Forename"},
      {-1, "Year"},              {45, "Forename, Surname"}, {46, "Surname, Forename"},
      {-1, ""},                  {-1, "Reading"},           {35, "Forename, Surname"},
      {36, "Surname, Forename"}, {-1, "Writing"},           {37, "Forename, Surname"},
      {38, "Surname, Forename"}, {-1, "Spelling"},          {39, "Forename, Surname"},
      {40, "Surname, Forename"}, {-1, "Mathematics"},       {41, "Forename, Surname"},
      {42, "Surname, Forename"}};
  // The comparison covers order as well as content. Position does not follow the ids: 33 and 34
  // stand first without a title, then come 43 to 46, then 35 to 42. Depth is left out of the
  // pairs.
  EXPECT_EQ(got, want);
}

TEST_F(MenusTest, CheckMarksFollowThePersonalSettings) {
  auto& s = core::Settings;
  // Several of these settings are levels rather than switches: auto save 3 marks id 28, preview
  // quality 1 marks Medium and PDF quality 2 marks High.
  s.AutoSaveChoice = 3;
  s.RenderScaleSetting = 0;
  s.BankTypeOption = 2;
  s.PreviewUsingPdf = 1;
  s.HighQualityPreviewEnabled = 1;
  s.HighQualityPdfEnabled = 2;
  s.ShowPronouns = 0;
  s.ShowHorizontalRuler = 1;
  s.SkipBlankSubjects = 1;
  s.PrintDirectEnabled = 0;
  BuildPopupMenus(Teacher());

  EXPECT_EQ(Text(kViewMenu, 28), "60 Minutes");
  // The loop runs over the whole group, so it also fails if a second choice is marked beside the
  // right one.
  for (int id = kMenuAutoSaveOff; id <= kMenuAutoSaveLast; ++id) EXPECT_EQ(Checked(kViewMenu, id), id == 28) << id;
  EXPECT_EQ(Text(kViewMenu, kMenuZoomAuto), "Auto");
  for (int id = kMenuZoomAuto; id <= kMenuZoomLast; ++id) EXPECT_EQ(Checked(kViewMenu, id), id == 16) << id;
  EXPECT_TRUE(Checked(kViewMenu, kMenuBankTypeFull));
  EXPECT_FALSE(Checked(kViewMenu, kMenuBankTypeYears));
  EXPECT_FALSE(Checked(kViewMenu, kMenuShowPronouns));
  EXPECT_TRUE(Checked(kViewMenu, kMenuShowHorizontalRuler));

  EXPECT_EQ(Text(kPrintMenu, kMenuPreview), "Preview as PDF");
  EXPECT_TRUE(Checked(kPrintMenu, kMenuPreviewUsingPdf));
  EXPECT_FALSE(Checked(kPrintMenu, kMenuPreviewQualityLow));
  EXPECT_TRUE(Checked(kPrintMenu, kMenuPreviewQualityMedium));
  EXPECT_TRUE(Checked(kPrintMenu, kMenuSkipBlankSubjects));
  EXPECT_FALSE(Checked(kPrintMenu, kMenuPrintDirect));
  EXPECT_TRUE(Checked(kBackupMenu, kMenuPdfQualityHigh));
  EXPECT_FALSE(Checked(kBackupMenu, kMenuPdfQualityLow));

  s.PreviewUsingPdf = 0;
  // The menus are built again without being freed. Text takes the first match, so if the new items
  // were merely added behind the old ones, "Preview as PDF" would still be found.
  BuildPopupMenus(Teacher());
  EXPECT_EQ(Text(kPrintMenu, kMenuPreview), "Preview");
}

TEST_F(MenusTest, ItemsDependOnBrandAdministratorAndOfflineMode) {
  struct Case {
    bool admin, mainBrand, offline;
  };
  // Four of the eight combinations are tried; offline mode occurs only for a non-administrator
  // outside the main brand.
  for (const Case k : {Case{false, true, false}, Case{true, true, false}, Case{false, false, true},
                       Case{true, false, false}}) {
    SCOPED_TRACE(testing::Message() << "admin " << k.admin << " main " << k.mainBrand << " offline " << k.offline);
    MenuConditions c = Teacher();
    c.administrator = k.admin;
    c.mainBrand = k.mainBrand;
    c.offline = k.offline;
    // Each round builds over the menus of the round before, so items that no longer apply must
    // disappear. Referral, for example, has to leave the help menu when the second case turns the
    // administrator on.
    BuildPopupMenus(c);
    // Review and referral: the administrator's in the admin menu, everyone
    // else's in the help menu; the review only under the main brand.
    EXPECT_EQ(Has(kAdminMenu, kMenuReview), k.admin && k.mainBrand);
    EXPECT_EQ(Has(kAdminMenu, kMenuReferral), k.admin);
    // For an administrator outside the main brand both review expectations are false, so the item
    // is in neither menu, while referral is still in the admin menu.
    EXPECT_EQ(Has(kHelpMenu, kMenuReview), !k.admin && k.mainBrand);
    EXPECT_EQ(Has(kHelpMenu, kMenuReferral), !k.admin);
    EXPECT_EQ(Has(kBackupMenu, kMenuGdprExport), k.admin);
    EXPECT_EQ(Has(kAdvancedMenu, kMenuGdprImport), k.admin);
    EXPECT_EQ(Has(kAdminMenu, kMenuAiSettings), k.mainBrand);
    EXPECT_EQ(Has(kHelpMenu, kMenuWhatsAppSupport), k.mainBrand);
    EXPECT_EQ(Has(kHelpMenu, kMenuCompetitions), k.mainBrand);
    EXPECT_EQ(Has(kAdvancedMenu, kMenuImportMainBrandBanks), k.mainBrand);
    EXPECT_TRUE(Has(kAdvancedMenu, kMenuImportHaldruneBanks));
    EXPECT_EQ(Has(kViewMenu, kMenuRefreshSettings), !k.offline);
    EXPECT_EQ(Text(kAdminMenu, kMenuEmailDocuments),
              k.mainBrand ? "E-Mail Documents (experimental)" : "E-Mail Documents");
  }
}

TEST_F(MenusTest, EditorMenuHoldsCharactersBulletsAndSymbols) {
  BuildPopupMenus(Teacher());
  // The expected characters are written as code points, so they do not depend on the encoding of
  // this source file.
  EXPECT_EQ(Text(kEditorMoreMenu, 211), "\u00C0");
  EXPECT_EQ(Text(kEditorMoreMenu, 221), "\u00C1");
  EXPECT_EQ(Text(kEditorMoreMenu, 278), "\u00BB");
  EXPECT_EQ(Text(kEditorMoreMenu, 282), "\u00A4");
  EXPECT_EQ(Text(kEditorMoreMenu, 294), "\u00B6");
  EXPECT_EQ(Text(kEditorMoreMenu, 352), "Black L");
  EXPECT_EQ(Text(kEditorMoreMenu, 367), "Green star");
  EXPECT_EQ(Text(kEditorMoreMenu, 342), "Smile - upset");
  EXPECT_EQ(Text(kEditorMoreMenu, 344), "Tick - green");
  EXPECT_EQ(Text(kEditorMoreMenu, 350), "Cross - red");
  EXPECT_EQ(Text(kTextColourMenu, 300), "Pink");
  EXPECT_EQ(Text(kFavouritesMenu, 427), "Delete all favourites");
  EXPECT_EQ(Text(kCopyMenu, 115), "Copy");
  EXPECT_EQ(Text(kHelpMenu, kMenuFacebookWrite), "Write about Veltrano on your Facebook page");
  // The character sub-menus sit inside "Insert".
  const auto items = plat::test::MenuItems(kEditorMoreMenu);
  // A sub-menu title has no id of its own, so it is looked up by its text.
  const auto grave = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.text == "Grave"; });
  ASSERT_NE(grave, items.end());
  // Depth counts the enclosing sub-menus: "Insert" is at 0, "Grave" inside it at 1, and the
  // character 211 at 2.
  EXPECT_EQ(grave->depth, 1);
  EXPECT_EQ(Find(items, 211)->depth, 2);
  EXPECT_EQ(Find(items, kMenuClearFormatting)->depth, 0);
}

TEST_F(MenusTest, SchoolWordsReplacePlaceholders) {
  Look.terminology = [](std::string_view text) {
    std::string out(text);
    // The closing bracket is part of each key, so "[Form]" does not match inside "[Forms]" and the
    // order of the pairs does not matter.
    const std::pair<std::string, std::string> words[] = {{"[Students]", "Pupils"}, {"[students]", "pupils"},
                                                         {"[Student]", "Pupil"},   {"[student]", "pupil"},
                                                         {"[Forms]", "Classes"},   {"[Form]", "Class"}};
    // The search starts again from the front after each replacement. It ends because no
    // replacement word contains its own placeholder.
    for (const auto& [from, to] : words)
      for (auto p = out.find(from); p != std::string::npos; p = out.find(from)) out.replace(p, from.size(), to);
    return out;
  };
  BuildPopupMenus(Teacher());
  EXPECT_EQ(Text(kPrintMenu, kMenuPrintSelected), "Selected pupil(s)");
  EXPECT_EQ(Text(kBackupMenu, kMenuMergeAllListed), "All listed pupils");
  EXPECT_EQ(Text(kAdminMenu, kMenuStudentWizard), "Pupil wizard");
  EXPECT_EQ(Text(kAdminMenu, kMenuStudents), "Pupils");
  EXPECT_EQ(Text(kAdminMenu, kMenuForms), "Classes");
  const auto items = plat::test::MenuItems(kSortMenu);
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& i) { return i.text == "Class"; }));
}

TEST_F(MenusTest, WizardItemFollowsTheVisibleReports) {
  // 7 is neither of the values expected later, 0 and 1, so it shows whether the call touched the
  // flag at all.
  QuickstartWizardFlag = 7;
  WizardTitleText = "unchanged";
  UpdateWizardMenuItem(2);  // no menu 5 yet
  EXPECT_EQ(QuickstartWizardFlag, 7);
  EXPECT_EQ(WizardTitleText, "unchanged");

  BuildPopupMenus(Teacher());
  UpdateWizardMenuItem(0);
  // No visible reports sets the flag to 1 and offers the quickstart wizard; three reports set it
  // to 0 and change the title and the menu text together.
  EXPECT_EQ(QuickstartWizardFlag, 1);
  EXPECT_EQ(Text(kAdminMenu, kMenuQuickstartWizard), "Quickstart wizard");
  UpdateWizardMenuItem(3);
  EXPECT_EQ(QuickstartWizardFlag, 0);
  EXPECT_EQ(WizardTitleText, "New set of reports wizard");
  EXPECT_EQ(Text(kAdminMenu, kMenuQuickstartWizard), "New set of reports wizard");
}

TEST_F(MenusTest, ItemsWithIconsShowTheSmallIcon) {
  std::vector<int> asked;
  Look.smallIcon = [&](int image) {
    asked.push_back(image);
    return -1;  // no icon set loaded: items show without one
  };
  BuildPopupMenus(Teacher());
  EXPECT_NE(std::find(asked.begin(), asked.end(), kImagePrint), asked.end());
  // The bullets' ids run from 352 to 367, 16 in number, so an offset of 15 is the last one's
  // image.
  EXPECT_NE(std::find(asked.begin(), asked.end(), kImageFirstBullet + 15), asked.end());
  // Items with check marks never ask for an icon; image 0 means none.
  EXPECT_EQ(std::find(asked.begin(), asked.end(), 0), asked.end());
}

}  // namespace
