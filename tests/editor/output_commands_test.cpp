// The output commands in the program as it is joined together, against the
// local report server with the sample school: the preview turns its pages
// with the arrow keys and prints from its Print button without leaving page
// breaks in the editor; three students printed as one job and as booklets;
// PDF files one per student (names that clash get a suffix) and one for all
// with a bookmark each; the options and the page selection; the report
// texts as rich-text documents and merged into the school's letter.
#include "editor/output_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/documents_folder.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "app/startup_fixture.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/personal_settings.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "editor/editor_driving.h"
#include "editor/report_editor.h"
#include "editor/report_editor_events.h"
#include "editor/shipped_colleague.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_banner.h"
#include "layouts/email_documents.h"
#include "layouts/ids.h"
#include "layouts/page_output.h"
#include "layouts/pagination.h"
#include "layouts/print_pages.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/student_list.h"
#include "pdf/pdf_writer.h"
#include "platform/gadget.h"
#include "platform/menu.h"
#include "platform/print.h"
#include "platform/requester.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/list_hooks.h"
#include "server/mail_sender.h"
#include "support/command_output.h"
#include "support/cups_queue.h"
#include "support/protocol_values.h"
#include "support/smtp_peer.h"
#include "test_screen.h"
#include "writing/editor_hooks.h"
#include "writing/placeholders.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;
using mainwindow_test::MessageShown;
using mainwindow_test::UserScript;
namespace fs = std::filesystem;

struct Reply {
  const char* title;  // of the message answered
  int button;
};

// Answers the message windows as they come, each by its title.
void Answer(UserScript& script, std::initializer_list<Reply> replies) {
  for (const Reply& reply : replies) {
    const std::string title = reply.title;
    script.Then(
        [title] {
          return MessageShown() && core::WindowBannerTable[core::ids::kRequesterWindow].caption == title;
        },
        [button = reply.button] { plat::test::ClickGadget(button); });
  }
  script.Start();
}

std::string Shell(const std::string& command) { return reportserver::CommandOutput(command); }

int PdfPages(const std::string& file) {
  const std::string info = Shell("pdfinfo '" + file + "'");
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

bool PdfChecks(const std::string& file) {
  return Shell("qpdf --check '" + file + "'").find("No syntax or stream encoding errors") != std::string::npos;
}

class OutputRunTest : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    InstallRecordingHooks();
    writing::LastLoadedStudentId = -1;
    core::ParagraphMap.clear();
    folder_ = data_.path() / "output";
    fs::create_directories(folder_);
    core::Settings.OpenPdfAfterCreation = 0;
    pdf::PdfInitWriter();  // as the start-up does
    layouts::PageSelectionText.clear();
    layouts::PageBreaksShown = 0;
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    plat::SetPrintDialogAnswerer(nullptr);
    if (plat::IsPrinting()) plat::StopPrinting();
    layouts::FreePageImages();
    layouts::WaitForDrawingThreads();
    layouts::PageSelectionText.clear();
    layouts::BookletPrinting = 0;
    writing::EditorHooks() = {};
    server::ListHooks() = {};
    SignedInTest::TearDown();
  }

  static void Choose(std::int32_t studentId) {
    SelectStudentsByClick(studentId, false, false);
    LoadCurrentStudentDocument(false);
  }
  static void Select(std::int32_t studentId) {
    for (int i = 0; i < core::StudentArrayCount; ++i) {
      if (core::StudentArray[std::size_t(i)].id == studentId) core::StudentArray[std::size_t(i)].selected = 1;
    }
  }
  // The print dialog answered with a PDF file.
  std::string PrintInto(const std::string& name) {
    const std::string file = (folder_ / name).string();
    plat::SetPrintDialogAnswerer([file](plat::PrintSettings& settings) {
      settings.printer.clear();
      settings.pdf_file = file;
      settings.resolution = 100;
      return true;
    });
    return file;
  }
  static void Menu(int item) {
    ASSERT_TRUE(plat::test::ChooseMenuItem(kPrintMenu, item, kMainWindow));
    RunWaitingEvents();
  }
  static std::vector<std::int32_t> Types() {
    std::vector<std::int32_t> types;
    for (const writing::WriterBox& box : writing::WriterBoxList) types.push_back(box.type);
    return types;
  }
  static std::string PreviewTitle() { return core::WindowBannerTable[layouts::kPreviewWindow].caption; }
  // Print > Preview, and the window's frame within the test's screen.
  static void OpenPreviewWithinTheScreen() {
    Menu(kMenuPreview);
    const int window = layouts::kPreviewWindow;
    ASSERT_TRUE(plat::IsWindow(window));
    ASSERT_FALSE(plat::IsWindowHidden(window));
    EXPECT_EQ(PreviewTitle().substr(0, 10), "Preview 1/");
    EXPECT_GE(plat::WindowX(window), 0);
    EXPECT_GE(plat::WindowY(window), 0);
    EXPECT_LE(plat::WindowX(window) + plat::WindowOuterWidth(window), test_screen::kWidth);
    EXPECT_LE(plat::WindowY(window) + plat::WindowOuterHeight(window), test_screen::kHeight);
  }
  // Backups > Report as PDF > Selected into the test's folder, the message
  // windows answered as they come.
  void ExportPdfOfTheSelected(std::initializer_list<Reply> replies) {
    plat::test::AnswerNextPath(folder_.string());
    UserScript user;
    Answer(user, replies);
    ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfSelected, kMainWindow));
    RunWaitingEvents();
    EXPECT_TRUE(user.Finished());
  }

  fs::path folder_;
};

TEST_F(OutputRunTest, ThePreviewTurnsItsPagesAndPrintsWithoutLeavingPageBreaks) {
  Start();
  Choose(1);
  const std::vector<std::int32_t> before = Types();
  Menu(kMenuPreview);
  ASSERT_TRUE(plat::IsWindow(layouts::kPreviewWindow));
  EXPECT_FALSE(plat::IsWindowHidden(layouts::kPreviewWindow));
  const std::size_t n = layouts::PageImageList.size();
  ASSERT_GE(n, 2u);
  const std::string total = "/" + std::to_string(n);
  EXPECT_EQ(PreviewTitle(), "Preview 1" + total);
  EXPECT_EQ(Types(), before);

  auto press = [](int key) {
    ASSERT_TRUE(plat::test::PressKey(layouts::kPreviewWindow, key));
    RunWaitingEvents();
  };
  press(plat::Key::kRight);
  EXPECT_EQ(PreviewTitle(), "Preview 2" + total);
  for (std::size_t i = 2; i < n + 2; ++i) press(plat::Key::kRight);
  EXPECT_EQ(PreviewTitle(), "Preview " + std::to_string(n) + total);  // the last page stays
  press(plat::Key::kLeft);
  EXPECT_EQ(PreviewTitle(), "Preview " + std::to_string(n - 1) + total);

  const std::string file = PrintInto("preview.pdf");
  ASSERT_TRUE(plat::test::ClickGadget(layouts::kPreviewPrintButton));
  RunWaitingEvents();
  EXPECT_TRUE(plat::IsWindowHidden(layouts::kPreviewWindow));
  EXPECT_TRUE(layouts::PageImageList.empty());
  EXPECT_EQ(PdfPages(file), static_cast<int>(n));
  EXPECT_EQ(Types(), before);  // no page breaks were left behind
  EXPECT_EQ(layouts::EditorDrawingMode, 1);
  EXPECT_EQ(core::CurrentStudentId, 1);
}

// A text a colleague saved after the pupil was shown is in the Preview:
// opening it reads her report again.
TEST_F(OutputRunTest, ThePreviewShowsTheTextAColleagueSavedAfterThePupilWasShown) {
  Start();
  Choose(1);
  ASSERT_TRUE(server_.EditRecord("paragraphs", 1, {{"body", "[forename] reads widely. Zanzibarwise."}}));
  server_.ClearRequests();
  Menu(kMenuPreview);
  ASSERT_TRUE(plat::IsWindow(layouts::kPreviewWindow));
  EXPECT_FALSE(plat::IsWindowHidden(layouts::kPreviewWindow));
  EXPECT_EQ(server_.RequestsFor("downloaddocument").size(), 1u);
  EXPECT_TRUE(std::any_of(writing::WriterBoxList.begin(), writing::WriterBoxList.end(), [](const auto& box) {
    return box.text.find("Zanzibarwise") != std::string::npos;
  }));
  ASSERT_TRUE(plat::test::ClickGadget(layouts::kPreviewExitButton));
  RunWaitingEvents();
}

// The Preview, made as tall as its owner less 54 pixels (632 at least) and
// centred on it, opens within the screen's free area (1000 pixels high
// here) however tall or low the main window is.
TEST_F(OutputRunTest, ThePreviewOverATallMainWindowIsMadeAsTallAsTheScreenAllows) {
  Start();
  mainwindow_test::ClickStudentRow(0);
  plat::ResizeWindow(kMainWindow, 0, 0, plat::WindowWidth(kMainWindow), test_screen::kHeight + 100);
  RunWaitingEvents();
  OpenPreviewWithinTheScreen();
  // Its page view fitted to the height it got.
  const int area = layouts::kPreviewScrollArea;
  EXPECT_LE(plat::GadgetY(area) + plat::GadgetHeight(area), plat::WindowHeight(layouts::kPreviewWindow));
  EXPECT_LT(plat::WindowHeight(layouts::kPreviewWindow), test_screen::kHeight);
}

