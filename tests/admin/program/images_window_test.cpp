// The Images window and the image edit window in the program as it is
// joined together, signed in as the sample school's administrator against
// the local report server: menu 120 opens the list of the school's images;
// PNG, JPEG and BMP files are loaded, shown on their kind's canvas and sent
// at the size they take there; Ok sends only a changed image; several images
// are deleted after one question and saved as PNG files; picture files
// dropped on the list, on the edit window's picture and on the School
// Details logo box are uploaded once; a window picks a logo through the
// Images window.
#include "admin/images_window_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "admin/ids.h"
#include "admin/images_requester.h"
#include "admin/images_window.h"
#include "admin/program/admin_signed_in.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "app/startup_fixture.h"
#include "app/startup_resources.h"
#include "core/ids.h"
#include "core/record_lookups.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/resource_store.h"
#include "core/whole_number.h"
#include "kit/loop_handlers.h"
#include "kit/window_banner.h"
#include "layouts/image_store.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/student_list.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "support/held_until.h"
#include "writing/writer_box.h"

namespace {

namespace fs = std::filesystem;
using namespace admin::ids;
// Named here: other test files of this program see the main window's copies of these ids.
using admin::ids::kImageEditWindow;
using admin::ids::kImagesList;
using admin::ids::kImagesWindow;
using admin::ids::kSchoolDetailsWindow;
using admin::ids::kTeacherEditWindow;
using admin::ImagesRequesterWindow;
using mainwindow::ids::kMainWindow;

// A picture file of the size, a blue square on yellow so that it is no flat
// colour.
std::string WritePicture(const fs::path& folder, std::string_view name, int width, int height,
                         plat::ImageFormat format, plat::Colour colour = plat::RGB(240, 220, 40)) {
  const int picture = plat::CreateImage(plat::kNewImage, width, height, 24, colour);
  if (plat::StartDrawing(plat::ImageOutput(picture))) {
    plat::Box(width / 4, height / 4, width / 2, height / 2, plat::RGB(30, 60, 200));
    plat::StopDrawing();
  }
  const fs::path path = folder / name;
  EXPECT_TRUE(plat::SaveImage(picture, path.string(), format)) << path;
  plat::FreeImage(picture);
  return path.string();
}

// The width and height of an uploaded graphic.
std::pair<int, int> GraphicSize(const std::string& graphic) {
  const int picture = layouts::ImageFromBase64(plat::kNewImage, graphic);
  if (picture == 0) return {0, 0};
  const std::pair<int, int> size = {plat::ImageWidth(picture), plat::ImageHeight(picture)};
  plat::FreeImage(picture);
  return size;
}

// A box of the report on screen is being drawn by its thread.
bool ABoxIsDrawn() {
  for (const writing::WriterBox& box : writing::WriterBoxList)
    if (box.busy.load() != 0) return true;
  return false;
}

// A report text's drawing thread held until `release`, and put back as it
// was when the case ends.
std::atomic<bool> release{false};
std::atomic<int> held{0};
struct HeldDrawing {
  HeldDrawing() {
    release = false;
    held = 0;
  }
  ~HeldDrawing() {
    release = true;
    for (int i = 0; i < 1000 && ABoxIsDrawn(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    layouts::DrawingThreadGate = nullptr;
    layouts::DrawingStepTimeoutMs = 10000;
  }
  HeldDrawing(const HeldDrawing&) = delete;
  HeldDrawing& operator=(const HeldDrawing&) = delete;
};

class ImagesWindows : public admin_test::AdminSignedInTest {
 protected:
  void BeforeStart() override { LoadIconsForPictures(); }
  void SetUp() override {
    AdminSignedInTest::SetUp();
    files_ = data_.path() / "pictures";
    fs::create_directories(files_);
  }
  void TearDown() override {
    for (int window : {kImagesWindow, kImageEditWindow}) core::WindowBannerTable[window] = {};
    AdminSignedInTest::TearDown();
  }

  static void ClickItem(int gadget, int item, bool control = false) {
    ASSERT_TRUE(plat::test::ClickGadgetItem(gadget, item, control)) << gadget << " " << item;
    RunWaitingEvents();
  }
  static void Drop(int gadget, const std::vector<std::string>& paths) {
    ASSERT_TRUE(plat::test::DropFiles(gadget, paths)) << gadget;
    RunWaitingEvents();
  }
  static void OpenFromTheMenu() {
    Menu(mainwindow::ids::kMenuImages);
    ASSERT_TRUE(Shown(kImagesWindow));
  }
  // The user takes the selection off every selected row (Ctrl and click).
  static void Unselect() {
    for (int i = 0; i < plat::CountGadgetItems(kImagesList); ++i)
      if ((plat::GetGadgetItemState(kImagesList, i) & plat::ItemState::kSelected) != 0) ClickItem(kImagesList, i, true);
    ASSERT_EQ(admin::ChosenImagesRow(), -1);
  }
  // The loop runs, its drawing timer with it, until the list has fetched
  // the pictures it lacks (or given up on them).
  static void WhileFetching() {
    for (int i = 0; i < 3000 && admin::ListedPicturesFetching(); ++i) {
      plat::test::Pump(10);
      RunWaitingEvents();
    }
    ASSERT_FALSE(admin::ListedPicturesFetching());
  }
  // The rows whose picture the list has not (yet) fetched.
  static std::set<int> NotDownloadedRows() {
    std::set<int> rows;
    for (int r = 0; r < plat::CountGadgetItems(kImagesList); ++r)
      if (plat::GetGadgetItemText(kImagesList, r, 2) == admin::kNotDownloadedText) rows.insert(r);
    return rows;
  }
  // A pupil's report, its first report text holding the caret.
  static void PutTheCaretInAReportText() {
    ASSERT_GT(core::StudentArrayCount, 0);
    const int y = mainwindow::StudentListHeader + mainwindow::ids::kStudentRowHeight / 2;
    for (auto action : {plat::test::MouseAction::kMove, plat::test::MouseAction::kLeftDown,
                        plat::test::MouseAction::kLeftUp})
      ASSERT_TRUE(plat::test::CanvasMouse(mainwindow::ids::kStudentListCanvas, action, 60, y));
    RunWaitingEvents();
    DrawReport();
    writing::WriterBox* title = nullptr;
    for (writing::WriterBox& box : writing::WriterBoxList) {
      if (box.type == writing::BoxTitle) title = &box;
      if (box.type == writing::BoxReportText && box.locked == 0 && title != nullptr) break;
    }
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(plat::test::ClickGadget(title->canvas));
    RunWaitingEvents();
    ASSERT_NE(mainwindow::ActiveWriterBox(), nullptr);
  }

  // A key typed: the box's drawing thread holds it past the drawing time-out
  // ("Drawing timeout for 1 thread:" answered No), the drawing timer running.
  static void TypeAndHoldItsDrawing(mainwindow_test::Messages& messages) {
    core::Settings.RenderThreadedEnabled = 1;
    layouts::DrawingStepTimeoutMs = 200;
    layouts::DrawingThreadGate = [](const writing::WriterBox& box) {
      if (box.type != writing::BoxReportText || held.exchange(1) != 0) return;
      reportserver::HoldUntilReleased(release, "the held drawing");
    };
    messages.Answer(core::ids::kMessageNoButton);
    ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas, "."));
    for (int i = 0; i < 500 && !(held.load() != 0 && messages.Saw("Drawing timeout")); ++i) {
      plat::test::Pump(10);
      RunWaitingEvents();
    }
    ASSERT_TRUE(messages.Saw("Drawing timeout"));
    ASSERT_TRUE(ABoxIsDrawn());
  }

