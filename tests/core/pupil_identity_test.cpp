#include "core/pupil_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = core::PupilMatch::Kind;
constexpr std::size_t kNo = core::PupilMatch::kNoPupil;

core::StudentRecord Pupil(const char* upn, const char* forename, const char* knownas, const char* surname,
                          core::DateValue dob) {
  core::StudentRecord s;
  s.upn = upn;
  s.forename = forename;
  s.knownas = knownas;
  s.surname = surname;
  s.dob = dob;
  return s;
}

TEST(PupilIdentity, NamesAreComparedAsPeopleWriteThem) {
  EXPECT_EQ(core::PersonNameKey(" Mary\xC2\xA0" "Ann\t"), "maryann");
  EXPECT_EQ(core::PersonNameKey("Zo\xC3\xAB"), "zoe");             // precomposed ë
  EXPECT_EQ(core::PersonNameKey("Zoe\xCC\x88"), "zoe");            // e and a combining diaeresis
  EXPECT_EQ(core::PersonNameKey("\xC5\x81UKASZ"), "lukasz");       // Ł
  EXPECT_EQ(core::PersonNameKey("SZAB\xC3\x93"), "szabo");         // Ó
  EXPECT_EQ(core::PersonNameKey("\xC5\xBDi\xC5\xBE" "ek"), "zizek");  // Ž, ž
  EXPECT_EQ(core::PersonNameKey("Stra\xC3\x9F" "e"), "stra\xC3\x9F" "e");  // ß has no single base letter
  EXPECT_EQ(core::PersonNameKey("O'Brien-Smith"), "o'brien-smith");
}