TEST_F(OutputRunTest, ThePreviewOverAMainWindowLowOnTheScreenMovesUp) {
  Start();
  mainwindow_test::ClickStudentRow(0);
  plat::ResizeWindow(kMainWindow, 100, test_screen::kHeight - 400, plat::WindowWidth(kMainWindow), 350);
  RunWaitingEvents();
  OpenPreviewWithinTheScreen();
  EXPECT_EQ(plat::WindowHeight(layouts::kPreviewWindow), 632);  // the size it was given fits
}

TEST_F(OutputRunTest, ThreeStudentsAsOneJobAndAsBooklets) {
  Start();
  Choose(1);
  Select(2);
  Select(3);
  layouts::PageSelectionText = "0";
  const std::string one = PrintInto("one_job.pdf");
  Menu(kMenuPrintSelected);
  EXPECT_EQ(PdfPages(one), 3);

  // Booklets: each student's one page takes a folded sheet, two sides.
  const std::string booklet = PrintInto("booklet.pdf");
  UserScript yes;
  Answer(yes, {{"Booklet printing information.", core::ids::kMessageYesButton}});
  Menu(kMenuBookletSelected);
  EXPECT_TRUE(yes.Finished());
  EXPECT_EQ(PdfPages(booklet), 6);
  EXPECT_EQ(core::CurrentStudentId, 1);

  // Separate jobs need the default printer; without one nothing is printed.
  core::Settings.SeparateJobsToDefaultPrinter = 1;
  if (plat::DefaultPrinterName().empty()) {
    const std::string separate = PrintInto("separate.pdf");
    UserScript answers;
    Answer(answers, {{"Separate print jobs.", core::ids::kMessageYesButton},
                     {"No default printer!", core::ids::kMessageOkButton}});
    Menu(kMenuPrintSelected);
    EXPECT_TRUE(answers.Finished());
    EXPECT_FALSE(fs::exists(separate));
  }
}

// The same selection through a real print queue: cupsd on loopback with
// cups-pdf's backend, reached through the platform printer as any printer
// is. One job gives one file of three pages; separate jobs to the default
// printer give a file per student.
TEST_F(OutputRunTest, ThreeStudentsThroughACupsQueue) {
  reportserver::CupsQueue queue;
  if (!queue.ready()) GTEST_SKIP() << "no CUPS queue here: " << queue.reason();
  queue.UseFromThisProcess();
  Start();
  Choose(1);
  Select(2);
  Select(3);
  layouts::PageSelectionText = "0";
  ASSERT_EQ(plat::DefaultPrinterName(), reportserver::CupsQueue::kQueue);
  plat::SetPrintDialogAnswerer([](plat::PrintSettings& settings) {
    settings.printer = reportserver::CupsQueue::kQueue;
    settings.pdf_file.clear();
    return true;
  });
  // A message (a run that failed) is answered and named, not waited on.
  std::string message;
  auto caption = [] { return core::WindowBannerTable[core::ids::kRequesterWindow].caption; };
  auto noMessage = [&](UserScript& script, std::string answered = {}) {
    script.Then([=] { return MessageShown() && caption() != answered; },
                [&] {
                  message = caption();
                  plat::test::ClickGadget(core::ids::kMessageOkButton);
                });
  };
  UserScript quiet;
  noMessage(quiet);
  quiet.Start();
  Menu(kMenuPrintSelected);
  plat::test::CancelRunLater();  // the watch ends with the run
  EXPECT_EQ(message, "");
  ASSERT_TRUE(queue.WaitUntilIdle(std::chrono::seconds(120))) << queue.Log();
  std::vector<std::string> files = queue.Files();
  ASSERT_EQ(files.size(), 1u) << queue.Log();
  const std::string info = Shell("pdfinfo '" + files[0] + "'");
  EXPECT_EQ(PdfPages(files[0]), 3) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;  // portrait A4, as the report

  core::Settings.SeparateJobsToDefaultPrinter = 1;
  UserScript yes;
  Answer(yes, {{"Separate print jobs.", core::ids::kMessageYesButton}});
  noMessage(yes, "Separate print jobs.");
  Menu(kMenuPrintSelected);
  EXPECT_EQ(yes.StepsDone(), 1u);
  EXPECT_EQ(message, "");
  ASSERT_TRUE(queue.WaitUntilIdle(std::chrono::seconds(120))) << queue.Log();
  files = queue.Files();
  ASSERT_EQ(files.size(), 4u) << queue.Log();
  for (const std::string& file : files) EXPECT_TRUE(PdfChecks(file)) << file;
  int pages = 0;
  for (const std::string& file : files) pages += PdfPages(file);
  EXPECT_EQ(pages, 3 + 3);
  EXPECT_EQ(core::CurrentStudentId, 1);
}

// Cancel in the Printing window is taken while a run draws its pages, and
// the run stops before the next student.
TEST_F(OutputRunTest, CancelStopsARunBetweenStudents) {
  Start();
  Choose(1);
  Select(2);
  Select(3);
  UserScript user;
  plat::test::AnswerNextPath(folder_.string());
  Answer(user, {{"Single PDF?", core::ids::kMessageNoButton},
                {"Change PDF filename?", core::ids::kMessageNoButton}});
  user.Then([] { return plat::IsWindow(kPrintingWindow) && !plat::IsWindowHidden(kPrintingWindow); },
            [] { plat::test::ClickGadget(kPrintingCancel); });
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfSelected, kMainWindow));
  RunWaitingEvents();
  EXPECT_TRUE(user.Finished());
  EXPECT_EQ(core::PrintCancelled, 1);
  // The student drawn when Cancel came is written, in the list's order, and
  // none after it, whatever documents were fetched ahead.
  ASSERT_GE(LastPdfFiles.size(), 1u);
  ASSERT_LT(LastPdfFiles.size(), 3u);
  EXPECT_NE(fs::path(LastPdfFiles[0]).filename().string().find("Amelia"), std::string::npos);
  if (LastPdfFiles.size() == 2) {
    EXPECT_NE(fs::path(LastPdfFiles[1]).filename().string().find("Isla"), std::string::npos);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(LastPdfFiles.size()));
  EXPECT_TRUE(plat::IsWindowHidden(kPrintingWindow));
  EXPECT_EQ(core::CurrentStudentId, 1);
  // Once the run has ended nothing more is asked for.
  const std::size_t asked = server_.RequestsFor("downloaddocument").size();
  RunWaitingEvents();
  EXPECT_EQ(server_.RequestsFor("downloaddocument").size(), asked);
}

// The documents of the next students are asked for while one is drawn.
// The list goes by surname: Amelia Hartley, Isla Kowalczyk, Oliver Nwosu.
// Isla's reply is held back by the server, and Oliver's request comes in
// meanwhile, not after it. Each document is asked for once in the run (the
// reply fetched ahead is the one used), and the output keeps the list's order.
TEST_F(OutputRunTest, TheNextStudentsDocumentsAreFetchedWhileTheOutputKeepsTheListsOrder) {
  Start();
  Choose(1);
  Select(2);
  Select(3);
  constexpr int kHeldBackMs = 1500;
  server_.AddFault("downloaddocument", reportserver::Fault::Delay(kHeldBackMs).When("student", "3"));
  server_.ClearRequests();
  plat::test::AnswerNextPath(folder_.string());
  UserScript perStudent;
  Answer(perStudent, {{"Single PDF?", core::ids::kMessageNoButton},
                      {"Change PDF filename?", core::ids::kMessageNoButton}});
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfSelected, kMainWindow));
  RunWaitingEvents();
  EXPECT_TRUE(perStudent.Finished());

  std::map<std::string, std::vector<reportserver::LoggedRequest>> byStudent;
  for (const auto& request : server_.RequestsFor("downloaddocument")) {
    byStudent[request.body.value("student", "")].push_back(request);
  }
  ASSERT_EQ(byStudent["3"].size(), 1u);
  ASSERT_EQ(byStudent["2"].size(), 1u);
  EXPECT_EQ(byStudent["1"].size(), 1u);  // shown already, and read again for the run
  EXPECT_EQ(byStudent["3"][0].fault, "delay");
  EXPECT_LT(byStudent["2"][0].time - byStudent["3"][0].time, std::chrono::milliseconds(kHeldBackMs - 500));

  ASSERT_EQ(LastPdfFiles.size(), 3u);
  const char* names[] = {"Amelia", "Isla", "Oliver"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(fs::path(LastPdfFiles[i]).filename().string().find(names[i]), std::string::npos) << LastPdfFiles[i];
    EXPECT_TRUE(PdfChecks(LastPdfFiles[i])) << LastPdfFiles[i];
  }
}

