// The statements of the banks the program ships read right for every pupil:
// the pronoun groups change the pronoun and nothing else, so a statement
// whose subject is a pronoun must not need a verb that agrees with it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/file_util.h"
#include "writing/statement_banks.h"
#include "writing/statement_text.h"

namespace {

// Third-person singular forms that cannot follow "they": the auxiliaries
// and the verbs the banks' statements use with a pupil as their subject.
const std::set<std::string>& SingularVerbs() {
  static const std::set<std::string> verbs = {
      "is",         "has",        "was",        "does",       "adds",       "applies",    "approaches", "asks",
      "balances",   "benefits",   "brings",     "builds",     "calculates", "chooses",    "collaborates",
      "compares",   "completes",  "composes",   "concentrates", "contributes", "copies",  "creates",
      "describes",  "designs",    "develops",   "draws",      "edits",      "enjoys",     "evaluates",
      "explains",   "expresses",  "finds",      "follows",    "gives",      "hears",      "helps",
      "holds",      "includes",   "joins",      "knows",      "learns",     "listens",    "locates",
      "looks",      "makes",      "measures",   "mixes",      "needs",      "observes",   "organises",
      "performs",   "perseveres", "plans",      "practises",  "presents",   "reads",      "recognises",
      "remembers",  "runs",       "saves",      "seems",      "shows",      "sings",      "solves",
      "speaks",     "spells",     "swims",      "takes",      "talks",      "throws",     "tries",
      "understands", "uses",      "works",      "writes"};
  return verbs;
}

// Words that start a clause of its own, with a subject of its own.
const std::set<std::string>& ClauseStarts() {
  static const std::set<std::string> words = {"when",  "so",    "that",    "what",   "because", "if",
                                              "while", "who",   "which",   "where",  "until",   "before",
                                              "after", "how",   "why",     "whether", "as",     "it"};
  return words;
}

// The singular verbs that "they" (any case) governs in the text: from the
// pronoun to the end of its clause (a punctuation mark or a word that
// starts a clause of its own).
std::vector<std::string> VerbsAfterThey(const std::string& text) {
  std::vector<std::string> found;
  std::vector<std::vector<std::string>> clauses(1);
  std::string word;
  const auto endWord = [&] {
    if (!word.empty()) clauses.back().push_back(word);
    word.clear();
  };
  for (const char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'') {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    endWord();
    if (c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?') clauses.emplace_back();
  }
  endWord();
  for (const std::vector<std::string>& clause : clauses) {
    for (std::size_t i = 0; i < clause.size(); ++i) {
      if (clause[i] != "they") continue;
      for (std::size_t j = i + 1; j < clause.size() && !ClauseStarts().contains(clause[j]); ++j)
        if (SingularVerbs().contains(clause[j])) found.push_back("they ... " + clause[j]);
    }
  }
  return found;
}

TEST(ShippedBankWords, TheCheckFindsAVerbThatAgreesWithHeOrSheOnly) {
  struct Case {
    const char* text;
    std::size_t faults;
  };
  const Case cases[] = {
      {"Sasha reads accurately and understands what they has read.", 1},
      {"They can retrieve information from a text and is beginning to explain why.", 1},
      {"They sometimes finds it difficult.", 1},
      {"They reads aloud fluently.", 1},
      {"Sasha can say what they like and what they would change.", 0},
      {"They helps pupils when they are stuck, so it shows.", 1},
      {"They should listen so that it makes sense.", 0},
      {"Their work shows care; they took part and asked questions.", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VerbsAfterThey(c.text).size(), c.faults) << c.text;
}

// Every statement of every shipped bank, filled for a boy, a girl and a
// non-binary pupil, both as the first words of a text (the first group
// names the pupil) and after other words (every group a pronoun).
TEST(ShippedBankWords, EveryStatementReadsRightForHeSheAndThey) {
  int statements = 0;
  std::vector<std::string> faults;
  const std::filesystem::path folder = std::filesystem::path(VELTRANO_SOURCE_DIR) / "resources" / "subjects";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::optional<std::string> bytes = core::ReadWholeFile(entry.path());
    ASSERT_TRUE(bytes.has_value()) << entry.path();
    const std::optional<std::string> text = writing::DecodeBankText(*bytes, false);
    ASSERT_TRUE(text.has_value()) << entry.path();
    writing::ForEachBankLine(*text, [&](const writing::BankLine& line) {
      const std::string_view whole = std::string_view(*text).substr(line.start, line.end - line.start);
      if (whole.size() < 2 || whole[0] != 'S' || whole[1] != '\t') return true;
      ++statements;
      for (const bool textStart : {false, true}) {
        for (const std::int32_t gender : {0, 1, 2}) {
          writing::StatementReader reader;
          reader.gender = gender;
          reader.knownAs = "Sasha";
          reader.caretInEmptyText = textStart;
          reader.subject = "Art";
          reader.language = "French";
          reader.country = "France";
          const std::string filled = writing::StatementAsShown(whole.substr(2), reader);
          if (filled.find('[') != std::string::npos || filled.find("????") != std::string::npos)
            faults.push_back(entry.path().filename().string() + ": unfilled: " + filled);
          for (const std::string& verb : VerbsAfterThey(filled))
            faults.push_back(entry.path().filename().string() + ": " + verb + ": " + filled);
        }
      }
      return true;
    });
  }
  EXPECT_GT(statements, 300);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

}  // namespace