// The rule: nothing known on both sides against it, and the first name
// with one more of surname, date of birth and UPN.
TEST(PupilIdentity, TwoRecordsAreOneChildOnlyWhereNothingKnownSaysOtherwiseAndEnoughAgrees) {
  struct Case {
    const char* what;
    core::StudentRecord a, b;
    bool same;
  };
  const Case cases[] = {
      {"the same names and date of birth", Pupil("", "Amy", "Amy", "Lee", 100), Pupil("", "Amy", "Amy", "Lee", 100),
       true},
      {"the same names, another date of birth: another child", Pupil("K1", "Amy", "Amy", "Lee", 100),
       Pupil("K1", "Amy", "Amy", "Lee", 200), false},
      {"the same names, no date of birth", Pupil("", "Amy", "Amy", "Lee", 0), Pupil("", "Amy", "Amy", "Lee", 0), true},
      {"another surname (married), the same forename and date of birth",
       Pupil("", "Amelia", "Amelia", "Hartley-Moss", 100), Pupil("", "Amelia", "Amelia", "Hartley", 100), true},
      {"another surname, no date of birth nor UPN", Pupil("", "Amy", "Amy", "Lee", 0),
       Pupil("", "Amy", "Amy", "Lee-Smith", 0), false},
      {"another surname, the same UPN", Pupil("K1", "Amy", "Amy", "Lee", 0), Pupil("k1 ", "Amy", "Amy", "Lee-Smith", 0),
       true},
      {"only a forename, and the UPN", Pupil("K1", "Tom", "", "", 0), Pupil("K1", "Tom", "Tom", "", 0), true},
      {"only a forename", Pupil("", "Tom", "", "", 0), Pupil("K1", "Tom", "Tom", "", 0), false},
      {"twins: another forename, the same surname, date of birth and UPN", Pupil("K1", "Tom", "Tom", "Lee", 100),
       Pupil("K1", "Sam", "Sam", "Lee", 100), false},
      {"letter case and blanks of every kind", Pupil("", "AMY\xC2\xA0", "", "\tlee", 100),
       Pupil("", " amy", "", "LEE\xE2\x80\x83", 100), true},
      {"a forename with and without its accent", Pupil("", "Zo\xC3\xAB", "Zoe", "Lee", 100),
       Pupil("", "Zoe", "Zoe", "Lee", 100), true},
      {"a double forename with and without its blank", Pupil("", "Mary Ann", "", "Lee", 0),
       Pupil("", "Maryann", "", "Lee", 0), true},
      {"known by one name, the forenames differ", Pupil("K1", "Alexander", "Alex", "Lee", 100),
       Pupil("K1", "Alexandra", "Alex", "Lee", 100), false},
      {"the same forename, known by other names", Pupil("", "Oliver", "Ollie", "Nwosu", 0),
       Pupil("", "Oliver", "Olly", "Nwosu", 0), true},
      {"one forename missing: the known-as name stands in", Pupil("", "", "Alex", "Lee", 0),
       Pupil("", "Alexander", "Alex", "Lee", 0), true},
      {"one forename missing, another known-as name", Pupil("K1", "", "Sandy", "Lee", 100),
       Pupil("K1", "Alexander", "Alex", "Lee", 100), false},
      {"a known-as name alone", Pupil("", "", "Alex", "", 0), Pupil("", "Alexander", "Alex", "Lee", 100), false},
      {"no forename nor known-as name", Pupil("K1", "", "", "Lee", 100), Pupil("K1", "", "", "Lee", 100), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(core::SameChild(c.a, c.b), c.same);
    EXPECT_EQ(core::SameChild(c.b, c.a), c.same);
  }
}

// The file's pupils against the account's, as one whole: a pupil is the
// account's child only where the UPN and the child agree; every pupil a
// conflict touches is left out; a child the account holds is never new.
TEST(PupilIdentity, TheFileIsAssignedToTheAccountAsOneWhole) {
  struct Want {
    Kind kind;
    std::size_t account;  // index into the account's pupils, kNo for none
  };
  struct Case {
    const char* what;
    std::vector<core::StudentRecord> file, account;
    std::vector<Want> want;  // one for each pupil of the file
  };
  const auto amelia = [](const char* upn, core::DateValue dob) { return Pupil(upn, "Amelia", "Amelia", "Hartley", dob); };
  const Case cases[] = {
      {"as the account holds them; a UPN the account lacks on its pupil is taken",
       {amelia("K1", 100), Pupil("K2", "Bo", "Bo", "Ng", 0), Pupil("K3", "Cy", "Cy", "Ash", 300)},
       {amelia("K1", 100), Pupil("K2", "BO", "Bo", " Ng", 0), Pupil("", "Cy", "Cy", "Ash", 300)},
       {{Kind::kFound, 0}, {Kind::kFound, 1}, {Kind::kFound, 2}}},
      {"namesakes, their UPNs swapped", {amelia("K5", 100), amelia("K1", 200)}, {amelia("K1", 100), amelia("K5", 200)},
       {{Kind::kOthersUpn, 1}, {Kind::kOthersUpn, 0}}},
      {"namesakes, one given the other's UPN, the other left out", {amelia("K5", 100)},
       {amelia("K1", 100), amelia("K5", 200)}, {{Kind::kOthersUpn, 1}}},
      {"namesakes, one given the other's UPN, the other given a new one", {amelia("K5", 100), amelia("K9", 200)},
       {amelia("K1", 100), amelia("K5", 200)}, {{Kind::kOthersUpn, 1}, {Kind::kUpnChanged, 1}}},
      {"namesakes without dates of birth: the UPN tells them apart", {amelia("K1", 0), amelia("K5", 0)},
       {amelia("K1", 0), amelia("K5", 0)}, {{Kind::kFound, 0}, {Kind::kFound, 1}}},
      {"namesakes, one date of birth emptied and the UPNs swapped: nothing written",
       {amelia("K5", 0), amelia("K1", 200)}, {amelia("K1", 100), amelia("K5", 200)},
       {{Kind::kInvolved, kNo}, {Kind::kOthersUpn, 0}}},
      {"one forename and date of birth, other surnames, UPNs swapped: either",
       {amelia("K2", 100), Pupil("K1", "Amelia", "Amelia", "Stone", 100)},
       {amelia("K1", 100), Pupil("K2", "Amelia", "Amelia", "Stone", 100)},
       {{Kind::kEither, kNo}, {Kind::kEither, kNo}}},
      {"a brother and sister known as Alex, she without a forename, UPNs swapped",
       {Pupil("K2", "Alexander", "Alex", "Lee", 100), Pupil("K1", "", "Alex", "Lee", 300)},
       {Pupil("K1", "Alexander", "Alex", "Lee", 100), Pupil("K2", "", "Alex", "Lee", 300)},
       {{Kind::kOthersUpn, 1}, {Kind::kOthersUpn, 0}}},
      {"the account's pupil lost her UPN: the file's is hers", {amelia("K1", 100)},
       {Pupil("K2", "Bo", "Bo", "Ng", 0), amelia(" ", 100)}, {{Kind::kFound, 1}}},
      {"without UPN, another surname, known-as name or an accent: the same child",
       {Pupil("", "Amelia", "Amelia", "Hartley-Moss", 100), Pupil("", "Oliver", "Ollie", "Nwosu", 200),
        Pupil("", "Zo\xC3\xAB", "Zo\xC3\xAB", "Lee", 300)},
       {amelia("K1", 100), Pupil("K2", "Oliver", "Olly", "Nwosu", 200), Pupil("K3", "Zoe", "Zoe", "Lee", 300)},
       {{Kind::kFound, 0}, {Kind::kFound, 1}, {Kind::kFound, 2}}},
      {"a forename and the UPN, nothing else", {Pupil("K7", "Tom", "Tom", "", 0)}, {Pupil("K7", "Tom", "Tom", "", 0)},
       {{Kind::kFound, 0}}},
      {"without UPN, two pupils of the account could be the child", {amelia("", 100)},
       {amelia("K1", 100), amelia("K2", 100)}, {{Kind::kEither, kNo}}},
      {"two pupils of the file are the one child", {amelia("", 100), amelia("", 100)}, {amelia("K1", 100)},
       {{Kind::kSameChildTwice, 0}, {Kind::kSameChildTwice, 0}}},
      {"without UPN, the child whose UPN the file gives another", {amelia("", 100), Pupil("K1", "Bo", "Bo", "Ng", 0)},
       {amelia("K1", 100), Pupil("K2", "Bo", "Bo", "Ng", 0)}, {{Kind::kUpnMoved, 0}, {Kind::kOthersUpn, 0}}},
      {"a chain of three", {amelia("K2", 100), Pupil("K3", "Bo", "Bo", "Ng", 0), Pupil("K9", "Cy", "Cy", "Ash", 0)},
       {amelia("K1", 100), Pupil("K2", "Bo", "Bo", "Ng", 0), Pupil("K3", "Cy", "Cy", "Ash", 0)},
       {{Kind::kOthersUpn, 1}, {Kind::kOthersUpn, 2}, {Kind::kUpnChanged, 2}}},
      {"one UPN twice in the file", {amelia("K1", 100), Pupil("k1\xC2\xA0", "Bo", "Bo", "Ng", 0)},
       {amelia("K1", 100)}, {{Kind::kUpnTwiceInFile, kNo}, {Kind::kUpnTwiceInFile, kNo}}},
      {"one UPN twice in the account: the child's, or none", {Pupil("K1", "Amy", "Amy", "Lee", 0)},
       {Pupil("K1", "Bo", "Bo", "Ng", 0), Pupil("k1", "AMY", "Amy", " Lee", 0)}, {{Kind::kFound, 1}}},
      {"one UPN twice in the account, both the child", {Pupil("K1", "Amy", "Amy", "Lee", 0)},
       {Pupil("K1", "Amy", "Amy", "Lee", 0), Pupil("K1", "Amy", "Amy", "Lee", 0)},
       {{Kind::kUpnTwiceInAccount, kNo}}},
      {"a new child with a new UPN, and one without", {amelia("K9", 100), Pupil("", "Bo", "Bo", "Ng", 0)},
       {amelia("K1", 200)}, {{Kind::kNone, kNo}, {Kind::kNone, kNo}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<const core::StudentRecord*> account;
    for (const core::StudentRecord& a : c.account) account.push_back(&a);
    const std::vector<core::PupilMatch> matches = core::AssignPupils(c.file, account);
    ASSERT_EQ(matches.size(), c.want.size());
    for (std::size_t i = 0; i < matches.size(); ++i) {
      EXPECT_EQ(matches[i].kind, c.want[i].kind) << i;
      EXPECT_EQ(matches[i].account, c.want[i].account) << i;
      EXPECT_EQ(matches[i].accountHolds, matches[i].kind != Kind::kNone && !c.account.empty()) << i;
    }
  }
}

}  // namespace