TEST_F(OutputRunTest, PdfFilesPerStudentNeverShareANameAndTheCombinedFileHasABookmarkEach) {
  Start();
  Choose(1);
  Select(2);
  Select(3);
  layouts::PageSelectionText = "0";
  // One file per student, all named by the report period only.
  plat::test::AnswerNextPath(folder_.string());
  plat::test::AnswerNextInput("[report]");
  UserScript perStudent;
  Answer(perStudent, {{"Single PDF?", core::ids::kMessageNoButton},
                      {"Change PDF filename?", core::ids::kMessageYesButton}});
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfSelected, kMainWindow));
  RunWaitingEvents();
  ::umask(mask);
  EXPECT_TRUE(perStudent.Finished());
  ASSERT_EQ(LastPdfFiles.size(), 3u);
  EXPECT_NE(LastPdfFiles[0], LastPdfFiles[1]);
  EXPECT_NE(LastPdfFiles[1].find(" (2).pdf"), std::string::npos);
  EXPECT_NE(LastPdfFiles[2].find(" (3).pdf"), std::string::npos);
  for (const std::string& file : LastPdfFiles) {
    EXPECT_TRUE(PdfChecks(file)) << file;
    EXPECT_EQ(PdfPages(file), 1);
    // The teacher's folder: her file-creation mask, so colleagues may read them.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3);  // nothing beside them

  ExportPdfOfTheSelected({{"Single PDF?", core::ids::kMessageYesButton}});
  ASSERT_EQ(LastPdfFiles.size(), 1u);
  EXPECT_TRUE(PdfChecks(LastPdfFiles[0]));
  EXPECT_EQ(PdfPages(LastPdfFiles[0]), 3);
  const std::string outlines = Shell("qpdf --json --json-key=outlines '" + LastPdfFiles[0] + "'");
  // The students in the list's order (by surname).
  const std::size_t amelia = outlines.find("Amelia");
  const std::size_t isla = outlines.find("Isla");
  const std::size_t oliver = outlines.find("Oliver");
  ASSERT_NE(oliver, std::string::npos) << outlines;
  EXPECT_LT(amelia, isla);
  EXPECT_LT(isla, oliver) << outlines;
  EXPECT_EQ(LastPdfFolder, folder_.string());
}

// The pictures of a PDF file as poppler lists them: every placement, and
// the image objects they show.
struct PlacedPictures {
  std::size_t placed = 0;
  std::set<std::string> objects;
};
PlacedPictures PicturesIn(const std::string& file) {
  PlacedPictures pictures;
  const std::string list = Shell("pdfimages -list '" + file + "'");
  std::istringstream lines(list);
  std::string line;
  for (int heading = 0; heading < 2 && std::getline(lines, line); ++heading) {
  }
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> field{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    if (field.size() < 12) continue;
    ++pictures.placed;
    pictures.objects.insert(field[10]);
  }
  return pictures;
}

// The gaps, borders and headers that look the same on every page and for
// every student are stored once in each file of a run, per student and
// combined, and every page is still there.
TEST_F(OutputRunTest, BoxesAlikeAreStoredOnceInEachPdfFile) {
  Start();
  Choose(1);
  Select(2);
  Select(3);
  ExportPdfOfTheSelected({{"Single PDF?", core::ids::kMessageNoButton},
                          {"Change PDF filename?", core::ids::kMessageNoButton}});
  ASSERT_EQ(LastPdfFiles.size(), 3u);
  int pages = 0;
  std::size_t objects = 0;
  for (const std::string& file : LastPdfFiles) {
    EXPECT_TRUE(PdfChecks(file)) << file;
    const PlacedPictures pictures = PicturesIn(file);
    // Without the boxes alike stored once, one object each.
    EXPECT_LT(pictures.objects.size() * 3, pictures.placed * 2) << file;
    objects += pictures.objects.size();
    pages += PdfPages(file);
  }

  ExportPdfOfTheSelected({{"Single PDF?", core::ids::kMessageYesButton}});
  ASSERT_EQ(LastPdfFiles.size(), 1u);
  EXPECT_TRUE(PdfChecks(LastPdfFiles[0]));
  EXPECT_EQ(PdfPages(LastPdfFiles[0]), pages);
  const PlacedPictures all = PicturesIn(LastPdfFiles[0]);
  EXPECT_LT(all.objects.size() * 3, all.placed * 2);
  // What the students' files share is stored once in the combined file.
  EXPECT_LT(all.objects.size(), objects);
}

// A student's pages are written beside the drawing of the next one when the
// output has threads to spare, and after it on one thread: the files of a
// run, per student and combined, are the same either way (but for the time
// they were made) and come in the list's order.
TEST_F(OutputRunTest, PdfFilesWrittenBesideTheDrawingAreThoseWrittenAfterIt) {
  Start();
  Choose(1);
  Select(2);
  Select(3);
  const auto contents = [] {
    std::vector<std::string> files;
    for (const std::string& file : LastPdfFiles) {
      std::string bytes = core::ReadWholeFile(file).value_or("");
      const std::size_t made = bytes.find("/CreationDate (D:");
      if (made != std::string::npos) bytes.erase(made, 32);
      files.push_back(fs::path(file).filename().string() + "\n" + bytes);
    }
    return files;
  };
  std::map<std::int32_t, std::vector<std::string>> perStudent;
  std::map<std::int32_t, std::vector<std::string>> combined;
  core::Settings.RenderThreadedEnabled = 1;
  for (const std::int32_t threads : {1, 4}) {
    core::Settings.RenderThreadCount = threads;
    ExportPdfOfTheSelected({{"Single PDF?", core::ids::kMessageNoButton},
                            {"Change PDF filename?", core::ids::kMessageNoButton}});
    perStudent[threads] = contents();
    ExportPdfOfTheSelected({{"Single PDF?", core::ids::kMessageYesButton}});
    combined[threads] = contents();
  }
  ASSERT_EQ(perStudent[1].size(), 3u);
  ASSERT_EQ(combined[1].size(), 1u);
  const char* names[] = {"Amelia", "Isla", "Oliver"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& file = perStudent[4][i];
    EXPECT_NE(file.substr(0, file.find('\n')).find(names[i]), std::string::npos) << i;
  }
  EXPECT_TRUE(perStudent[1] == perStudent[4]);
  EXPECT_TRUE(combined[1] == combined[4]);
  for (const std::string& file : LastPdfFiles) EXPECT_TRUE(PdfChecks(file)) << file;
}

// One file per student where one name is taken by a folder: the others are
// written whole in the list's order, the teacher is told of the one that
// could not be, and nothing is left beside them.
// A name longer than a file system takes is cut to 255 bytes with ".pdf";
// students whose names differ only past the cut keep their suffixes.
TEST_F(OutputRunTest, PdfFilesPerStudentWithNamesTooLongForAFileAreCutAndWritten) {
  Start();
  Choose(1);
  Select(2);
  Select(3);
  layouts::PageSelectionText = "0";
  const std::string start = std::string(270, 'x');
  plat::test::AnswerNextPath(folder_.string());
  plat::test::AnswerNextInput(start + " [forename]");
  UserScript perStudent;
  Answer(perStudent, {{"Single PDF?", core::ids::kMessageNoButton},
                      {"Change PDF filename?", core::ids::kMessageYesButton}});
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfSelected, kMainWindow));
  RunWaitingEvents();
  EXPECT_TRUE(perStudent.Finished());
  ASSERT_EQ(LastPdfFiles.size(), 3u);
  EXPECT_EQ(fs::path(LastPdfFiles[0]).filename().string(), start.substr(0, 251) + ".pdf");
  EXPECT_EQ(fs::path(LastPdfFiles[1]).filename().string(), start.substr(0, 247) + " (2).pdf");
  EXPECT_EQ(fs::path(LastPdfFiles[2]).filename().string(), start.substr(0, 247) + " (3).pdf");
  for (const std::string& file : LastPdfFiles) EXPECT_TRUE(PdfChecks(file)) << file;
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3);
}

