// The paragraphs in memory (ParagraphTable): each student's paragraphs of a
// period found as a walk of the whole table finds them, whichever way the
// records were added, changed or removed, and the records that may differ
// from their offline files.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/records.h"

namespace core {
namespace {

ParagraphRecord Text(std::int32_t report, std::int32_t student, std::int32_t subject) {
  ParagraphRecord p;
  p.report_id = report;
  p.student_id = student;
  p.subject_id = subject;
  return p;
}

template <class Entries>
std::vector<std::string> Keys(const Entries& entries) {
  std::vector<std::string> keys;
  for (const ParagraphTable::Entry* entry : entries) keys.push_back(entry->first);
  return keys;
}

using StudentKeys = std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::string>>;

// What a walk of the whole table meets, by period and student, in its order.
StudentKeys Walked(const ParagraphTable& table) {
  StudentKeys walked;
  for (const auto& [key, p] : table) walked[{p.report_id, p.student_id}].push_back(key);
  return walked;
}

// Every student the walk meets, and some it does not, looked up.
void ExpectFiledAsWalked(ParagraphTable& table, int step) {
  const StudentKeys walked = Walked(std::as_const(table));
  for (const auto& [student, keys] : walked) {
    ASSERT_EQ(Keys(table.OfStudent(student.first, student.second)), keys)
        << "step " << step << ", period " << student.first << ", student " << student.second;
  }
  for (std::int32_t student = 0; student < 12; ++student) {
    if (walked.contains({1, student})) continue;
    ASSERT_TRUE(table.OfStudent(1, student).empty()) << "step " << step << ", student " << student;
  }
}

// A year group's texts in two periods, then thousands of changes made every
// way a caller may make them: the filing always gives what a walk gives.
TEST(ParagraphTableTest, EachStudentsTextsAreFoundAsAWalkFindsThemAfterAnyChange) {
  ParagraphTable table;
  std::mt19937 random(41);
  const auto pick = [&random](int n) { return static_cast<std::int32_t>(random() % static_cast<unsigned>(n)); };
  const auto anyKey = [&] {
    auto it = std::as_const(table).begin();
    std::advance(it, pick(static_cast<int>(table.size())));
    return it->first;
  };
  for (std::int32_t student = 1; student <= 300; ++student) {
    for (std::int32_t subject = 1; subject <= 11; ++subject) {
      table[std::to_string(student * 20 + subject)] = Text(1 + student % 2, student, subject);
    }
  }
  ExpectFiledAsWalked(table, 0);
  for (int step = 1; step <= 3000; ++step) {
    if (table.empty()) table["1"] = Text(1, 1, 1);
    const std::string key = anyKey();
    switch (pick(10)) {
      case 0:
      case 1:  // a new text, or one replaced whole
        table[std::to_string(pick(8000))] = Text(1 + pick(2), pick(320), pick(12));
        break;
      case 2:  // a text moved to another student through find
        table.find(key)->second.student_id = pick(320);
        break;
      case 3:  // into another period through at
        table.at(key).report_id = 1 + pick(3);
        break;
      case 4:  // its ids changed through []
        table[key].student_id = pick(320);
        table[key].subject_id = pick(12);
        break;
      case 5:
        table.erase(key);
        break;
      case 6:
        table.try_emplace(std::to_string(9000 + step), Text(1, pick(320), 3));
        break;
      case 7:  // a walk that changes records as it goes
        for (auto& [k, p] : table) {
          if (k.back() == '7') p.student_id = (p.student_id + 1) % 320;
        }
        break;
      case 8:  // read only
        std::as_const(table).find(key);
        break;
      default:
        if (pick(300) == 0) table.clear();
        break;
    }
    if (step % 25 == 0) ExpectFiledAsWalked(table, step);
  }
  ExpectFiledAsWalked(table, -1);
}

// The order is the table's: keys as text ("300" before "31"); a student
// with no texts, or whose texts all went to another, has none.
TEST(ParagraphTableTest, TextsComeInKeyOrderAndAStudentWithoutTextsHasNone) {
  ParagraphTable table;
  table["31"] = Text(1, 7, 3);
  table["300"] = Text(1, 7, 3);
  table["5"] = Text(1, 7, 4);
  table["6"] = Text(2, 7, 4);
  table["40"] = Text(1, 8, 3);
  EXPECT_EQ(Keys(table.OfStudent(1, 7)), (std::vector<std::string>{"300", "31", "5"}));
  EXPECT_TRUE(table.OfStudent(1, 9).empty());
  table.find("40")->second.student_id = 7;
  EXPECT_TRUE(table.OfStudent(1, 8).empty());
  EXPECT_EQ(Keys(table.OfStudent(1, 7)), (std::vector<std::string>{"300", "31", "40", "5"}));
  table.clear();
  EXPECT_TRUE(table.OfStudent(1, 7).empty());
}

// The first save visits every record not cached; later ones only those
// reached in a way that may have changed them since, and those that could
// not be written; a walk that may change records makes every record a
// candidate again.
TEST(ParagraphTableTest, OnlyRecordsThatMayHaveChangedAreOfferedForSaving) {
  ParagraphTable table;
  for (int id = 1; id <= 5; ++id) table[std::to_string(id)] = Text(1, 7, id);
  table["3"].cached = 1;
  const auto saveAllBut = [](const std::vector<ParagraphTable::Entry*>& entries, const std::string& failing) {
    for (ParagraphTable::Entry* entry : entries) entry->second.cached = entry->first == failing ? 0 : 1;
    return Keys(entries);
  };
  EXPECT_EQ(saveAllBut(table.MaybeUncached(), "4"), (std::vector<std::string>{"1", "2", "4", "5"}));
  EXPECT_EQ(saveAllBut(table.MaybeUncached(), ""), (std::vector<std::string>{"4"}));
  EXPECT_TRUE(table.MaybeUncached().empty());

  std::as_const(table).find("1");  // read only
  table.find("2")->second.cached = 0;
  table.at("5").cached = 0;
  table["6"] = Text(1, 8, 1);
  table.find("2");  // noted twice, offered once
  EXPECT_EQ(saveAllBut(table.MaybeUncached(), ""), (std::vector<std::string>{"2", "5", "6"}));

  for (auto& [key, p] : table) {
    if (key == "1") p.cached = 0;
  }
  EXPECT_EQ(saveAllBut(table.MaybeUncached(), ""), (std::vector<std::string>{"1"}));

  table.clear();
  table["9"] = Text(1, 7, 1);
  EXPECT_EQ(Keys(table.MaybeUncached()), (std::vector<std::string>{"9"}));
}

}  // namespace
}  // namespace core
