// The student editor's pronoun choices, read from whichever vocabulary a
// list or a file wrote them in.
#include "roster/students_window.h"

#include <gtest/gtest.h>

namespace {

TEST(PronounChoiceOfWord, ReadsTheEditorsTheListsAndTheFilesWords) {
  struct Case {
    const char* word;
    int choice;
  };
  const Case cases[] = {
      {"Male", 1},   {"he", 1},     {" BOY ", 1},  {"m", 1},           {"Female", 2}, {"She", 2},
      {"girl", 2},   {"F", 2},      {"They", 3},   {"non-binary", 3},  {"- - -", 0},  {"", 0},
      {"Mal", 0},    {"hes", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(roster::PronounChoiceOfWord(c.word), c.choice) << c.word;
  // The editor's own items read back as their positions.
  for (std::size_t i = 1; i < roster::kPronounChoices.size(); ++i)
    EXPECT_EQ(roster::PronounChoiceOfWord(roster::kPronounChoices[i]), static_cast<int>(i));
}

}  // namespace