TEST_F(OutputRunTest, AStudentsFileThatCannotTakeItsNameIsToldAndTheOthersAreWritten) {
  Start();
  Choose(1);
  Select(2);
  Select(3);
  layouts::PageSelectionText = "0";
  const std::string base = core::KeepAllowedCharacters(core::ReportNameById(core::CurrentReportId));
  const fs::path taken = folder_ / (base + " (2).pdf");
  fs::create_directory(taken);
  { std::ofstream(taken / "kept.txt") << "kept"; }
  plat::test::AnswerNextPath(folder_.string());
  plat::test::AnswerNextInput("[report]");
  mainwindow_test::Messages messages;
  messages.Answer(core::ids::kMessageNoButton);   // "Single PDF?"
  messages.Answer(core::ids::kMessageYesButton);  // "Change PDF filename?"
  messages.Start();
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfSelected, kMainWindow));
  RunWaitingEvents();
  plat::test::CancelRunLater();

  ASSERT_EQ(LastPdfFiles.size(), 2u);
  EXPECT_EQ(fs::path(LastPdfFiles[0]).filename().string(), base + ".pdf");
  EXPECT_EQ(fs::path(LastPdfFiles[1]).filename().string(), base + " (3).pdf");
  for (const std::string& file : LastPdfFiles) EXPECT_TRUE(PdfChecks(file)) << file;
  ASSERT_EQ(messages.texts.size(), 3u);
  EXPECT_EQ(messages.texts[2].rfind("Unable to save the PDF file!\x1b" "1 PDF file(s) could not be written. ", 0), 0u)
      << messages.texts[2];
  EXPECT_NE(messages.texts[2].find(taken.filename().string()), std::string::npos) << messages.texts[2];
  EXPECT_TRUE(fs::is_regular_file(taken / "kept.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3);  // no temporary file left
}

// A run opens the students without showing them in the editor; when it ends
// the editor shows the student chosen before it with a canvas for every box
// in an area that holds them, also when that student was the last one
// written (and so is not opened again), and no gadget list is left open
// behind the run.
TEST_F(OutputRunTest, TheEditorShowsTheChosenStudentAgainAfterAPdfRun) {
  Start();
  const std::size_t listsOpen = plat::OpenGadgetListCount();
  const auto everyBoxHasACanvas = [] {
    if (writing::WriterBoxList.size() == 0) return false;
    for (const writing::WriterBox& box : writing::WriterBoxList) {
      if (box.canvas == 0 || !plat::IsGadget(box.canvas)) return false;
    }
    return true;
  };
  const std::int32_t last = core::StudentArray[std::size_t(core::StudentArrayCount - 1)].id;
  for (const std::int32_t chosen : {core::StudentArray[0].id, last}) {
    Choose(chosen);
    for (int i = 0; i < core::StudentArrayCount; ++i) Select(core::StudentArray[std::size_t(i)].id);
    plat::test::AnswerNextPath(folder_.string());
    UserScript user;
    Answer(user, {{"Single PDF?", core::ids::kMessageNoButton}, {"Change PDF filename?", core::ids::kMessageNoButton}});
    ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfSelected, kMainWindow));
    RunWaitingEvents();
    EXPECT_TRUE(user.Finished());
    const writing::WriterBox& lastBox = writing::WriterBoxList[writing::WriterBoxList.size() - 1];
    EXPECT_NEAR(plat::GetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kInnerHeight),
                lastBox.canvas_y + lastBox.canvas_height + kEditorStripMargin, 1)
        << chosen;
    EXPECT_EQ(LastPdfFiles.size(), std::size_t(core::StudentArrayCount));
    EXPECT_EQ(core::CurrentStudentId, chosen);
    EXPECT_EQ(writing::LastLoadedStudentId, chosen);
    EXPECT_TRUE(everyBoxHasACanvas()) << chosen;
    EXPECT_FALSE(EditorCanvasesHeldBack);
    EXPECT_FALSE(writing::ListsDrawnWhenDue);
    EXPECT_EQ(plat::OpenGadgetListCount(), listsOpen);
    for (const fs::directory_entry& file : fs::directory_iterator(folder_)) fs::remove(file.path());
  }
}

// With "Open PDF Reader after creation" on and no reader to open the file
// (the offscreen platform opens no documents), the teacher is told where the
// file was written: a pupil's file in the folder she chose, and the
// preview's file, which stays in the program's data folder, hers alone.
TEST_F(OutputRunTest, AFileNoReaderOpensIsNamedToTheTeacher) {
  Start();
  Choose(1);
  core::Settings.OpenPdfAfterCreation = 1;
  core::Settings.PreviewUsingPdf = 0;
  mainwindow_test::Messages messages;
  messages.Answer(core::ids::kMessageNoButton);  // "Change PDF filename?"
  messages.Start();
  plat::test::AnswerNextPath(folder_.string());
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfSelected, kMainWindow));
  RunWaitingEvents();
  ASSERT_TRUE(plat::test::ChooseMenuItem(kPrintMenu, kMenuPreviewUsingPdf, kMainWindow));
  ASSERT_TRUE(plat::test::ChooseMenuItem(kPrintMenu, kMenuPreview, kMainWindow));
  const std::vector<std::string> exported = LastPdfFiles;
  RunWaitingEvents();
  ::umask(mask);
  plat::test::CancelRunLater();
  ASSERT_EQ(exported.size(), 1u);
  const std::string file = exported[0];
  EXPECT_EQ(fs::path(file).parent_path(), folder_);
  EXPECT_GE(PdfPages(file), 1);
  ASSERT_GE(messages.texts.size(), 2u);
  EXPECT_EQ(messages.texts[1], "No PDF reader could be opened.\x1bThe PDF file was saved as:\r\r" + file);
  const fs::path preview = core::AccountFolder / "preview.pdf";
  ASSERT_EQ(LastPdfFiles, std::vector<std::string>{preview.string()});
  EXPECT_GE(PdfPages(preview.string()), 1);
  EXPECT_EQ(fs::status(preview).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(messages.texts.size(), 3u);
  EXPECT_EQ(messages.texts[2], "No PDF reader could be opened.\x1bThe PDF file was saved as:\r\r" + preview.string());
}

// The folder requester of the PDF files starts in the teacher's documents
// folder (as her XDG settings name it), never in the program's own data
// folder; once she has chosen a folder, it starts there. The rich-text
// commands' requester starts alike.
TEST_F(OutputRunTest, TheFolderRequesterStartsInTheDocumentsFolderThenInTheFolderChosenLast) {
  const mainwindow_test::DocumentsFolder papers(data_.path());
  const fs::path documents = papers.path();
  LastPdfFolder.clear();
  LastPdfFiles.clear();
  LastRtfFolder.clear();
  Start();
  Choose(1);
  const auto startedIn = [] {
    const auto log = plat::test::RequesterLog();
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if (it->kind == "path") return it->text;
    return std::string("(no folder requester)");
  };
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfSelected, kMainWindow));  // cancelled
  RunWaitingEvents();
  EXPECT_EQ(startedIn(), documents.string());
  EXPECT_TRUE(LastPdfFiles.empty());

  plat::test::AnswerNextPath(folder_.string());
  UserScript rename;
  Answer(rename, {{"Change PDF filename?", core::ids::kMessageNoButton}});
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfSelected, kMainWindow));
  RunWaitingEvents();
  EXPECT_TRUE(rename.Finished());
  ASSERT_EQ(LastPdfFiles.size(), 1u);
  EXPECT_EQ(fs::path(LastPdfFiles[0]).parent_path(), folder_);
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfSelected, kMainWindow));  // cancelled
  RunWaitingEvents();
  EXPECT_EQ(startedIn(), folder_.string());

  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuWordSelected, kMainWindow));  // cancelled
  RunWaitingEvents();
  EXPECT_EQ(startedIn(), documents.string());
  plat::test::CancelRunLater();
}

TEST_F(OutputRunTest, OptionsAreSwitchedKeptAndTheirMarksFollow) {
  Start();
  const std::int32_t spare = core::Settings.PrintSpareBlankPage;
  Menu(kMenuPrintSpareBlankPage);
  EXPECT_EQ(core::Settings.PrintSpareBlankPage, 1 - spare);
  EXPECT_EQ(plat::IsMenuItemChecked(kPrintMenu, kMenuPrintSpareBlankPage), spare == 0);
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuPdfQualityMedium, kMainWindow));
  RunWaitingEvents();
  EXPECT_EQ(core::Settings.HighQualityPdfEnabled, 1);
  EXPECT_TRUE(plat::IsMenuItemChecked(kBackupMenu, kMenuPdfQualityMedium));
  EXPECT_FALSE(plat::IsMenuItemChecked(kBackupMenu, kMenuPdfQualityLow));
  EXPECT_FALSE(plat::IsMenuItemChecked(kBackupMenu, kMenuPdfQualityHigh));
  Menu(kMenuPreviewUsingPdf);
  EXPECT_EQ(plat::GetMenuItemText(kPrintMenu, kMenuPreview), "Preview as PDF");
  plat::test::AnswerNextInput("1 - 3, blank");
  Menu(kMenuSelectPagesToPrint);
  EXPECT_EQ(layouts::PageSelectionText, "1-3,blank");
}

}  // namespace

namespace {

TEST_F(OutputRunTest, TheEmailWindowListsTheSelectedStudentsAndExitGivesTheOwnerBack) {
  Start();
  core::SchoolDetails.smtpport = 587;
  core::SchoolDetails.smtpssl = 2;
  Choose(4);
  Select(8);
  ASSERT_TRUE(plat::test::ChooseMenuItem(kAdminMenu, kMenuEmailDocuments, kMainWindow));
  RunWaitingEvents();
  ASSERT_TRUE(plat::IsWindow(layouts::kEmailWindow));
  EXPECT_FALSE(plat::IsWindowHidden(layouts::kEmailWindow));
  EXPECT_TRUE(plat::IsWindowDisabled(kMainWindow));
  const std::vector<std::string> rows = plat::test::GadgetItems(layouts::kEmailRecipientsList);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find("parents.chowdhury@example.net"), std::string::npos);
  EXPECT_NE(rows[1].find("parents.odonnell@example.net"), std::string::npos);

  // "All listed" lists the form; the password typed is kept in memory only.
  ASSERT_TRUE(plat::test::ClickGadget(layouts::kEmailAllListedOption));
  RunWaitingEvents();
  EXPECT_EQ(plat::test::GadgetItems(layouts::kEmailRecipientsList).size(),
            static_cast<std::size_t>(core::StudentArrayCount));
  plat::SetGadgetText(layouts::kEmailPasswordField, "typed secret");
  const std::size_t sent = server_.RequestsFor("updatedetails").size();
  ASSERT_TRUE(plat::test::ClickGadget(layouts::kEmailExitButton));
  RunWaitingEvents();
  EXPECT_TRUE(plat::IsWindowHidden(layouts::kEmailWindow));
  EXPECT_FALSE(plat::IsWindowDisabled(kMainWindow));
  EXPECT_EQ(core::SchoolDetails.SmtpPassword, "typed secret");
  EXPECT_EQ(server_.RequestsFor("updatedetails").size(), sent);  // nothing else changed
}