  static int Row(std::string_view name) {
    for (int i = 0; i < plat::CountGadgetItems(kImagesList); ++i)
      if (plat::GetGadgetItemText(kImagesList, i, 0) == name) return i;
    return -1;
  }
  // Add, Load the file, choose the kind and press Ok: the upload's body.
  void AddImage(const std::string& path, int kind) {
    Click(kImagesAddButton);
    ASSERT_TRUE(Shown(kImageEditWindow));
    plat::test::AnswerNextOpenFile(path);
    Click(kImageEditLoadButton);
    ASSERT_TRUE(plat::test::ChangeGadgetState(kImageEditType, kind));
    RunWaitingEvents();
  }

  fs::path files_;
};

TEST_F(ImagesWindows, MenuOpensTheListOfTheSchoolsImages) {
  OpenFromTheMenu();
  EXPECT_EQ(ImagesRequesterWindow, kMainWindow);
  EXPECT_EQ(plat::CountGadgetItems(kImagesList), 3);
  const int logo = Row("School logo");
  ASSERT_GE(logo, 0);
  EXPECT_EQ(plat::GetGadgetItemData(kImagesList, logo), 1);
  EXPECT_EQ(plat::GetGadgetItemText(kImagesList, logo, 1), "Logo");
  EXPECT_EQ(plat::GetGadgetItemText(kImagesList, Row("Portrait K823100000037"), 4), "115");
  EXPECT_EQ(plat::GetGadgetItemText(kImagesList, logo, 8), core::UsernameById(1));
  // Managing the images needs no Ok or Cancel.
  EXPECT_FALSE(plat::test::IsGadgetShown(kImagesOkButton));
  EXPECT_FALSE(plat::test::IsGadgetShown(kImagesCancelButton));
  // Closing gives the Images window back to the next user.
  ASSERT_TRUE(plat::test::CloseWindowBox(kImagesWindow));
  RunWaitingEvents();
  EXPECT_EQ(ImagesRequesterWindow, 0);
}

// The list shows at once, each picture not held here "not downloaded"; the
// pictures come one at a time after it, and each row then gives its own
// width and height (the sample school's pictures are 24 x 24, 40 x 12 and
// 12 x 16). Filled again, the list takes them from the local copies the
// downloads left, without a request.
TEST_F(ImagesWindows, TheListShowsAtOnceAndGivesEachImagesOwnSizeAfter) {
  const std::size_t before = Sent("downloadimage").size();
  OpenFromTheMenu();
  ASSERT_EQ(plat::CountGadgetItems(kImagesList), 3);
  // Shown before the pictures: the drawing timer's ticks that came with the
  // opening have sent the first download at most.
  EXPECT_LE(Sent("downloadimage").size(), before + 1);
  int missing = 0;
  for (int row = 0; row < 3; ++row) {
    const bool notHere = plat::GetGadgetItemText(kImagesList, row, 2) == admin::kNotDownloadedText;
    if (notHere) ++missing;
    EXPECT_EQ(plat::GetGadgetItemText(kImagesList, row, 3).empty(), notHere) << row;
  }
  EXPECT_GT(missing, 0);
  const auto sizesShown = [this] {
    for (const auto& [name, width, height] : {std::tuple{"School logo", "24", "24"},
                                              std::tuple{"Head teacher signature", "40", "12"},
                                              std::tuple{"Portrait K823100000037", "12", "16"}}) {
      const int row = Row(name);
      ASSERT_GE(row, 0) << name;
      EXPECT_EQ(plat::GetGadgetItemText(kImagesList, row, 2), width) << name;
      EXPECT_EQ(plat::GetGadgetItemText(kImagesList, row, 3), height) << name;
    }
  };
  WhileFetching();
  sizesShown();
  // One download each, one at a time.
  const auto sent = Sent("downloadimage");
  EXPECT_EQ(sent.size(), before + static_cast<std::size_t>(missing));
  std::set<std::string> asked;
  for (std::size_t i = before; i < sent.size(); ++i) EXPECT_TRUE(asked.insert(sent[i].body.value("image", "")).second);
  EXPECT_TRUE(messages_.texts.empty());

  // Refresh reads the list again, and with it every picture is made anew.
  Click(kImagesRefreshButton);
  sizesShown();
  WhileFetching();
  EXPECT_EQ(Sent("downloadimage").size(), sent.size());
}

// Whatever the server does with every image download, the list fills, the
// failure is told once (not once per image), and a refill neither asks
// again for an image that failed nor tells it again.
TEST_F(ImagesWindows, FailedDownloadsAreToldOnceAndNotAskedForAgain) {
  struct Case {
    const char* what;
    reportserver::Fault fault;
    bool refresh;
  };
  const Case cases[] = {
      // The request fails (each one tried 11 times): the fetching ends.
      {"HTTP 500", reportserver::Fault::Status(500), true},
      // Each reply is unusable: every image is tried, and told once.
      {"refused", reportserver::Fault::Refusal("No such image"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case a run of its own.
    admin::EndListedPictures();
    if (Shown(kImagesWindow)) ASSERT_TRUE(plat::test::CloseWindowBox(kImagesWindow));
    RunWaitingEvents();
    server_.ClearFaults();
    server_.AddFault("downloadimage", reportserver::Fault(c.fault).Always());
    server_.ClearRequests();
    const std::size_t told = messages_.texts.size();
    OpenFromTheMenu();
    EXPECT_EQ(plat::CountGadgetItems(kImagesList), 3);
    WhileFetching();
    EXPECT_EQ(messages_.texts.size(), told + 1);
    EXPECT_EQ(plat::CountGadgetItems(kImagesList), 3);
    std::set<std::string> asked;
    for (const auto& request : Sent("downloadimage")) asked.insert(request.body.value("image", ""));
    EXPECT_FALSE(asked.empty());
    for (int row = 0; row < 3; ++row) {
      const std::string id = std::to_string(plat::GetGadgetItemData(kImagesList, row));
      if (asked.contains(id)) EXPECT_EQ(plat::GetGadgetItemText(kImagesList, row, 2), admin::kNotDownloadedText);
    }
    if (!c.refresh) continue;
    const std::size_t sent = Sent("downloadimage").size();
    Click(kImagesRefreshButton);
    EXPECT_EQ(plat::CountGadgetItems(kImagesList), 3);
    WhileFetching();
    EXPECT_EQ(messages_.texts.size(), told + 1);
    const auto again = Sent("downloadimage");
    for (std::size_t i = sent; i < again.size(); ++i) EXPECT_FALSE(asked.contains(again[i].body.value("image", "")));
  }
  server_.ClearFaults();
}

// The drawing threads read the image table: the list's pictures go into it
// only while none draws. A report box that its thread holds past the
// drawing time-out keeps them waiting; they come once the thread has ended.
TEST_F(ImagesWindows, ListedPicturesWaitWhileADrawingThreadDraws) {
  const HeldDrawing restore;
  ASSERT_NO_FATAL_FAILURE(PutTheCaretInAReportText());

  // The list shows while its pictures are slow to come.
  server_.AddFault("downloadimage", reportserver::Fault::Delay(600).Always());
  OpenFromTheMenu();
  const std::set<int> missing = NotDownloadedRows();
  ASSERT_FALSE(missing.empty());

  ASSERT_NO_FATAL_FAILURE(TypeAndHoldItsDrawing(messages_));
  std::vector<int> pictures;
  for (const core::ImageRecord& image : core::ImageTable) pictures.push_back(image.picture);

  // The drawing timer runs on while the thread draws, well past the
  // answers' delay: nothing goes into the table.
  for (int i = 0; i < 150; ++i) {
    plat::test::Pump(10);
    RunWaitingEvents();
  }
  EXPECT_EQ(NotDownloadedRows(), missing);
  for (std::size_t i = 0; i < pictures.size(); ++i) ASSERT_EQ(core::ImageTable[i].picture, pictures[i]) << i;
  EXPECT_TRUE(admin::ListedPicturesFetching());

  release = true;
  for (int i = 0; i < 1000 && ABoxIsDrawn(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  WhileFetching();
  EXPECT_TRUE(NotDownloadedRows().empty());
  server_.ClearFaults();
}

// The list's Refresh reads the image list again into the table: it waits
// until the held drawing thread has ended (asking about threaded drawing
// once past the time-out), and then every picture comes again.
TEST_F(ImagesWindows, RefreshWaitsWhileADrawingThreadDraws) {
  const HeldDrawing restore;
  ASSERT_NO_FATAL_FAILURE(PutTheCaretInAReportText());
  OpenFromTheMenu();
  WhileFetching();
  ASSERT_TRUE(NotDownloadedRows().empty());
  ASSERT_NO_FATAL_FAILURE(TypeAndHoldItsDrawing(messages_));

  // The thread ends 700 ms after the Refresh is clicked.
  std::atomic<bool> ended{false};
  std::thread ender([&ended] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ended = true;
    release = true;
  });
  const auto timeouts = [this] {
    return std::count_if(messages_.texts.begin(), messages_.texts.end(),
                         [](const std::string& text) { return text.find("Drawing timeout") != std::string::npos; });
  };
  const auto asked = timeouts();
  messages_.Answer(core::ids::kMessageNoButton);
  const bool clicked = plat::test::ClickGadget(kImagesRefreshButton);
  RunWaitingEvents();
  const bool endedFirst = ended.load();
  ender.join();
  ASSERT_TRUE(clicked);
  EXPECT_TRUE(endedFirst) << "the image list was read while a drawing thread drew";
  EXPECT_EQ(timeouts(), asked + 1);
  EXPECT_FALSE(ABoxIsDrawn());
  WhileFetching();
  EXPECT_TRUE(NotDownloadedRows().empty());
  EXPECT_GT(plat::CountGadgetItems(kImagesList), 0);
}

// Each kind's canvas, and the picture sent at the size it takes there.
TEST_F(ImagesWindows, LoadedFilesAreSentAtTheirKindsCanvasSize) {
  struct Case {
    std::string_view file;
    plat::ImageFormat format;
    int width, height, kind;
    int canvasW, canvasH;
    int sentW, sentH;
  };
  const Case cases[] = {
      {"big.png", plat::ImageFormat::kPng, 3000, 2000, 0, 1052, 701, 1052, 701},
      {"screen.bmp", plat::ImageFormat::kBmp, 1024, 768, 0, 931, 698, 931, 698},
      {"face.jpg", plat::ImageFormat::kJpeg, 200, 400, 3, 345, 423, 345, 423},
      {"crest.png", plat::ImageFormat::kPng, 100, 50, 1, 372, 344, 372, 186},
      {"sign.jpg", plat::ImageFormat::kJpeg, 932, 456, 2, 466, 228, 466, 228},
  };
  OpenFromTheMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file));
    const std::string path = WritePicture(files_, c.file, c.width, c.height, c.format);
    AddImage(path, c.kind);
    EXPECT_EQ(plat::GetGadgetText(kImageEditName), c.file);
    EXPECT_EQ(plat::GetGadgetText(kImageEditWidthText), "Image Width:" + std::to_string(c.width));
    EXPECT_EQ(plat::GetGadgetText(kImageEditHeightText), "Image Height:" + std::to_string(c.height));
    EXPECT_EQ(plat::GadgetWidth(kImageEditCanvas), c.canvasW);
    EXPECT_EQ(plat::GadgetHeight(kImageEditCanvas), c.canvasH);
    if (c.kind == 3) EXPECT_NEAR(admin::ImageEditZoom, 423.0 / 400.0, 1e-9);
    const std::size_t before = Sent("uploadimage").size();
    messages_.Answer(core::ids::kMessageNoButton);  // "Do you want to add another?"
    Click(kImageEditOkButton);
    ASSERT_EQ(Sent("uploadimage").size(), before + 1);
    const auto body = Sent("uploadimage").back().body;
    EXPECT_FALSE(body.contains("old"));
    EXPECT_EQ(body.value("name", ""), c.file);
    EXPECT_EQ(body.value("imagetype", ""), std::to_string(c.kind));
    EXPECT_EQ(GraphicSize(body.value("graphic", "")), std::make_pair(c.sentW, c.sentH));
    EXPECT_FALSE(Shown(kImageEditWindow));
    EXPECT_GE(Row(c.file), 0);
  }
  EXPECT_TRUE(messages_.Saw("Do you want to add another?"));
  // A portrait keeps white where the picture does not reach the box's sides.
  const int portrait = layouts::ImageFromBase64(plat::kNewImage, Sent("uploadimage")[2].body.value("graphic", ""));
  ASSERT_NE(portrait, 0);
  EXPECT_EQ(plat::ImagePixel(portrait, 2, 200) & 0xFFFFFF, plat::kWhite & 0xFFFFFF);
  plat::FreeImage(portrait);
}

TEST_F(ImagesWindows, OkSendsOnlyAChangedImage) {
  OpenFromTheMenu();
  ClickItem(kImagesList, Row("School logo"));
  Click(kImagesEditButton);
  ASSERT_TRUE(Shown(kImageEditWindow));
  EXPECT_EQ(plat::GetGadgetText(kImageEditName), "School logo");
  EXPECT_EQ(plat::GetGadgetState(kImageEditType), 1);
  Click(kImageEditOkButton);
  EXPECT_TRUE(Sent("uploadimage").empty());
  EXPECT_FALSE(Shown(kImageEditWindow));

  // Only the offset changed: the image is sent as a change of image 1.
  ASSERT_TRUE(plat::test::DoubleClickGadgetItem(kImagesList, Row("School logo")));
  RunWaitingEvents();
  ASSERT_TRUE(Shown(kImageEditWindow));
  TypeOver(kImageEditOffsetX, "12");
  const std::int32_t typed = 12;
  Click(kImageEditOkButton);
  ASSERT_EQ(Sent("uploadimage").size(), 1u);
  const auto body = Sent("uploadimage")[0].body;
  EXPECT_EQ(body.value("old", ""), "1");
  EXPECT_EQ(body.value("offsetx", ""), std::to_string(typed));
  EXPECT_EQ(body.value("name", ""), "School logo");
  EXPECT_FALSE(body.value("graphic", "").empty());
  EXPECT_FALSE(Shown(kImageEditWindow));
  EXPECT_EQ(core::ImageTable[static_cast<std::size_t>(layouts::FindImageIndexById(1))].offsetx, typed);

  // The resize values are sent as typed.
  ASSERT_TRUE(plat::test::DoubleClickGadgetItem(kImagesList, Row("School logo")));
  RunWaitingEvents();
  EXPECT_EQ(plat::GetGadgetText(kImageEditOffsetX), "12");
  TypeOver(kImageEditResizeW, "200");
  TypeOver(kImageEditResizeH, "150");
  Click(kImageEditOkButton);
  ASSERT_EQ(Sent("uploadimage").size(), 2u);
  EXPECT_EQ(Sent("uploadimage")[1].body.value("resizex", ""), "200");
  EXPECT_EQ(Sent("uploadimage")[1].body.value("resizey", ""), "150");
  EXPECT_EQ(Sent("uploadimage")[1].body.value("offsetx", ""), "12");

  // Edit without a selected row.
  Unselect();
  Click(kImagesEditButton);
  EXPECT_TRUE(messages_.Saw("Nothing selected"));
  EXPECT_FALSE(Shown(kImageEditWindow));
}

// A failed upload keeps the picture for another try; an image without a
// name or a picture is not sent.
TEST_F(ImagesWindows, FailedUploadKeepsThePictureAndEmptyImagesAreRefused) {
  OpenFromTheMenu();
  Click(kImagesAddButton);
  ASSERT_TRUE(plat::test::TypeText(kImageEditName, "Nothing yet"));
  RunWaitingEvents();
  Click(kImageEditOkButton);
  EXPECT_TRUE(messages_.Saw("Please load a picture for the image."));
  EXPECT_TRUE(Sent("uploadimage").empty());
  EXPECT_TRUE(Shown(kImageEditWindow));
  Click(kImageEditCancelButton);

  const std::string path = WritePicture(files_, "crest.png", 300, 200, plat::ImageFormat::kPng);
  AddImage(path, 1);
  TypeOver(kImageEditName, "");
  ASSERT_TRUE(plat::test::TypeText(kImageEditName, "  "));
  RunWaitingEvents();
  Click(kImageEditOkButton);
  EXPECT_TRUE(messages_.Saw("Please give the image a name."));
  EXPECT_TRUE(Sent("uploadimage").empty());
  TypeOver(kImageEditName, "Crest");

  server_.AddFault("uploadimage", reportserver::Fault::Status(503));
  Click(kImageEditOkButton);
  EXPECT_TRUE(messages_.Saw("Unable to add image."));
  EXPECT_TRUE(Shown(kImageEditWindow));
  messages_.Answer(core::ids::kMessageNoButton);
  Click(kImageEditOkButton);
  const auto sent = Sent("uploadimage");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(GraphicSize(sent.back().body.value("graphic", "")), std::make_pair(372, 248));
  EXPECT_FALSE(Shown(kImageEditWindow));
  EXPECT_GE(layouts::FindImageIndexByName("Crest"), 0);
}

TEST_F(ImagesWindows, ThreeImagesAreDeletedAfterOneQuestion) {
  OpenFromTheMenu();
  Click(kImagesDeleteButton);
  EXPECT_TRUE(messages_.Saw("Nothing selected"));
  for (int i = 0; i < 3; ++i) ClickItem(kImagesList, i, true);
  messages_.Answer(core::ids::kMessageYesButton);
  const std::size_t downloads = Sent("getimages").size();
  Click(kImagesDeleteButton);
  EXPECT_TRUE(messages_.Saw("delete 3 images"));
  EXPECT_EQ(Sent("deleteimage").size(), 3u);
  EXPECT_EQ(Sent("getimages").size(), downloads + 1);
  EXPECT_EQ(plat::CountGadgetItems(kImagesList), 0);
  EXPECT_EQ(core::ImageTable[0].id, 0);
}

TEST_F(ImagesWindows, SaveAsWritesThePicturesAsPng) {
  OpenFromTheMenu();
  const int logo = Row("School logo");
  // The picture is made when the image is first shown.
  layouts::FetchImageById(core::LoginUsername, core::LoginPassword, 1, 0, 0);
  ClickItem(kImagesList, logo);
  const fs::path target = files_ / "logo.png";
  messages_.Answer(core::ids::kMessageYesButton);
  plat::test::AnswerNextSaveFile(target.string());
  Click(kImagesSaveAsButton);
  EXPECT_TRUE(messages_.Saw("save 1 image locally"));
  std::ifstream file(target, std::ios::binary);
  std::string head(8, '\0');
  ASSERT_TRUE(file.read(head.data(), 8));
  EXPECT_EQ(plat::DetectImageFormat(head), plat::ImageFormat::kPng);
}

// Files dropped on the list are uploaded as images; the same file dropped
// again is not sent again, a changed one replaces its image.
TEST_F(ImagesWindows, FilesDroppedOnTheListAreUploadedOnce) {
  OpenFromTheMenu();
  const std::string a = WritePicture(files_, "a.png", 60, 40, plat::ImageFormat::kPng);
  const std::string b = WritePicture(files_, "b.jpg", 80, 60, plat::ImageFormat::kJpeg);
  const std::string notAPicture = (files_ / "notes.txt").string();
  std::ofstream(notAPicture) << "not a picture";
  Drop(kImagesList, {a, notAPicture, b});
  ASSERT_EQ(Sent("uploadimage").size(), 2u);
  EXPECT_EQ(Sent("uploadimage")[0].body.value("name", ""), "a.png");
  EXPECT_EQ(Sent("uploadimage")[0].body.value("imagetype", ""), "0");
  EXPECT_GE(Row("a.png"), 0);
  EXPECT_GE(Row("b.jpg"), 0);

  Drop(kImagesList, {a});
  EXPECT_EQ(Sent("uploadimage").size(), 2u);

  const std::int32_t id = core::ImageTable[static_cast<std::size_t>(layouts::FindImageIndexByName("a.png"))].id;
  WritePicture(files_, "a.png", 60, 40, plat::ImageFormat::kPng, plat::RGB(10, 200, 10));
  Drop(kImagesList, {a});
  ASSERT_EQ(Sent("uploadimage").size(), 3u);
  EXPECT_EQ(Sent("uploadimage")[2].body.value("old", ""), std::to_string(id));
}

TEST_F(ImagesWindows, DropsNeedTheAdministratorAndTheCurrentPeriod) {
  OpenFromTheMenu();
  const std::string a = WritePicture(files_, "a.png", 60, 40, plat::ImageFormat::kPng);
  core::UserIsAdministrator = 0;
  Drop(kImagesList, {a});
  core::UserIsAdministrator = 1;
  EXPECT_TRUE(messages_.Saw("Only the Administrator can add images."));
  core::CurrentReportId = core::SchoolDetails.report + 1;
  Drop(kImagesList, {a});
  core::CurrentReportId = core::SchoolDetails.report;
  EXPECT_TRUE(messages_.Saw("You cannot drag 'n' drop to past reports."));
  EXPECT_TRUE(Sent("uploadimage").empty());
  // A refused upload is told and nothing is taken from an older image.
  server_.AddFault("uploadimage", reportserver::Fault::Status(503));
  Drop(kImagesList, {a});
  EXPECT_TRUE(messages_.Saw("Unable to add image."));
  EXPECT_LT(Row("a.png"), 0);
}

TEST_F(ImagesWindows, PictureDroppedOnTheEditWindowIsLoaded) {
  OpenFromTheMenu();
  Click(kImagesAddButton);
  const std::string first = WritePicture(files_, "first.png", 640, 480, plat::ImageFormat::kPng);
  const std::string second = WritePicture(files_, "second.png", 30, 30, plat::ImageFormat::kPng);
  Drop(kImageEditCanvas, {first, second});
  EXPECT_EQ(plat::GetGadgetText(kImageEditName), "first.png");
  EXPECT_EQ(plat::GetGadgetText(kImageEditWidthText), "Image Width:640");
  EXPECT_EQ(plat::GetGadgetData(kImageEditOkButton), 1);
  EXPECT_EQ(mainwindow::LastImageFile, first);
  messages_.Answer(core::ids::kMessageNoButton);
  Click(kImageEditOkButton);
  ASSERT_EQ(Sent("uploadimage").size(), 1u);
  EXPECT_EQ(GraphicSize(Sent("uploadimage")[0].body.value("graphic", "")), std::make_pair(640, 480));
}

// The School Details window asks the Images window for its logo: a stand-in
// with the window's select button and logo box.
class LogoPicking : public ImagesWindows {
 protected:
  void SetUp() override {
    ImagesWindows::SetUp();
    plat::GadgetListScope keep;
    ASSERT_GE(plat::OpenWindow(kSchoolDetailsWindow, 0, 0, 600, 400, "School Details", plat::WindowFlag::kCentreScreen,
                               kMainWindow),
              0);
    plat::ButtonGadget(kSchoolLogoButton, 10, 10, 200, 25, "Select school logo");
    plat::ImageGadget(kSchoolLogoImage, 10, 40, 278, 257, -1);
    plat::EnableGadgetFileDrop(kSchoolLogoImage);
  }
};

TEST_F(LogoPicking, OkHandsTheChosenLogoBack) {
  mainwindow::PickImageFor(kSchoolDetailsWindow, 1);
  RunWaitingEvents();
  ASSERT_TRUE(Shown(kImagesWindow));
  EXPECT_TRUE(plat::test::IsGadgetShown(kImagesOkButton));
  EXPECT_TRUE(plat::GetWindowTitle(kSchoolDetailsWindow).empty());  // disabled meanwhile
  // Logos and images of no kind only.
  EXPECT_EQ(plat::CountGadgetItems(kImagesList), 1);
  // The menu's Images command waits for the pick to end.
  ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kAdminMenu, mainwindow::ids::kMenuImages, kMainWindow));
  RunWaitingEvents();
  EXPECT_TRUE(messages_.Saw("Images system being used by another window"));

  ClickItem(kImagesList, Row("School logo"));
  Click(kImagesOkButton);
  EXPECT_EQ(plat::GetGadgetData(kSchoolLogoButton), 1);
  EXPECT_EQ(plat::ImageWidth(kSchoolLogoBoxImage), 278);
  EXPECT_EQ(plat::ImageHeight(kSchoolLogoBoxImage), 257);
  EXPECT_FALSE(Shown(kImagesWindow));
  EXPECT_EQ(ImagesRequesterWindow, 0);
  EXPECT_FALSE(plat::GetWindowTitle(kSchoolDetailsWindow).empty());

  // Ok without a row: no logo.
  mainwindow::PickImageFor(kSchoolDetailsWindow, 1);
  Unselect();
  Click(kImagesOkButton);
  EXPECT_TRUE(messages_.Saw("Nothing selected, image set to blank."));
  EXPECT_EQ(plat::GetGadgetData(kSchoolLogoButton), 0);
  // Cancel leaves the logo as it is.
  mainwindow::PickImageFor(kSchoolDetailsWindow, 1);
  ClickItem(kImagesList, Row("School logo"));
  Click(kImagesCancelButton);
  EXPECT_EQ(plat::GetGadgetData(kSchoolLogoButton), 0);
  EXPECT_EQ(ImagesRequesterWindow, 0);
}

