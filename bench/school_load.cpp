// Loading a school: the school details reply read into SchoolDetails, and the
// student working array of a school of 3000 students built for the current
// report period, beside the JSON parse of the same reply alone.
#include "core/builtin_tables.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/school_details.h"
#include "core/selection_services.h"
#include "core/server_value.h"
#include "core/student_array.h"
#include "core/subject_list.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// Times the steps of opening a school on made-up data held in memory, so no server is needed.
// DetailsReplyText makes the reply and hands the same text to each benchmark that parses, while
// SetUpSchool refills core's global lists, which the student steps work on. Both use kReport, so
// the period named in the reply is the one the documents are stored under. The array build and the
// sort keys are timed alone, and the last benchmark runs the whole chain.
constexpr int kStudents = 3000;
constexpr int kForms = 100;
constexpr int kReport = 12;

// A 'getdetails' reply as the server sends it: every setting, AI actions,
// 49 grade scales and overrides of the built-in subjects.
const std::string& DetailsReplyText() {
  // Built on the first call and kept, so callers that fetch the text before their timing loop pay
  // nothing for it inside the loop.
  static const std::string text = [] {
    using core::EncodeServerValue;
    nlohmann::ordered_json reply;
    reply["status"] = "ok";
    reply["name"] = EncodeServerValue("Llanfair Church in Wales Primary School");
    reply["address"] = EncodeServerValue("1 Church Street\rLlanfair\rPowys\rSY21 0AA");
    reply["telephone"] = EncodeServerValue("01938 810000");
    reply["website"] = EncodeServerValue("https://llanfair.example.sch.uk");
    reply["email"] = EncodeServerValue("office@llanfair.example.sch.uk");
    reply["sessions"] = "1";
    reply["report"] = std::to_string(kReport);
    reply["headteacher"] = "2";
    reply["deputyhead"] = "3";
    reply["encrypt"] = "0";
    reply["encrypt2"] = "1";
    reply["image"] = "501";
    reply["alert"] = EncodeServerValue("Reports must be finished by Friday 11th July.");
    std::string banks;
    for (int i = 0; i < 40; ++i) banks += "Bank " + std::to_string(i) + "|A note on the bank\r";
    reply["banks"] = EncodeServerValue(banks);
    std::string vsubjects;
    // Each row is a number, a name and a bank with tabs between, such as 20, Subject 20, Bank; the
    // loop writes 20 rows, numbered 20 to 39.
    for (int n = 20; n < 40; ++n) vsubjects += std::to_string(n) + "\tSubject " + std::to_string(n) + "\tBank\r";
    reply["vsubjects"] = EncodeServerValue(vsubjects);
    reply["gdprbackup"] = "2025-03-01 09:30:00";
    reply["gdprname"] = EncodeServerValue("Ann Lee|Headteacher");
    reply["gdprdate"] = "2024-09-01 08:00:00";
    for (const char* list : {"forms", "profiles", "reports", "students", "subjects", "users", "images"}) {
      reply[list] = "2025-06-30 16:45:12";
    }
    // A block of key=value rows, each closed by a carriage return. The block as a whole goes in
    // unencoded, unlike banks or actions, so the mail, folder and account values added below are
    // encoded one by one before they join it.
    std::string variables =
        "top=200\rbottom=200\rheader=50\rfooter=50\rleft=100\rright=100\rstart=0\rpage0=0\r"
        "oheader=[r][school]\reheader=[r][school]\rofooter=[forename] [surname][r][pageno,Page ]\r"
        "efooter=[forename] [surname][r][pageno,Page ]\rfheader=\rffooter=\rsubbreaks=1\rtwospaces=1\r"
        "forcedlimits=0\rboxw=3\rboxc=4210752\rboxb=16777215\rboxm=20\rborderw=3\rborderd=70\rborderc=0\r"
        "border0=0\rborder1=1\rbullet=14\rpupil=1\rclass=0\rtranslate=2\rdumb=0\rassessment=1\r"
        "studentadd=0\rstudentedit=1\rsmtpport=587\rsmtpssl=2\rsmtppdf=1\rsmtpemailhq=0\r";
    variables += "smtpserver=" + EncodeServerValue("smtp.example.sch.uk") + "\r";
    variables += "smtpuser=" + EncodeServerValue("reports@llanfair.example.sch.uk") + "\r";
    variables += "smtpfrom=" + EncodeServerValue("reports@llanfair.example.sch.uk") + "\r";
    variables += "smtpsubject=" + EncodeServerValue("School report for [forename]") + "\r";
    variables += "smtpcomment=" + EncodeServerValue("Please find attached the report of [forename].") + "\r";
    variables += "lportraits=" + EncodeServerValue("C:\\Portraits") + "\r";
    variables += "openaiorg=" + EncodeServerValue("org-bench") + "\r";
    // This key is encoded twice where its neighbours are encoded once, so a reader has to decode
    // it twice to get the text back.
    variables += "openaikey=" + EncodeServerValue(EncodeServerValue("sk-bench-0123456789")) + "\r";
    for (int i = 0; i < core::SchoolFontCount; ++i) {
      variables += std::string(core::SchoolFontKeys[i].key) + "=Arial,10,b,#102030\r";
    }
    reply["variables"] = variables;
    std::string actions;
    for (std::string_view action : core::BuiltinAiActions) actions.append("1").append(action).append("\r");
    reply["actions"] = EncodeServerValue(actions);
    std::string grades;
    for (int i = 0; i < core::GradeScaleCount; ++i) {
      grades += "1Scale " + std::to_string(i) + "=A*,A,B,C,D,E,U\r";
    }
    reply["grades"] = grades;
    // dump() escapes each bare carriage return as a backslash and an r, which the timed parse has
    // to turn back.
    return reply.dump();
  }();
  return text;
}