// The port follows the encryption chosen while it is one of the choices'
// own ports; a port typed in the window stays, also with "Unencrypted", and
// Exit takes it over. Every message is answered as it shows (Exit's saving
// of the details is refused to the form tutor).
TEST_F(OutputRunTest, TheEncryptionChoiceKeepsATypedPort) {
  Start();
  core::SchoolDetails.smtpport = 587;
  core::SchoolDetails.smtpssl = server::kMailStartTls;
  Choose(4);
  mainwindow_test::Messages messages;
  messages.Start();
  ASSERT_TRUE(plat::test::ChooseMenuItem(kAdminMenu, kMenuEmailDocuments, kMainWindow));
  RunWaitingEvents();
  ASSERT_TRUE(plat::IsWindow(layouts::kEmailWindow));
  ASSERT_FALSE(plat::IsWindowHidden(layouts::kEmailWindow));
  ASSERT_EQ(plat::GetGadgetText(layouts::kEmailPortField), "587");
  const auto choose = [](int choice) {
    EXPECT_TRUE(plat::test::ClickGadgetItem(layouts::kEmailEncryptionCombo, choice));
    RunWaitingEvents();
    return plat::GetGadgetText(layouts::kEmailPortField);
  };
  EXPECT_EQ(choose(server::kMailUnencrypted), "25");
  EXPECT_EQ(choose(server::kMailSslTls), "465");
  EXPECT_EQ(choose(server::kMailStartTls), "587");
  // The administrator types the school's own port over the one shown.
  ASSERT_TRUE(plat::test::TypeText(layouts::kEmailPortField, ""));
  for (int key = 0; key < 3; ++key) ASSERT_TRUE(plat::test::PressKeyboardKey(plat::Key::kBack));
  ASSERT_TRUE(plat::test::TypeText(layouts::kEmailPortField, "2525"));
  RunWaitingEvents();
  ASSERT_EQ(plat::GetGadgetText(layouts::kEmailPortField), "2525");
  for (const int choice : {server::kMailUnencrypted, server::kMailSslTls, server::kMailStartTls,
                           server::kMailUnencrypted}) {
    EXPECT_EQ(choose(choice), "2525") << choice;
  }
  const std::size_t sent = server_.RequestsFor("updatedetails").size();
  ASSERT_TRUE(plat::test::ClickGadget(layouts::kEmailExitButton));
  RunWaitingEvents();
  plat::test::CancelRunLater();
  EXPECT_TRUE(plat::IsWindowHidden(layouts::kEmailWindow));
  EXPECT_EQ(core::SchoolDetails.smtpport, 2525);
  EXPECT_EQ(core::SchoolDetails.smtpssl, server::kMailUnencrypted);
  // The changed settings went to the server (which keeps them only from
  // the administrator: the form tutor is told so).
  EXPECT_EQ(server_.RequestsFor("updatedetails").size(), sent + 1);
}

// Three students' reports e-mailed from the window's Start button through an
// SMTP server on loopback: one message to each parent with that student's
// pages, and a log that counts them; a second run, asked to send to all
// again, is set apart by the dashed line.
TEST_F(OutputRunTest, ThreeStudentsAreEmailedEachToTheirOwnParents) {
  reportserver::SmtpPeer peer("starttls", 0, server_.CaFile().parent_path());
  ASSERT_TRUE(peer.ready());
  core::SchoolDetails.smtpserver = "127.0.0.1";
  core::SchoolDetails.smtpport = peer.port();
  core::SchoolDetails.smtpssl = server::kMailStartTls;
  core::SchoolDetails.smtpuser = "teacher";
  core::SchoolDetails.SmtpPassword = "s3cret";
  core::SchoolDetails.smtpfrom = "office@school.example";
  core::SchoolDetails.smtpsubject = "Report for [forename] [surname]";
  layouts::EmailLogText.clear();
  Start();
  Choose(1);
  Select(4);
  Select(8);
  // Amelia's parents' address, as an administrator would have entered it.
  for (int i = 0; i < core::StudentArrayCount; ++i) {
    if (core::StudentArray[std::size_t(i)].id == 1) core::StudentArray[std::size_t(i)].email = "parents.hartley@example.net";
  }
  ASSERT_TRUE(plat::test::ChooseMenuItem(kAdminMenu, kMenuEmailDocuments, kMainWindow));
  RunWaitingEvents();
  ASSERT_EQ(plat::test::GadgetItems(layouts::kEmailRecipientsList).size(), 3u);

  auto send = [&](const char* question, int button) {
    UserScript answers;
    Answer(answers, {{question, button}, {"Completed E-Mail.", core::ids::kMessageOkButton}});
    ASSERT_TRUE(plat::test::ClickGadget(layouts::kEmailStartButton));
    RunWaitingEvents();
    EXPECT_TRUE(answers.Finished());
  };
  send("Sure?", core::ids::kMessageYesButton);
  struct Parent {
    const char* address;
    const char* name;
  };
  const Parent parents[] = {{"parents.hartley@example.net", "Amelia Hartley"},
                            {"parents.chowdhury@example.net", "Rahim Chowdhury"},
                            {"parents.odonnell@example.net", "Grace O'Donnell"}};
  const std::vector<std::string> messages = peer.Messages();
  ASSERT_EQ(messages.size(), 3u);
  for (const Parent& parent : parents) {
    SCOPED_TRACE(parent.name);
    const std::string envelope = std::string("X-Envelope-To: ") + parent.address + "\r\n";
    const auto it = std::find_if(messages.begin(), messages.end(),
                                 [&](const std::string& m) { return m.find(envelope) != std::string::npos; });
    ASSERT_NE(it, messages.end());
    // That student's report only, under the expanded subject.
    EXPECT_NE(it->find(std::string("Subject: Report for ") + parent.name + "\r\n"), std::string::npos)
        << it->substr(0, 1500);
    EXPECT_NE(it->find("filename=\"page1of"), std::string::npos);
    for (const Parent& other : parents) {
      if (&other != &parent) {
        EXPECT_EQ(it->find(other.address), std::string::npos);
      }
    }
    EXPECT_NE(layouts::EmailLogText.find(std::string("\tEmailing ") + parent.name + "'s report - "), std::string::npos);
    EXPECT_NE(layouts::EmailLogText.find(std::string("\tE-Mail: ") + parent.address + "\r\n"), std::string::npos);
  }
  EXPECT_NE(layouts::EmailLogText.find("Appeared to send ok. Sent: 3, not sent: 0."), std::string::npos)
      << layouts::EmailLogText;
  EXPECT_EQ(layouts::EmailLogText.find("s3cret"), std::string::npos);
  EXPECT_EQ(core::CurrentStudentId, 1);

  // All three were sent before: No sends to all three again.
  send("Sent before.", core::ids::kMessageNoButton);
  EXPECT_EQ(peer.Messages().size(), 6u);
  const std::string dashes = "\r\n\r\n" + std::string(69, '-') + "\r\n\r\n";
  const std::size_t separator = layouts::EmailLogText.find(dashes);
  ASSERT_NE(separator, std::string::npos) << layouts::EmailLogText;
  EXPECT_EQ(layouts::EmailLogText.find(dashes, separator + 1), std::string::npos);
  EXPECT_NE(layouts::EmailLogText.find("E-Mail send started", separator), std::string::npos);
}

}  // namespace

// ---- Rich text: "Text to Word" and "Merge text with RTF document" ----------------
//
// The documents are read back by unrtf (Debian's package). Its text output
// prints "?" for every character written as "\uN", so the tests read them
// with its text output's tags and the Unicode symbols printed as "&#N;",
// which are then turned back into characters.

namespace {

class RtfRunTest : public OutputRunTest {
 protected:
  void SetUp() override {
    OutputRunTest::SetUp();
    if (Shell("command -v unrtf").empty()) {
      GTEST_SKIP() << "unrtf (Debian's package unrtf) is not installed: the rich-text files cannot be read back";
    }
    const auto tags = core::ReadWholeFile("/usr/share/unrtf/text.conf");
    ASSERT_TRUE(tags.has_value()) << "unrtf's text.conf is missing";
    tagsFolder_ = data_.path() / "unrtf";
    fs::create_directories(tagsFolder_);
    ASSERT_TRUE(core::WriteFileAtomically(tagsFolder_ / "unicode_text.conf", *tags + "unisymbol_print\n\t&#%;\n"));
    LastRtfFolder.clear();
    LastRtfSource.clear();
  }

