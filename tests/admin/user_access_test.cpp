#include "admin/user_access.h"

#include <gtest/gtest.h>

#include "core/records.h"

namespace {

class UserAccessTest : public ::testing::Test {
 protected:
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
  const Case cases[] = {
      {4, 10, "7A", true},   {4, 10, "7B", true},  {4, 10, "7C", false}, {4, 10, "7", false},
      {4, 9, "7C", true},    {5, 10, "8C", false}, {5, 9, "8c", true},   {5, 9, "7A", false},
      {1, 10, "11Z", true},  {2, 9, "11Z", true},  {99, 10, "7A", false}, {0, 10, "7A", false},
  };
  for (const Case& c : cases) {
    core::CurrentUserId = c.user;
    core::CurrentReportId = c.period;
    EXPECT_EQ(admin::UserMayEditForm(c.form), c.may) << "user " << c.user << " period " << c.period << " " << c.form;
  }
}

TEST_F(UserAccessTest, TheAdministratorMayEditEveryForm) {
  core::CurrentUserId = 0;
  core::UserIsAdministrator = 1;
  EXPECT_TRUE(admin::UserMayEditForm("7C"));
}

}  // namespace
