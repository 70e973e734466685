/*
 * Checks who may edit a form and how a form's new name is carried into the teachers' access lists.
 * The answers come from global state in core: the fixture fills UserList and SchoolDetails, and a
 * test then sets the current user and period before it asks UserMayEditForm. Renaming is tested
 * first on a single access text and then on whole user records. The last test loads the changed
 * records back into UserList and asks UserMayEditForm again, so that both sides agree on what
 * counts as the same form name.
 */
#include "admin/user_access.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/records.h"

namespace {

class UserAccessTest : public ::testing::Test {
 protected:
  // Period 10 is both the school's own and the one shown, so access applies; with any other shown,
  // pastAccess does. The two teachers are opposites: user 4 has a short list now and "*" for the
  // past, user 5 has nothing now and one form in the past. The head and deputy have no record
  // here, so their rights must come from their ids in SchoolDetails.
  void SetUp() override {
    core::UserList.Clear();
    core::UserRecord tutor;
    tutor.id = 4;
    tutor.access = "7A, 7b";
    tutor.pastAccess = "*";
    core::UserList.Add(tutor);
    core::UserRecord none;
    none.id = 5;
    none.access = "";
    none.pastAccess = "8C";
    core::UserList.Add(none);
    core::SchoolDetails.headteacher = 1;
    core::SchoolDetails.deputyhead = 2;
    core::SchoolDetails.report = 10;
    core::CurrentReportId = 10;
    core::UserIsAdministrator = 0;
  }
  // These globals outlive the fixture, so they are reset to keep one test's user or period out of
  // the next.
  void TearDown() override {
    core::UserList.Clear();
    core::SchoolDetails = {};
    core::CurrentReportId = 0;
    core::CurrentUserId = 0;
    core::UserIsAdministrator = 0;
  }
};

TEST_F(UserAccessTest, FormsFollowTheAccessTextOfTheShownPeriod) {
  struct Case {
    std::int32_t user;
    std::int32_t period;
    const char* form;
    bool may;
  };
  // Entries are compared whole, without regard to case or to a "!" before the form: "7" does not
  // match "7A", but "!7A" does. User 99 has no record and user 0 is nobody, so both are refused.
  const Case cases[] = {
      {4, 10, "7A", true},   {4, 10, "7B", true},  {4, 10, "7C", false}, {4, 10, "7", false},
      {4, 9, "7C", true},    {5, 10, "8C", false}, {5, 9, "8c", true},   {5, 9, "7A", false},
      {4, 10, "!7A", true},  {5, 9, "!8C", true},  {4, 10, "!7C", false},
      {1, 10, "11Z", true},  {2, 9, "11Z", true},  {99, 10, "7A", false}, {0, 10, "7A", false},
  };
  for (const Case& c : cases) {
    core::CurrentUserId = c.user;
    core::CurrentReportId = c.period;
    EXPECT_EQ(admin::UserMayEditForm(c.form), c.may) << "user " << c.user << " period " << c.period << " " << c.form;
  }
}

TEST_F(UserAccessTest, TheAdministratorMayEditEveryForm) {
  // User 0 is refused without the flag, so the flag alone grants the right here.
  core::CurrentUserId = 0;
  core::UserIsAdministrator = 1;
  EXPECT_TRUE(admin::UserMayEditForm("7C"));
}

// A renamed form is renamed in every entry that names it, as
// UserMayEditForm compares names; the other entries stay as they are.
TEST_F(UserAccessTest, ARenamedFormIsRenamedInTheEntriesThatNameIt) {
  struct Case {
    const char* access;
    const char* from;
    const char* to;
    const char* renamed;
  };
  // An entry matches whatever its case, surrounding spaces or leading "*" or "!". Only the name
  // inside it is replaced, so "7A, 8b ,*8B" keeps its commas, spaces and star and becomes "7A, 8R
  // ,*8R". The new name is written without its "!", and an empty old name matches nothing.
  const Case cases[] = {
      {"8B", "8B", "8R", "8R"},
      {"7A, 8b ,*8B", "8B", "8R", "7A, 8R ,*8R"},
      {"* 8B,7A", " 8B ", "8R", "* 8R,7A"},
      {"*", "8B", "8R", "*"},
      {"8BB,18B,8", "8B", "8R", "8BB,18B,8"},
      {"", "8B", "8R", ""},
      {",8B,", "8B", "8R", ",8R,"},
      {"8B", "!8B", "8R", "8R"},
      {"7A,!Leavers 2024", "!Leavers 2024", "Leavers 2025", "7A,Leavers 2025"},
      {"8B", "8B", "!8R", "8R"},
      {"8B", "", "8R", "8B"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(admin::RenameFormInAccess(c.access, c.from, c.to), c.renamed) << c.access << " " << c.from;
}

// Whoever reached the form under its old name reaches it under the new one,
// in both periods; only the teachers whose lists name it are changed.
TEST_F(UserAccessTest, TeachersOfARenamedFormKeepIt) {
  core::UserRecord brennan;
  brennan.id = 6;
  brennan.login = "tb";
  brennan.access = "8B";
  brennan.pastAccess = "*8b";
  core::UserList.Add(brennan);
  const std::vector<core::UserRecord> changed = admin::TeachersWithRenamedForm("8B", "8R");
  // Users 4 and 5 are in the list too, but neither names 8B; the "*" of user 4 needs no change to
  // cover 8R. The size is asserted because the next lines index the result.
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].login, "tb");
  EXPECT_EQ(changed[0].access, "8R");
  EXPECT_EQ(changed[0].pastAccess, "*8R");
  EXPECT_EQ(admin::TeachersWithRenamedForm("8C", "8D").size(), 1u);  // user 5's past list
  // Hiding, showing again or a change of case keeps every name.
  EXPECT_TRUE(admin::TeachersWithRenamedForm("8B", "!8B").empty());
  EXPECT_TRUE(admin::TeachersWithRenamedForm("!8B", "8b").empty());
  // The list is emptied first so that user 6 is found with the renamed lists and not with the
  // record added above. The fixture's period 10 is still shown, so access is what gets read.
  core::UserList.Clear();
  for (const core::UserRecord& u : changed) core::UserList.Add(u);
  core::CurrentUserId = 6;
  EXPECT_TRUE(admin::UserMayEditForm("8R"));
  EXPECT_FALSE(admin::UserMayEditForm("8B"));
}

}  // namespace