  // The school's e-mail settings name the SMTP peer.
  void MailThrough(const reportserver::SmtpPeer& peer) {
    ASSERT_TRUE(server_.EditDetails({{"variables",
                                      {{"smtpserver", "127.0.0.1"},
                                       {"smtpport", std::to_string(peer.port())},
                                       {"smtpssl", std::to_string(server::kMailStartTls)},
                                       {"smtpuser", "teacher"},
                                       {"smtpfrom", "office@school.example"}}}}));
  }
  // The administrator signed in afresh, Amelia shown and Rahim selected.
  void SignInAsTheAdministrator() {
    mainwindow_test::SignedInTest::SignInAgain(server_test::kAccount, server_test::kAdmin,
                                               server_test::kAdminPassword);
    InstallRecordingHooks();  // as the fixture's sign-in
    writing::LastLoadedStudentId = -1;
    core::Settings.OpenPdfAfterCreation = 0;
    core::SchoolDetails.SmtpPassword = "s3cret";  // typed in the e-mail window, kept in memory only
    Start();
    Choose(1);
    Select(4);
  }

  // Admin > E-Mail Documents, Start: the first time "Sure?" answered Yes,
  // later "Sent before." answered No (send to all again); the messages the
  // SMTP peer took meanwhile.
  static std::vector<std::string> EmailTheSelected(const reportserver::SmtpPeer& peer, bool first) {
    const std::size_t before = peer.Messages().size();
    EXPECT_TRUE(plat::test::ChooseMenuItem(kAdminMenu, kMenuEmailDocuments, kMainWindow));
    RunWaitingEvents();
    UserScript answers;
    Answer(answers, {{first ? "Sure?" : "Sent before.", first ? core::ids::kMessageYesButton : core::ids::kMessageNoButton},
                     {"Completed E-Mail.", core::ids::kMessageOkButton}});
    EXPECT_TRUE(plat::test::ClickGadget(layouts::kEmailStartButton));
    RunWaitingEvents();
    EXPECT_TRUE(answers.Finished()) << layouts::EmailLogText;
    plat::test::ClickGadget(layouts::kEmailExitButton);
    RunWaitingEvents();
    std::vector<std::string> messages = peer.Messages();
    messages.erase(messages.begin(), messages.begin() + std::ptrdiff_t(before));
    return messages;
  }

  // The words of a document's body as unrtf reads it.
  std::vector<std::string> RtfWordsOf(const std::string& file) const {
    const std::string out =
        Shell("unrtf -P '" + tagsFolder_.string() + "' -t unicode_text '" + file + "'");
    const std::size_t body = out.find("-----------------\n");
    EXPECT_NE(body, std::string::npos) << out;
    if (body == std::string::npos) return {};
    std::u32string text;
    const std::u32string read = core::ToUtf32(out.substr(body + 18));
    for (std::size_t i = 0; i < read.size(); ++i) {
      const std::size_t end = read.find(U';', i);
      if (read.compare(i, 2, U"&#") == 0 && end != std::u32string::npos && end - i <= 8) {
        const char32_t unit = static_cast<char32_t>(std::stoul(core::FromUtf32(read.substr(i + 2, end - i - 2))));
        if (unit >= 0xDC00 && unit <= 0xDFFF && !text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) {
          text.back() = 0x10000 + ((text.back() - 0xD800) << 10) + (unit - 0xDC00);
        } else {
          text += unit;
        }
        i = end;
      } else {
        text += read[i];
      }
    }
    return SplitWords(core::FromUtf32(text));
  }

  static std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + " ") {
      if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return words;
  }
  static void Append(std::vector<std::string>& words, const std::string& text) {
    for (std::string& w : SplitWords(text)) words.push_back(std::move(w));
  }
  // A report text resolved for the student on screen, as a teacher reads it.
  static std::string Resolved(const writing::WriterBox& box) {
    std::string text = core::ReplaceAllNoCase(box.text, "[subject]", box.subject_name);
    text = core::ReplaceAllNoCase(text, "[language]", box.language);
    text = core::ReplaceAllNoCase(text, "[country]", box.country);
    return writing::ResolvePronounPlaceholders(text, 1, false);
  }
  // The words of a student's part of an exported document: the title line
  // and the texts of the report's headings and paragraphs.
  static std::vector<std::string> ReportWords(std::int32_t studentId) {
    Choose(studentId);
    std::vector<std::string> words;
    Append(words, core::CurrentStudentForename + " " + core::CurrentStudentSurname + "'s " +
                      core::ReportNameById(core::CurrentReportId) + " report.");
    for (const writing::WriterBox& box : writing::WriterBoxList) {
      if (box.type == writing::BoxTitle || box.type == writing::BoxSubHeading || box.type == writing::BoxPreText ||
          box.type == writing::BoxReportText || box.type == writing::BoxPostText) {
        Append(words, Resolved(box));
      }
    }
    return words;
  }
  // A new run of the program signs in, with the school's lists as the
  // server has them now.
  void SignInAgain() {
    StartOfRun();
    LogInAs(login_, password_);
  }
  static std::string Plain(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += w + " ";
    return text;
  }

  fs::path tagsFolder_;
};

// Three students, one of them named "{Ann}\par" with a text holding a
// backslash, braces, an accented letter and an emoji, and one with the
// same UPN and name as another: per student (three files, none shared)
// and as one document; then a document that cannot be written is reported.
TEST_F(RtfRunTest, ThreeStudentsAsDocumentsPerStudentAndAsOneReadBackAsTheirReports) {
  ASSERT_TRUE(server_.EditRecord("students", 2, {{"forename", "{Ann}\\par"}}));
  ASSERT_TRUE(server_.EditRecord("paragraphs", 4,
                                 {{"body", "[forename] needs a caf\xc3\xa9 \xf0\x9f\x98\x80 and C:\\{notes}."}}));
  ASSERT_TRUE(server_.EditRecord("students", 3,
                                 {{"forename", "Amelia"}, {"surname", "Hartley"}, {"upn", "K823100000037"}}));
  SignInAgain();
  Start();
  std::map<std::int32_t, std::vector<std::string>> expected;
  for (const std::int32_t id : {1, 2, 3}) expected[id] = ReportWords(id);
  EXPECT_EQ(Plain(expected[2]).rfind("{Ann}\\par ", 0), 0u) << Plain(expected[2]);
  EXPECT_NE(Plain(expected[2]).find(" caf\xc3\xa9 \xf0\x9f\x98\x80 and C:\\{notes}."), std::string::npos)
      << Plain(expected[2]);
  Choose(1);
  Select(2);
  Select(3);

  plat::test::AnswerNextPath(folder_.string());
  UserScript perStudent;
  Answer(perStudent, {{"Single Word document?", core::ids::kMessageNoButton}});
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuWordSelected, kMainWindow));
  RunWaitingEvents();
  EXPECT_TRUE(perStudent.Finished());
  EXPECT_EQ(LastRtfFolder, folder_.string());
  // In the list's order: the two Amelia Hartleys, then Nwosu.
  ASSERT_EQ(OutputStudentList, (std::vector<std::int32_t>{1, 3, 2}));
  ASSERT_EQ(LastRtfFiles.size(), 3u);
  EXPECT_EQ(LastRtfFiles[1], LastRtfFiles[0].substr(0, LastRtfFiles[0].size() - 4) + " (2).rtf");
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fs::path(LastRtfFiles[i]).parent_path(), folder_);
    EXPECT_EQ(RtfWordsOf(LastRtfFiles[i]), expected[OutputStudentList[i]]) << LastRtfFiles[i];
    // Only ASCII is written; every other character as "\uN".
    const std::string bytes = core::ReadWholeFile(LastRtfFiles[i]).value_or("");
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3);
  EXPECT_EQ(core::CurrentStudentId, 1);
  EXPECT_EQ(layouts::EditorDrawingMode, 1);

  plat::test::AnswerNextPath(folder_.string());
  UserScript combined;
  Answer(combined, {{"Single Word document?", core::ids::kMessageYesButton}});
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuWordSelected, kMainWindow));
  RunWaitingEvents();
  EXPECT_TRUE(combined.Finished());
  ASSERT_EQ(LastRtfFiles.size(), 1u);
  EXPECT_EQ(fs::path(LastRtfFiles[0]).filename(),
            core::KeepAllowedCharacters(core::ReportNameById(core::CurrentReportId)) + ".rtf");
  std::vector<std::string> all;
  for (const std::int32_t id : OutputStudentList) all.insert(all.end(), expected[id].begin(), expected[id].end());
  EXPECT_EQ(RtfWordsOf(LastRtfFiles[0]), all);
  const std::string combinedFile = LastRtfFiles[0];

  // The document cannot be written (a folder stands in its place).
  fs::remove(combinedFile);
  fs::create_directory(combinedFile);
  plat::test::AnswerNextPath(folder_.string());
  mainwindow_test::Messages messages;
  messages.Answer(core::ids::kMessageYesButton);  // "Single Word document?"
  messages.Start();
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuWordAllListed, kMainWindow));
  RunWaitingEvents();
  plat::test::CancelRunLater();
  EXPECT_TRUE(LastRtfFiles.empty());
  ASSERT_EQ(messages.texts.size(), 2u);
  EXPECT_EQ(messages.texts[1].rfind("Unable to save the RTF file(s)!\x1b" "0 file(s) written, 1 could not be written.", 0),
            0u)
      << messages.texts[1];
}