// A school of kForms forms and kStudents students, each with a document in
// the current report period, which is the school's current one.
void SetUpSchool() {
  // The lists are globals, and the library may call a benchmark function several times while it
  // settles the number of iterations. Each set-up therefore empties them first; otherwise the same
  // students and forms would be added again on top of the last set.
  core::StudentList.Clear();
  core::FormList.Clear();
  core::LayoutList.Clear();
  core::ReportList.Clear();
  core::DocumentMap.clear();
  core::Settings.StudentSortMode = 1;
  core::SelectionHooks = core::SelectionServices{};
  core::SelectionHooks.userMayEditForm = [](std::string_view) { return true; };
  for (int l = 1; l <= 3; ++l) {
    core::LayoutRecord layout;
    layout.id = l;
    layout.name = "Layout " + std::to_string(l);
    core::LayoutList.Add(layout);
  }
  for (int f = 1; f <= kForms; ++f) {
    core::FormRecord form;
    form.id = f;
    form.name = "Form " + std::to_string(f);
    form.profile_id = 1;
    form.profile1_id = 2;
    form.profile2_id = 3;
    core::FormList.Add(form);
  }
  core::ReportRecord report;
  report.id = kReport;
  report.name = "Summer 2025";
  core::ReportList.Add(report);
  core::CurrentReportId = kReport;
  core::CurrentReportLayoutId = core::SeasonSummer;
  // Set by hand because the array and sort-key benchmarks never read the reply that carries this
  // number.
  core::SchoolDetails.report = kReport;
  for (int s = 0; s < kStudents; ++s) {
    core::StudentRecord student;
    student.id = 1000 + s;
    student.knownas = "Forename" + std::to_string(s % 97);
    student.forename = student.knownas;
    // 7919 shares no factor with 3000, so every number from 0 to 2999 comes up once but out of
    // order: s = 1 gives 1919 and s = 2 gives 838. The largest product, 2999 * 7919, is about 23.7
    // million and fits an int.
    student.surname = "Surname" + std::to_string((s * 7919) % kStudents);
    student.form_id = 1 + s % kForms;
    core::StudentList.Add(std::move(student));
    core::DocumentRecord doc;
    doc.id = 50000 + s;
    doc.student_id = 1000 + s;
    doc.report_id = kReport;
    doc.form_id = 1 + s % kForms;
    doc.state_id = s % 4;
    doc.attended = 300;
    doc.total = 320;
    core::DocumentMap[core::DocumentKey(kReport, 1000 + s)] = doc;
  }
  core::AppendTemplateSubjects();
}

void BM_ParseDetailsJsonOnly(benchmark::State& state) {
  const std::string& text = DetailsReplyText();
  for (auto _ : state) {
    auto doc = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDetailsJsonOnly);

void BM_ParseDetailsOrderedJsonOnly(benchmark::State& state) {
  const std::string& text = DetailsReplyText();
  for (auto _ : state) {
    auto doc = nlohmann::ordered_json::parse(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDetailsOrderedJsonOnly);

// Instantiated for both JSON types, so each result can be set against the parse-only run of the
// same type; the difference is roughly the cost of ReadSchoolDetails.
template <class Json>
void BM_ParseAndReadSchoolDetails(benchmark::State& state) {
  SetUpSchool();
  const std::string& text = DetailsReplyText();
  for (auto _ : state) {
    const auto doc = Json::parse(text);
    benchmark::DoNotOptimize(core::ReadSchoolDetails(doc, {}));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndReadSchoolDetails<nlohmann::json>);
BENCHMARK(BM_ParseAndReadSchoolDetails<nlohmann::ordered_json>);

void BM_BuildStudentArray3000(benchmark::State& state) {
  SetUpSchool();
  // Keys and links are made once, outside the timed loop, so the figure covers the array build
  // alone.
  core::BuildStudentSortKeys();
  core::LinkStudentsToDocuments();
  for (auto _ : state) {
    core::BuildStudentArray("", "");
    benchmark::DoNotOptimize(core::StudentArrayCount);
  }
}
BENCHMARK(BM_BuildStudentArray3000);

void BM_BuildStudentSortKeys3000(benchmark::State& state) {
  SetUpSchool();
  for (auto _ : state) {
    core::BuildStudentSortKeys();
    benchmark::DoNotOptimize(core::StudentList[0].sortKey);
  }
}
BENCHMARK(BM_BuildStudentSortKeys3000);

// The whole load: the details reply parsed and read, then the students'
// sort keys, document links and the working array.
void BM_SchoolLoad3000(benchmark::State& state) {
  // The school is filled once, so from the second iteration on the steps run again over students
  // that already have keys and links.
  SetUpSchool();
  const std::string& text = DetailsReplyText();
  for (auto _ : state) {
    const auto doc = nlohmann::ordered_json::parse(text);
    core::ReadSchoolDetails(doc, {});
    core::BuildStudentSortKeys();
    core::LinkStudentsToDocuments();
    core::BuildStudentArray("", "");
    benchmark::DoNotOptimize(core::StudentArrayCount);
  }
}
BENCHMARK(BM_SchoolLoad3000);

}  // namespace
