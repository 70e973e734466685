// The teacher editor's username and password rules and the Teachers list's
// version cell.
#include "admin/teachers_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A leading title goes only when a space or a full stop ends it: "Dr. Who" and "Auntie.May" lose
// theirs, while "Drew Smith", "Msimang Ade" and "Mrsmith" keep their first letters. Spaces and the
// apostrophe are dropped, and the rest is filled up to five characters with drawn digits. A name
// with nothing left, such as "Mr.", stays empty instead of becoming five digits.
TEST(TeacherUsernames, AreMadeFromTheFullNameWithoutItsTitleAndPaddedWithDigits) {
  struct Case {
    const char* fullName;
    const char* username;
  };
  const Case cases[] = {
      {"Mrs Jones", "Jones"},        {"Mr Li", "Li777"},
      {"Miss O'Neil", "ONeil"},      {"Dr. Who", "Who77"},
      {"Drew Smith", "DrewSmith"},   {"Msimang Ade", "MsimangAde"},
      {"  Uncle Bob ", "Bob77"},     {"Mr.", ""},
      {"Mr", ""},                    {"", ""},
      {"Auntie.May", "May77"},       {"Mrsmith", "Mrsmith"},
  };
  // Counts the digits asked for over the whole table, so a draw made for a name that needs none
  // also fails the test.
  int drawn = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(admin::UsernameFromFullName(c.fullName,
                                          [&drawn] {
                                            ++drawn;
                                            return 7;
                                          }),
              c.username)
        << c.fullName;
  }
  // Li takes three digits; Who, Bob and May take two each. The empty names and those of five or
  // more letters take none.
  EXPECT_EQ(drawn, 3 + 2 + 2 + 2);
}

// The first rule broken gives the refusal. The comparison of username and password comes before an
// empty password is let through, so an empty pair is refused as equal. That comparison ignores
// case, but password and verification must match exactly.
TEST(TeacherCredentials, FollowTheRulesInTheirOrder) {
  struct Case {
    const char* username;
    const char* password;
    const char* verification;
    bool adding;
    const char* refusal;
  };
  const Case cases[] = {
      {"abcd", "", "", true, "The username should be at least 5 alphanumeric characters long."},
      {"abcd", "", "", false, ""},  // an existing username is not measured
      {"", "", "", false, "The username and password must be different."},
      {"jdoe1", "Lantern42x", "lantern42x", true, "The password and verification should be identical."},
      {"jdoe1", "", "", true, ""},  // an empty password is generated or kept
      {"Lantern42x", "lantern42X", "lantern42X", true, "The username and password must be different."},
      {"jdoe1", "xDoMiNo99", "xDoMiNo99", true, "Passwords that contain the word 'domino' are not allowed."},
      {"jdoe1", "SHINE1234", "SHINE1234", true, "Passwords that contain the word 'shine' are not allowed."},
      {"jdoe1", "ab1", "ab1", true, "The password must be at least 8 characters long."},
      {"jdoe1", "1234-5678", "1234-5678", true, "The password should contain at least one letter."},
      {"jdoe1", "abcd-efgh", "abcd-efgh", true, "The password should contain at least one number."},
      {"jdoe1", "Lantern42x", "Lantern42x", true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(admin::TeacherCredentialsRefusal(c.username, c.password, c.verification, c.adding), c.refusal)
        << c.username << " " << c.password;
}

// The leading underscore is the legacy mark: it is cut off and the suffix added in its place.
TEST(TeachersList, ShowsALegacyVersionWithoutItsMark) {
  EXPECT_EQ(admin::VersionShown("_1.2.3"), "1.2.3 (Legacy)");
  EXPECT_EQ(admin::VersionShown("4.0.1"), "4.0.1");
  EXPECT_EQ(admin::VersionShown(""), "");
}

}  // namespace