// Isla (3) has no texts: the one the teacher types for her and saves just
// before a run becomes a new paragraph (kept in memory as the server's
// copy, not as a change waiting to be sent), and it is in her document
// alone; each pupil's document holds what opening that pupil shows.
TEST_F(RtfRunTest, EachPupilsDocumentHoldsTheirOwnTextsWithTheOneJustSaved) {
  Start();
  Choose(3);
  DrawReport();
  const writing::WriterBox* title = nullptr;
  for (const writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type == writing::BoxTitle) title = &box;
    if (box.type == writing::BoxReportText) {
      ASSERT_EQ(box.paragraph_id, 0);
      if (box.locked == 0 && title != nullptr) break;
    }
  }
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(plat::test::ClickGadget(title->canvas));
  RunWaitingEvents();
  ASSERT_NE(ActiveWriterBox(), nullptr);
  const std::int32_t subject = ActiveWriterBox()->subject;
  ASSERT_TRUE(plat::test::TypeText(ActiveWriterBox()->canvas, " Zanzibarwise"));
  RunWaitingEvents();
  server_.ClearRequests();
  plat::PostMenuEvent(kMainWindow, kMenuSave, 0, 0);  // the toolbar's Save
  RunWaitingEvents();
  ASSERT_EQ(server_.RequestsFor("saveparagraph").size(), 1u);
  EXPECT_TRUE(core::PendingSaveList.empty());

  std::map<std::int32_t, std::vector<std::string>> expected;
  for (const std::int32_t id : {1, 2, 4, 3}) expected[id] = ReportWords(id);
  // Isla's boxes, opened last: the text is the paragraph the server stored.
  for (const writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type == writing::BoxReportText && box.subject == subject) EXPECT_NE(box.paragraph_id, 0);
  }
  Choose(1);
  for (const std::int32_t id : {2, 3, 4}) Select(id);
  plat::test::AnswerNextPath(folder_.string());
  UserScript perPupil;
  Answer(perPupil, {{"Single Word document?", core::ids::kMessageNoButton}});
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuWordSelected, kMainWindow));
  RunWaitingEvents();
  EXPECT_TRUE(perPupil.Finished());
  ASSERT_EQ(OutputStudentList.size(), 4u);
  ASSERT_EQ(LastRtfFiles.size(), 4u);
  for (std::size_t i = 0; i < LastRtfFiles.size(); ++i) {
    const std::int32_t pupil = OutputStudentList[i];
    const std::vector<std::string> words = RtfWordsOf(LastRtfFiles[i]);
    EXPECT_EQ(words, expected[pupil]) << LastRtfFiles[i];
    EXPECT_EQ(std::count(words.begin(), words.end(), "Zanzibarwise"), pupil == 3 ? 1 : 0) << LastRtfFiles[i];
  }
}

// The pages of a PDF file as small grey pictures (poppler's pdftoppm), in
// order: two files whose pages read alike give the same pictures.
std::vector<std::string> PagePictures(const std::string& file, const fs::path& scratch) {
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  Shell("pdftoppm -r 24 -gray '" + file + "' '" + (scratch / "page").string() + "'");
  std::vector<fs::path> pages;
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  std::vector<std::string> pictures;
  for (const fs::path& page : pages) pictures.push_back(core::ReadWholeFile(page).value_or(""));
  return pictures;
}

// The administrator's program shows Amelia; then, on a colleague's
// computer, her English text gains a sentence, her attendance changes (a
// text of hers shows it) and her portrait is replaced. Each output of
// Amelia and Rahim made in that same sitting (PDF per pupil, one PDF,
// printing to a file, Text to Word, e-mail) is what a program signed in
// afresh writes: the reports as the server holds them when the run
// reaches the pupil.
TEST_F(RtfRunTest, EachOutputHoldsWhatAColleagueChangedAfterThePupilWasShown) {
  constexpr const char* kWord = "Zanzibarwise";
  reportserver::SmtpPeer peer("starttls", 0, server_.CaFile().parent_path());
  ASSERT_TRUE(peer.ready());
  ASSERT_TRUE(server_.EditRecord("students", 1, {{"email", "parents.hartley@example.net"}}));
  ASSERT_TRUE(server_.EditRecord(
      "paragraphs", 2, {{"body", "[forename] is confident with fractions and attended [attended] sessions."}}));
  ASSERT_NO_FATAL_FAILURE(MailThrough(peer));
  const auto signIn = [this] { SignInAsTheAdministrator(); };

  // What each output wrote: its files' page pictures or words, or the
  // messages' pages by address.
  using Written = std::map<std::string, std::vector<std::string>>;
  struct Row {
    const char* name;
    std::function<Written()> make;
  };
  const auto pdfPages = [this](const std::vector<std::string>& files) {
    Written written;
    for (const std::string& file : files) {
      written[fs::path(file).filename().string()] = PagePictures(file, folder_ / "pages");
    }
    return written;
  };
  bool firstEmail = true;
  const Row rows[] = {
      {"PDF per pupil",
       [&] {
         ExportPdfOfTheSelected({{"Single PDF?", core::ids::kMessageNoButton},
                                 {"Change PDF filename?", core::ids::kMessageNoButton}});
         EXPECT_EQ(LastPdfFiles.size(), 2u);
         return pdfPages(LastPdfFiles);
       }},
      {"one PDF",
       [&] {
         ExportPdfOfTheSelected({{"Single PDF?", core::ids::kMessageYesButton}});
         EXPECT_EQ(LastPdfFiles.size(), 1u);
         return pdfPages(LastPdfFiles);
       }},
      {"print to a file",
       [&] {
         const std::string file = PrintInto("printed.pdf");
         Menu(kMenuPrintSelected);
         return pdfPages({file});
       }},
      {"Text to Word",
       [&] {
         plat::test::AnswerNextPath(folder_.string());
         UserScript perPupil;
         Answer(perPupil, {{"Single Word document?", core::ids::kMessageNoButton}});
         EXPECT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuWordSelected, kMainWindow));
         RunWaitingEvents();
         EXPECT_TRUE(perPupil.Finished());
         Written written;
         for (const std::string& file : LastRtfFiles) written[fs::path(file).filename().string()] = RtfWordsOf(file);
         EXPECT_EQ(written.size(), 2u);
         return written;
       }},
      {"e-mail",
       [&] {
         Written written;
         const std::vector<std::string> messages = EmailTheSelected(peer, firstEmail);
         firstEmail = false;
         for (std::size_t i = 0; i < messages.size(); ++i) {
           const std::string address = reportserver::MessageEnvelopeTo(messages[i]);
           for (const auto& [name, data] : reportserver::MessageAttachments(messages[i]))
             written[address].push_back(name + ":" + data);
         }
         EXPECT_EQ(written.size(), 2u) << layouts::EmailLogText;
         return written;
       }},
  };

  // The administrator's sitting: Amelia shown, then the colleague's changes.
  ASSERT_NO_FATAL_FAILURE(signIn());
  DrawReport();
  const reportserver::Json logo = server_.Record("images", 1);
  ASSERT_TRUE(server_.EditRecord("paragraphs", 1,
                                 {{"body", std::string("[forename] reads widely. ") + kWord + " is her new word."}}));
  ASSERT_TRUE(server_.EditRecord("documents", 31, {{"attended", 99}}));
  ASSERT_TRUE(server_.EditRecord("images", 3, {{"graphic", logo.at("graphic")}}));
  server_.ClearRequests();
  std::map<std::string, Written> sitting;
  for (const Row& row : rows) {
    folder_ = data_.path() / "sitting" / row.name;
    fs::create_directories(folder_);
    sitting[row.name] = row.make();
  }
  bool portraitAskedFor = false;
  for (const auto& request : server_.RequestsFor("downloadimage"))
    portraitAskedFor = portraitAskedFor || request.body.value("image", "") == "3";
  EXPECT_TRUE(portraitAskedFor) << "the new portrait was never downloaded";

  // A program signed in afresh, with the same outputs for comparison.
  ASSERT_NO_FATAL_FAILURE(signIn());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    folder_ = data_.path() / "fresh" / row.name;
    fs::create_directories(folder_);
    const Written fresh = row.make();
    EXPECT_FALSE(fresh.empty());
    EXPECT_TRUE(sitting[row.name] == fresh) << row.name << ": the sitting's output is not what the server holds";
  }
  bool wordWritten = false;
  for (const auto& [file, words] : sitting["Text to Word"])
    wordWritten = wordWritten || std::count(words.begin(), words.end(), kWord) == 1;
  EXPECT_TRUE(wordWritten);
}

