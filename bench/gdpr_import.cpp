// Reading a GDPR data file of a large school into the import's records and
// id maps, without a server: 3000 students, 6000 documents and 60,000 report
// texts, beside `bsdtar -xf` of the same file (libarchive's own tool,
// unpacking every entry to disk) in the same run. And matching the file's
// 3000 pupils to an account's 3000 by who each child is (namesakes, twins,
// swapped and missing UPNs among them), beside the least any matching does:
// each pupil's names as keys and a look-up of his UPN.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/pupil_identity.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "exchange/gdpr_import_records.h"
#include "exchange/gdpr_import_run.h"
#include "exchange/gdpr_reader.h"
#include "exchange/gdpr_zip_writer.h"
#include "ratio.h"

namespace {

// The ids in the generated file run from 1 to these counts, and the references between records are
// computed from them, so a changed count has to keep the formulas in GdprFile within range.
constexpr int kStudents = 3000;
constexpr int kSubjects = 20;
// Each report gets half of these, ten for each student: 30,000 / 10 = 3000. A larger number
// without more students would refer to students that the file does not hold.
constexpr int kParagraphs = 60000;
constexpr int kReports = 2;
constexpr int kForms = 100;

using nlohmann::json;

// Wraps a list as a server reply: an object with the status and the records under the given member
// name.
std::string Reply(const char* member, const json& records) { return json{{"status", "ok"}, {member, records}}.dump(); }

// The file, made once in a folder of its own: the cached replies as the
// server sends them and the offline report text files.
const std::filesystem::path& GdprFile() {
  // Made on the first call, which the benchmarks make before their timed loop. The process id in
  // the folder's name keeps two runs at the same time apart, and main removes the folder at the
  // end.
  static const std::filesystem::path path = [] {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("veltrano-gdpr-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    gdpr_test::GdprEntries entries;
    entries.emplace_back("getdetails.json", json{{"status", "ok"}, {"name", "Large school"}, {"report", 2}}.dump());
    json users = json::array();
    // User 1 has the login that ReadIntoMaps gives to SetImportKey. The day is 1 + i % 9, from 1
    // to 9, so the "0" before it makes two digits; with 80 users on nine days the sort by last
    // login meets many equal dates.
    for (int i = 1; i <= 80; ++i)
      users.push_back({{"id", i}, {"login", i == 1 ? "large" : "t" + std::to_string(i)},
                       {"fullname", core::EncodeServerValue("Teacher " + std::to_string(i))}, {"access", "*|*"},
                       {"form_id", i % kForms}, {"weblastlogin", "2025-03-0" + std::to_string(1 + i % 9)}});
    entries.emplace_back("getusers.json", Reply("users", users));
    json forms = json::array();
    // 1 + i % 5 stays within the five layouts below, so each form's layout can be found and each
    // form adds one to the total of ReadIntoMaps.
    for (int i = 1; i <= kForms; ++i)
      forms.push_back({{"id", i}, {"name", "F" + std::to_string(i)}, {"profile_id", 1 + i % 5}, {"next_id", 0}});
    entries.emplace_back("getforms.json", Reply("forms", forms));
    json layouts = json::array();
    // All five layouts share this list, which names every subject once, so rewriting a layout
    // means mapping 20 subject ids.
    std::string list = "1F,,2500,1";
    for (int s = 1; s <= kSubjects; ++s) list += ":S," + std::to_string(s) + ",,,,0,0,0,0";
    for (int i = 1; i <= 5; ++i)
      layouts.push_back({{"id", i}, {"name", "Layout " + std::to_string(i)}, {"sectionlist", list}, {"advanced", 0}});
    entries.emplace_back("getprofiles.json", Reply("profiles", layouts));
    json students = json::array();
    // Forename and known name are the same for all; UPN and surname tell the pupils apart. The
    // form is 1 + i % 100, so student 99 is in form 100 and student 100 in form 1.
    for (int i = 1; i <= kStudents; ++i)
      students.push_back({{"id", i}, {"upn", "A" + std::to_string(100000 + i)},
                          {"knownas", core::EncodeServerValue("Pupil")},
                          {"forename", core::EncodeServerValue("Pupil")},
                          {"surname", core::EncodeServerValue("Number " + std::to_string(i))},
                          {"dob", "2012-09-01 00:00:00"}, {"gender", i % 3}, {"form_id", 1 + i % kForms}});
    entries.emplace_back("getstudents.json", Reply("students", students));
    json subjects = json::array();
    for (int s = 1; s <= kSubjects; ++s)
      subjects.push_back({{"id", s}, {"name", "Subject " + std::to_string(s)}, {"bank", "Bank"}});
    entries.emplace_back("getsubjects.json", Reply("subjects", subjects));
    json reports = json::array();
    for (int r = 1; r <= kReports; ++r) reports.push_back({{"id", r}, {"name", "Period " + std::to_string(r)}});
    entries.emplace_back("getreports.json", Reply("reports", reports));
    // Encoded once and shared by all the report texts, which keeps the making of 60,000 entries
    // short.
    const std::string body = core::EncodeServerValue(
        "[forename] has worked hard this term and made good progress in every part of the course; "
        "[his] written work is careful and [he] takes part well in class discussions.");
    int paragraph = 0;
    for (int r = 1; r <= kReports; ++r) {
      json documents = json::array();
      // The id r * 10000 + s is unique while there are fewer than 10,000 students: report 1 ends
      // at 13000 and report 2 starts at 20001. The report texts below compute the same id to name
      // their document.
      for (int s = 1; s <= kStudents; ++s)
        documents.push_back({{"id", r * 10000 + s}, {"student_id", s}, {"report_id", r}, {"form_id", 1 + s % kForms},
                             {"attended", 180}, {"total", 190}});
      entries.emplace_back("documents" + std::to_string(r) + ".json", Reply("documents", documents));
      for (int k = 0; k < kParagraphs / kReports; ++k) {
        // Ten texts in a row belong to one student, one for each of subjects 1 to 10: k = 29,999
        // gives student 3000 and subject 10. Subjects 11 to 20 are listed but have no texts.
        const int student = 1 + k / 10;
        const int subject = 1 + k % 10;
        // Counts on across the reports so that no entry name repeats; the second report starts at
        // paragraph30001.txt.
        ++paragraph;
        entries.emplace_back("paragraph" + std::to_string(paragraph) + ".txt",
                             gdpr_test::ParagraphFileText({{"Report", std::to_string(r)},
                                                           {"Document", std::to_string(r * 10000 + student)},
                                                           {"Student", std::to_string(student)},
                                                           {"Subject", std::to_string(subject)},
                                                           {"State", "2"}, {"Assessment", "3"},
                                                           {"Assesstext", core::EncodeServerValue("Good")},
                                                           {"Words", "31"}, {"User", "4"}, {"Body", body},
                                                           {"Grade", core::EncodeServerValue("B")},
                                                           {"Scaler", "0"}, {"Checksum", "12345"}}));
      }
    }
    entries.emplace_back("getimages.json", Reply("images", json::array()));
    // The entries are gathered in memory and written in one go. With no file there is nothing to
    // measure, so a failed write ends the program.
    const std::filesystem::path file = folder / "large.gdpr";
    if (!gdpr_test::WriteZip(file, entries)) std::abort();
    return file;
  }();
  return path;
}

// Every list of the file read as the import reads it, each old id given a
// new one, the references rewritten through the maps.
std::size_t ReadIntoMaps(const std::filesystem::path& file) {
  core::SetImportKey("large");
  std::optional<exchange::GdprArchive> archive = exchange::GdprArchive::OpenFile(file);
  if (!archive) std::abort();
  exchange::GdprImportRun::Maps maps;
  const auto list = [&](std::string_view entry) { return exchange::ReadJsonEntry(*archive, entry).document; };
  // Stands in for the ids a server would give: document 13000 becomes 113000. The largest old id
  // is 23000, so no new id equals an old one.
  constexpr std::int32_t kShift = 100000;
  std::size_t records = 0;
  for (const auto& s : exchange::ReadImportSubjects(list("getsubjects.json"))) maps.subjects.Set(s.record.id, s.record.id + kShift);
  for (auto& l : exchange::ReadImportLayouts(list("getprofiles.json"))) {
    l.sectionlist = exchange::RewriteSectionList(l.sectionlist, l.advanced, maps.subjects);
    maps.layouts.Set(l.id, l.id + kShift);
  }
  for (const auto& f : exchange::ReadImportForms(list("getforms.json"))) {
    // Adds 1 when the form's layout has a new id and 0 when it has none.
    records += maps.layouts.Find(f.profile_id).value_or(0) != 0;
    maps.forms.Set(f.id, f.id + kShift);
  }
  std::vector<core::UserRecord> users = exchange::ReadImportUsers(list("getusers.json"));
  // The order does not change the resulting map; the sort is here because its time belongs to the
  // import's work.
  exchange::SortByLastLogin(users);
  for (const auto& u : users) maps.users.Set(u.id, u.id + kShift);
  // Kept in a variable because the ids are needed again below, to name each report's documents
  // entry.
  const std::vector<core::ReportRecord> reports = exchange::ReadImportReports(list("getreports.json"));
  for (const auto& r : reports) maps.reports.Set(r.id, r.id + kShift);
  std::vector<core::StudentRecord> students = exchange::ReadImportStudents(list("getstudents.json"));
  exchange::SortByKnownName(students);
  for (auto& s : students) {
    // A form that is not in the map becomes 0 instead of keeping its old id.
    s.form_id = maps.forms.Find(s.form_id).value_or(0);
    maps.students.Set(s.id, s.id + kShift);
  }
  for (const auto& r : reports)
    for (auto& d : exchange::ReadImportDocuments(list(exchange::import_entries::DocumentsEntry(r.id)))) {
      d.student_id = maps.students.Find(d.student_id).value_or(0);
      maps.documents.Set(d.id, d.id + kShift);
    }
  // A text counts only if its report, student, subject and document are all in the maps, so a lost
  // document also shows up as ten missing texts.
  for (const exchange::ImportParagraph& p : exchange::ReadImportParagraphs(*archive))
    records += maps.reports.Find(p.report).has_value() && maps.students.Find(p.student).has_value() &&
               maps.subjects.Find(p.subject).has_value() && maps.documents.Find(p.document).has_value();
  return records + students.size();
}

void BM_ImportReadsFileIntoMaps(benchmark::State& state) {
  const std::filesystem::path& file = GdprFile();
  for (auto _ : state) {
    const std::size_t read = ReadIntoMaps(file);
    // The full total is 60,000 texts + 3000 students + 100 forms = 63,100. A reader that dropped
    // records would otherwise just look faster.
    if (read != kParagraphs + kStudents + kForms) state.SkipWithError("not every record was read");
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_ImportReadsFileIntoMaps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BsdtarExtractsFile(benchmark::State& state) {
  const std::filesystem::path& file = GdprFile();
  // Lies in the generated file's own folder, so it is on the same disk and goes with that folder
  // when main removes it.
  const std::filesystem::path out = file.parent_path() / "bsdtar";
  // The command goes through the shell, and the quotes keep a path with spaces in one piece.
  const std::string command = "bsdtar -xf '" + file.string() + "' -C '" + out.string() + "'";
  for (auto _ : state) {
    // Emptying the folder is left out of the time, and each iteration unpacks into an empty folder
    // instead of over the last one's files. The folder has to exist before bsdtar can change into
    // it with -C.
    state.PauseTiming();
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    state.ResumeTiming();
    // The result is also non-zero when the shell finds no bsdtar, so a machine without the tool
    // reports an error and not a very short time.
    if (std::system(command.c_str()) != 0) state.SkipWithError("bsdtar failed");
  }
  std::filesystem::remove_all(out);
}
// Wall-clock time, because the unpacking happens in a child process whose processor time is not
// counted as this one's. The import is measured the same way so that the two can be compared.
BENCHMARK(BM_BsdtarExtractsFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// A school's pupils as an account holds them and as its file gives them:
// forenames and surnames from short lists (so namesakes and twins abound),
// some without a date of birth, a UPN or a forename, a few UPNs swapped or
// emptied in the file.
struct PupilLists {
  // Entry i of both lists is the same child; only the UPN can differ between them.
  std::vector<core::StudentRecord> file, account;
};
const PupilLists& SchoolPupils() {
  static const PupilLists lists = [] {
    PupilLists l;
    // The fixed seed gives the same pupils on each run with the same standard library, so that
    // runs can be compared.
    std::mt19937 rng(3000);
    // Gives a number from 0 to n - 1, so pick(20) == 0 is true about once in twenty.
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char* forenames[] = {"Amelia", "Oliver", "Isla", "Noah", "Freya", "Leo", "Ruby", "Arjun", "Maya", "Theo",
                               "Zo\xC3\xAB", "Elias", "Hana", "Jonas", "Esme", "Felix", "Mary-Ann", "Th\xE1\xBA\xA3o"};
    for (int i = 0; i < kStudents; ++i) {
      core::StudentRecord s;
      s.id = i + 1;
      // The number follows the index, so two pupils of the account never share a UPN unless both
      // have none.
      s.upn = pick(20) == 0 ? "" : "A" + std::to_string(100000 + i);
      s.forename = pick(30) == 0 ? "" : forenames[pick(static_cast<int>(std::size(forenames)))];
      s.knownas = s.forename.empty() ? "Alex" : s.forename;
      // 750 surnames for 3000 pupils, about four to each.
      s.surname = "Surname " + std::to_string(pick(kStudents / 4));
      // The date is one number, year, month and day: picks of 8 and 0 give 20120000 + 900 + 1 =
      // 20120901. Days stop at 28 so that every month has them, and 0 means no date.
      s.dob = pick(10) == 0 ? 0 : 20120000 + 100 * (1 + pick(12)) + 1 + pick(28);
      l.account.push_back(s);
    }
    l.file = l.account;
    // 60 swaps, then 60 UPNs emptied. The picks may hit the same pupil twice, so these are upper
    // limits: at most 180 of the 3000 file pupils differ from the account.
    for (int k = 0; k < kStudents / 50; ++k) std::swap(l.file[pick(kStudents)].upn, l.file[pick(kStudents)].upn);
    for (int k = 0; k < kStudents / 50; ++k) l.file[pick(kStudents)].upn.clear();
    return l;
  }();
  return lists;
}

void BM_PupilsMatchedByWhoTheyAre(benchmark::State& state) {
  const PupilLists& lists = SchoolPupils();
  for (auto _ : state) {
    // Building the matcher and giving it the account are timed with the matching, as the reference
    // also makes its keys and its map inside the loop.
    exchange::ImportStudentMatcher matcher(lists.file);
    matcher.SetAccount(lists.account);
    std::size_t found = 0;
    for (std::size_t i = 0; i < lists.file.size(); ++i) found += matcher.Match(i).kind == exchange::StudentMatch::Kind::kFound;
    // A matcher that gave up early would look fast; fewer than 1500 pupils found is reported as an
    // error.
    if (found < lists.file.size() / 2) state.SkipWithError("most pupils were not found");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PupilsMatchedByWhoTheyAre)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the file copied as the matcher copies it, each pupil's
// names made keys, and each file pupil's UPN looked up among the account's.
void BM_PupilsLookedUpByUpn(benchmark::State& state) {
  const PupilLists& lists = SchoolPupils();
  for (auto _ : state) {
    const std::vector<core::StudentRecord> file = lists.file;
    std::unordered_map<std::string, std::size_t> upns;
    std::vector<core::PupilKeys> keys;
    for (std::size_t a = 0; a < lists.account.size(); ++a) {
      keys.push_back(core::KeysOf(lists.account[a]));
      // try_emplace keeps the first pupil for a key, so pupils with equal UPN keys share one
      // entry.
      upns.try_emplace(keys.back().upn, a);
    }
    std::size_t found = 0;
    for (const core::StudentRecord& f : file) {
      keys.push_back(core::KeysOf(f));
      // Only the presence of the UPN is checked, so a pupil whose UPN was swapped with another's
      // still counts as found. The matching proper has to do more than this.
      found += upns.contains(keys.back().upn);
    }
    if (found < file.size() / 2) state.SkipWithError("most pupils were not found");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PupilsLookedUpByUpn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The result is held until the generated folder is gone, and then becomes the exit code.
  const int result = bench::RunWithRatios(argc, argv, {{"BM_ImportReadsFileIntoMaps", "BM_BsdtarExtractsFile"},
                                                       {"BM_PupilsMatchedByWhoTheyAre", "BM_PupilsLookedUpByUpn"}});
  std::filesystem::remove_all(GdprFile().parent_path());
  return result;
}