TEST_F(LogoPicking, FileDroppedOnTheLogoBoxBecomesTheLogo) {
  const std::string crest = WritePicture(files_, "crest.png", 120, 100, plat::ImageFormat::kPng);
  Drop(kSchoolLogoImage, {crest});
  ASSERT_EQ(Sent("uploadimage").size(), 1u);
  EXPECT_EQ(Sent("uploadimage")[0].body.value("imagetype", ""), "0");
  const int index = layouts::FindImageIndexByName("crest.png");
  ASSERT_GE(index, 0);
  EXPECT_EQ(plat::GetGadgetData(kSchoolLogoButton), core::ImageTable[static_cast<std::size_t>(index)].id);
  EXPECT_EQ(plat::ImageWidth(kSchoolLogoBoxImage), 278);
  // Dropped again: nothing is sent, the box keeps the same image.
  Drop(kSchoolLogoImage, {crest});
  EXPECT_EQ(Sent("uploadimage").size(), 1u);
  EXPECT_EQ(plat::GetGadgetData(kSchoolLogoButton), core::ImageTable[static_cast<std::size_t>(index)].id);
  // An image of no kind is offered to every picker; a signature only to
  // the signature's.
  mainwindow::PickImageFor(kTeacherEditWindow, 2);
  EXPECT_GE(Row("crest.png"), 0);
  EXPECT_GE(Row("Head teacher signature"), 0);
  EXPECT_LT(Row("School logo"), 0);
  Click(kImagesCancelButton);
  mainwindow::PickImageFor(kSchoolDetailsWindow, 1);
  EXPECT_GE(Row("crest.png"), 0);
  EXPECT_LT(Row("Head teacher signature"), 0);
  Click(kImagesCancelButton);
}

}  // namespace