// The administrator's program shows Amelia; then her form tutor, in a
// second copy of the program on a computer of her own (the program as it
// ships), clicks Amelia in her list, types a sentence after her English
// with the keys and saves it through the server. The administrator, in the same
// sitting, e-mails Amelia's and Rahim's reports and makes their PDF files:
// Amelia's message and PDF differ from those made before the tutor's save,
// and each is what a program signed in afresh writes.
TEST_F(RtfRunTest, TheOutputsHoldWhatATeacherSavedInASecondCopyOfTheProgram) {
  if (const std::string missing = editor_test::ShippedColleague::Missing(); !missing.empty()) GTEST_SKIP() << missing;
  constexpr const char* kWord = "Zanzibarwise";
  // Typed after her text, where the click leaves the caret.
  const std::string sentence = std::string(" ") + kWord + " is the new word.";
  const char* const amelia = "parents.hartley@example.net";
  reportserver::SmtpPeer peer("starttls", 0, server_.CaFile().parent_path());
  ASSERT_TRUE(peer.ready());
  ASSERT_TRUE(server_.EditRecord("students", 1, {{"email", amelia}}));
  ASSERT_NO_FATAL_FAILURE(MailThrough(peer));
  const auto signIn = [this] { SignInAsTheAdministrator(); };
  const auto englishHeld = [this] {
    for (const reportserver::Json& p : server_.Records("paragraphs"))
      if (p.value("student_id", 0LL) == 1 && p.value("subject_id", 0LL) == 1 && p.value("report_id", 0LL) == 2)
        return reportserver::DecodeServerValue(p.value("body", std::string())).value_or("?");
    return std::string();
  };
  // What the administrator's outputs hold of Amelia: her message's pages
  // and the page pictures of her PDF file.
  struct Written {
    std::map<std::string, std::string> message;
    std::vector<std::string> pages;
  };
  bool firstEmail = true;
  const auto output = [&](const std::string& name) {
    Written written;
    for (const std::string& message : EmailTheSelected(peer, firstEmail))
      if (reportserver::MessageEnvelopeTo(message) == amelia) written.message = reportserver::MessageAttachments(message);
    firstEmail = false;
    folder_ = data_.path() / name;
    fs::create_directories(folder_);
    ExportPdfOfTheSelected({{"Single PDF?", core::ids::kMessageNoButton},
                            {"Change PDF filename?", core::ids::kMessageNoButton}});
    for (const std::string& file : LastPdfFiles) {
      if (fs::path(file).filename().string().find("Amelia") == std::string::npos) continue;
      written.pages = PagePictures(file, folder_ / "pages");
    }
    EXPECT_FALSE(written.message.empty()) << layouts::EmailLogText;
    EXPECT_FALSE(written.pages.empty()) << ::testing::PrintToString(LastPdfFiles);
    return written;
  };

  ASSERT_NO_FATAL_FAILURE(signIn());
  DrawReport();
  ASSERT_EQ(englishHeld().find(kWord), std::string::npos);
  const Written before = output("before");
  {
    // The tutor's own computer: her list begins with Rahim; Amelia is its
    // third row.
    editor_test::ShippedColleague tutor(server_, data_.path() / "tutor");
    const std::string failed = tutor.SignIn("hwright", "Bl\xC3\xA5" "b\xC3\xA6r-7A", 4);
    ASSERT_EQ(failed, "");
    ASSERT_EQ(tutor.TypeAndSave(2, 1, sentence), "");
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (englishHeld().find(sentence) == std::string::npos && std::chrono::steady_clock::now() < bound)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(englishHeld().find(sentence), std::string::npos)
        << "waited 30 s for the tutor's sentence to be saved; the server holds: " << englishHeld() << tutor.Logs();
  }
  // Her pages are no longer those written before the sentence came.
  const Written sitting = output("sitting");
  EXPECT_TRUE(sitting.message != before.message) << "the message sent after the tutor's save is the one before it";
  EXPECT_TRUE(sitting.pages != before.pages) << "the PDF made after the tutor's save is the one before it";

  // A program signed in afresh, with the same outputs for comparison.
  ASSERT_NO_FATAL_FAILURE(signIn());
  const Written fresh = output("fresh");
  EXPECT_TRUE(sitting.message == fresh.message) << "the message sent in the sitting is not what the server holds";
  EXPECT_TRUE(sitting.pages == fresh.pages) << "the PDF made in the sitting is not what the server holds";
}

// The teacher types into Amelia's report and has not saved; a colleague
// then saves another text for that same subject. The output run reads her
// report again, and the teacher's words are neither lost nor left out:
// her document holds them, her box still shows them and they still wait to
// be saved.
TEST_F(RtfRunTest, AnOutputRunKeepsTheTeachersWordsNotYetSaved) {
  Start();
  Choose(1);
  DrawReport();
  const writing::WriterBox* title = nullptr;
  for (const writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type == writing::BoxTitle) title = &box;
    if (box.type == writing::BoxReportText && box.locked == 0 && box.paragraph_id != 0 && title != nullptr) break;
  }
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(plat::test::ClickGadget(title->canvas));
  RunWaitingEvents();
  ASSERT_NE(ActiveWriterBox(), nullptr);
  const std::int32_t paragraph = ActiveWriterBox()->paragraph_id;
  ASSERT_NE(paragraph, 0);
  ASSERT_TRUE(plat::test::TypeText(ActiveWriterBox()->canvas, " Zanzibarwise"));
  RunWaitingEvents();
  ASSERT_TRUE(server_.EditRecord("paragraphs", paragraph, {{"body", "Written over on another computer."}}));
  server_.ClearRequests();

  plat::test::AnswerNextPath(folder_.string());
  mainwindow_test::Messages messages;  // no reader opens the one document written here
  messages.Start();
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuWordSelected, kMainWindow));
  RunWaitingEvents();
  plat::test::CancelRunLater();
  EXPECT_EQ(server_.RequestsFor("downloaddocument").size(), 1u);  // read again for the run
  ASSERT_EQ(LastRtfFiles.size(), 1u);
  const std::vector<std::string> words = RtfWordsOf(LastRtfFiles[0]);
  EXPECT_EQ(std::count(words.begin(), words.end(), "Zanzibarwise"), 1) << Plain(words);
  EXPECT_EQ(Plain(words).find("Written over"), std::string::npos) << Plain(words);
  std::string texts;
  for (const writing::WriterBox& box : writing::WriterBoxList)
    texts += std::to_string(box.paragraph_id) + ": " + box.text + "\n";
  EXPECT_NE(texts.find("Zanzibarwise"), std::string::npos) << texts;
  EXPECT_TRUE(std::any_of(core::PendingSaveList.begin(), core::PendingSaveList.end(), [](const auto& entry) {
    return entry.text.find("Zanzibarwise") != std::string::npos;
  }));
}

// The school's own letter with "[forename]", the subject keys and a
// placeholder nobody knows, merged for one student: one file, named after
// UPN, name and period.
TEST_F(RtfRunTest, TheMergeFillsTheLettersPlaceholdersWithTheStudentsTexts) {
  ASSERT_TRUE(server_.EditRecord("subjects", 1, {{"name", "English Text"}}));
  SignInAgain();
  Start();
  Choose(1);
  // A subject's texts, one straight after the other.
  std::string englishText;
  std::string mathsText;
  for (const writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type != writing::BoxPreText && box.type != writing::BoxReportText && box.type != writing::BoxPostText) {
      continue;
    }
    if (box.subject == 1) englishText += Resolved(box);
    if (box.subject == 2) mathsText += Resolved(box);
  }
  const std::vector<std::string> english = SplitWords(englishText);
  const std::vector<std::string> maths = SplitWords(mathsText);
  ASSERT_FALSE(english.empty());
  ASSERT_FALSE(maths.empty());
  const std::string letter = (folder_.parent_path() / "letter.rtf").string();
  ASSERT_TRUE(core::WriteFileAtomically(
      letter,
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\r\nDear [for{\\b ename}],\\par\r\n[English]\\par\r\n[English_Text]\\par\r\n"
      "[Mathematics]\\par\r\n[lunch money]\\par\r\n}"));

  plat::test::AnswerNextOpenFile(letter);
  plat::test::AnswerNextPath(folder_.string());
  mainwindow_test::Messages messages;  // the offscreen system opens no documents
  messages.Start();
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuMergeSelected, kMainWindow));
  RunWaitingEvents();
  plat::test::CancelRunLater();
  EXPECT_EQ(LastRtfSource, letter);
  ASSERT_EQ(LastRtfFiles.size(), 1u);
  const std::string name = fs::path(LastRtfFiles[0]).filename().string();
  EXPECT_EQ(name.rfind("K823100000037 - ", 0), 0u) << name;
  EXPECT_NE(name.find(core::ReportNameById(core::CurrentReportId) + ".rtf"), std::string::npos) << name;
  std::vector<std::string> words = {"Dear", "Amelia,"};
  words.insert(words.end(), english.begin(), english.end());
  words.insert(words.end(), english.begin(), english.end());
  words.insert(words.end(), maths.begin(), maths.end());
  words.insert(words.end(), {"[lunch", "money]"});
  EXPECT_EQ(RtfWordsOf(LastRtfFiles[0]), words);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], "No word processor could be opened.\x1bThe document was saved as:\r\r" + LastRtfFiles[0]);
}

// Group writing, and a letter that is missing, end the commands before any
// question.
TEST_F(RtfRunTest, TheCommandsRefuseInGroupWritingAndStopWithoutALetter) {
  Start();
  Choose(1);
  core::GroupWritingMode = 1;
  mainwindow_test::Messages messages;
  messages.Start();
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuWordSelected, kMainWindow));
  RunWaitingEvents();
  core::GroupWritingMode = 0;
  plat::test::AnswerNextOpenFile((folder_ / "missing.rtf").string());
  ASSERT_TRUE(plat::test::ChooseMenuItem(kBackupMenu, kMenuMergeAllListed, kMainWindow));
  RunWaitingEvents();
  plat::test::CancelRunLater();
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], "Tandemloom restriction:\x1bYou cannot print to Word whilst in Tandemloom.");
  EXPECT_TRUE(LastRtfSource.empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 0);
}

}  // namespace
