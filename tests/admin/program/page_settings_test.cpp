// The Fonts and Colours and the Format and page settings windows in the
// program as it is joined together, signed in as the sample school's
// administrator with a pupil's report open and drawn: each window opens from
// its Admin menu command and blocks the main window; a change reaches the
// open report at once (the boxes the change concerns are drawn or fitted
// again, the editor laid out); the millimetre fields and the track bars
// agree; Cancel puts back what the window changed and sends nothing; Ok sends
// the whole school details ('updatedetails' in the local server's log) and
// closes the window only once the server took them.
#include "admin/page_settings_events.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "admin/ids.h"
#include "admin/page_settings.h"
#include "admin/program/admin_signed_in.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "core/records.h"
#include "core/settings_drafts.h"
#include "core/terminology.h"
#include "kit/window_banner.h"
#include "layouts/fonts.h"
#include "mainwindow/ids.h"
#include "platform/font.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "writing/writer_box.h"

namespace {

using namespace admin::ids;
// Named here: other test files of this program see the main window's copies of these ids.
using admin::ids::kBorderPage0Box;
using admin::ids::kBorderPages1Box;
using mainwindow::ids::kMainWindow;
namespace sf = core::school_font;

constexpr int kReportEntry = 4;     // "Report:"
constexpr int kHeaderEntry = 0;     // "Header:"
constexpr int kFooterEntry = 6;     // "Footer:"
constexpr int kSignatureEntry = 12;  // "Signature:"

class PageSettingsRun : public admin_test::AdminSignedInTest {
 protected:
  void SetUp() override {
    AdminSignedInTest::SetUp();
    DrawReport();
    requests_ = server_.RequestsFor("updatedetails").size();
  }
  void TearDown() override {
    for (int window : {kFontsAndColoursWindow, kPageSettingsWindow})
      core::WindowBannerTable[static_cast<std::size_t>(window)] = {};
    core::FontsWindowOpen = 0;
    core::PageSettingsDraftLoaded = 0;
    core::SchoolDetails = {};
    core::BuildBilingualNameMap(0);
    AdminSignedInTest::TearDown();
  }

  // A check box whose caption is shorter than the box: the user tabs to it
  // and presses the space bar.
  static void Tick(int box) {
    ASSERT_TRUE(plat::test::TypeText(box, ""));
    ASSERT_TRUE(plat::test::PressKey(plat::GadgetWindow(box), plat::Key::kSpace));
    RunWaitingEvents();
  }
  static void Move(int gadget, int state) {
    ASSERT_TRUE(plat::test::ChangeGadgetState(gadget, state)) << gadget;
    RunWaitingEvents();
  }
  // The user selects the field's text, types over it and moves on to the
  // next field.
  static void TypeInto(int field, std::string_view text, int next) {
    Retype(field, text);
    ASSERT_TRUE(plat::test::TypeText(next, ""));
    RunWaitingEvents();
  }

  // The events waiting but the drawing timer's: what the report asks to
  // have drawn again is seen before the next drawing step draws it.
  static void RunWaitingEventsButDrawing() {
    for (const plat::Event& e : plat::test::TakeAllEvents())
      if (e.kind != plat::EventKind::kTimer) mainwindow::DispatchEvent(e);
  }
  static void ClickBeforeDrawing(int gadget) {
    ASSERT_TRUE(plat::test::ClickGadget(gadget)) << gadget;
    RunWaitingEventsButDrawing();
  }
  // The types of the boxes waiting to be drawn again.
  static std::map<std::int32_t, int> Undrawn() {
    std::map<std::int32_t, int> types;
    for (const writing::WriterBox& box : writing::WriterBoxList)
      if (box.drawn == 0) ++types[box.type];
    return types;
  }
  static bool NoneDrawn() {
    for (const writing::WriterBox& box : writing::WriterBoxList)
      if (box.drawn != 0) return false;
    return true;
  }
  static int Count(std::int32_t type) {
    int n = 0;
    for (const writing::WriterBox& box : writing::WriterBoxList) n += box.type == type ? 1 : 0;
    return n;
  }
  static const std::string& Spec(int key) { return core::SchoolDetails.fonts[static_cast<std::size_t>(key)].spec; }

  // The settings text of the last 'updatedetails', by key.
  std::map<std::string, std::string> SentSettings() const {
    std::map<std::string, std::string> settings;
    const auto sent = server_.RequestsFor("updatedetails");
    if (sent.empty()) return settings;
    const std::string vars = sent.back().body.value("vars", "");
    std::size_t start = 0;
    while (start < vars.size()) {
      std::size_t end = vars.find('\r', start);
      if (end == std::string::npos) end = vars.size();
      const std::string line = vars.substr(start, end - start);
      if (const std::size_t eq = line.find('='); eq != std::string::npos)
        settings[line.substr(0, eq)] = line.substr(eq + 1);
      start = end + 1;
    }
    return settings;
  }
  std::size_t NewRequests() const { return server_.RequestsFor("updatedetails").size() - requests_; }

  static void ExpectOpen(int window, bool open) {
    EXPECT_EQ(plat::IsWindow(window) && !plat::IsWindowHidden(window), open) << window;
    EXPECT_EQ(plat::IsWindowDisabled(kMainWindow), open);
  }

  std::size_t requests_ = 0;
};

TEST_F(PageSettingsRun, FontsAndColoursOpensFilledFromTheSchoolDetails) {
  ASSERT_FALSE(writing::WriterBoxList.empty());
  core::SchoolDetails.fonts[sf::signaturef].spec = "Times New Roman,12,i,#102030";
  core::SchoolDetails.border1 = 5;
  core::SchoolDetails.bullet = 3;
  Menu(mainwindow::ids::kMenuFontsAndColours);
  ExpectOpen(kFontsAndColoursWindow, true);
  EXPECT_EQ(core::FontsWindowOpen, 1);
  EXPECT_EQ(core::WindowBannerTable[kFontsAndColoursWindow].caption, "Fonts and Colours");
  EXPECT_EQ(plat::WindowWidth(kFontsAndColoursWindow), 850);
  EXPECT_EQ(plat::WindowHeight(kFontsAndColoursWindow), 545);
  for (int k = 0; k < kFontEntryCount; ++k) {
    EXPECT_EQ(plat::GetGadgetText(kFontPreviewFirst + k), admin::kFontSampleText) << k;
    EXPECT_EQ(plat::GetGadgetColour(kFontPreviewFirst + k, plat::ColourKind::kBack), 0xFFFFFF) << k;
  }
  // The signature is the entry after the grades, in its face and colour.
  const int preview = kFontPreviewFirst + kSignatureEntry;
  EXPECT_EQ(plat::test::GadgetFontFamily(preview), "Liberation Serif");
  EXPECT_EQ(plat::GetGadgetColour(preview, plat::ColourKind::kFront), 0x302010);
  EXPECT_EQ(plat::GetGadgetState(kBorderPages1Box), 1);
  EXPECT_EQ(plat::GetGadgetState(kBulletCombo), 3);
  EXPECT_EQ(plat::CountGadgetItems(kBulletCombo), kBulletCount);
  EXPECT_EQ(plat::GetGadgetState(kBoxWidthSpin), core::SchoolDetails.boxw);
  EXPECT_EQ(plat::GetGadgetData(kBoxAreaSwatch), core::SchoolDetails.boxb);

  // The window grows only in height, its rows' scroll area with it.
  plat::ResizeWindow(kFontsAndColoursWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 850, 700);
  RunWaitingEvents();
  EXPECT_EQ(plat::GadgetHeight(kFontsScrollArea), 700 - 81);
}

// Each change reaches the open report at once, as far as it concerns it;
// Cancel then puts back every font and setting and redraws the report, and
// nothing is sent.
TEST_F(PageSettingsRun, FontChangesReachTheReportAndCancelPutsEverythingBack) {
  const core::SchoolDetailsRecord before = core::SchoolDetails;
  ASSERT_GT(Count(writing::BoxReportText), 0);
  ASSERT_GT(Count(writing::BoxHeader), 0);
  Menu(mainwindow::ids::kMenuFontsAndColours);
  DrawReport();

  // A larger report font: the report texts grow (each holds a line at least).
  std::vector<std::int32_t> reportHeights;
  for (const writing::WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxReportText) reportHeights.push_back(box.height);
  ASSERT_FALSE(reportHeights.empty());
  plat::FontChoice times;
  times.face = "Times New Roman";
  times.size = 20;
  times.bold = true;
  times.colour = 0x203040;
  plat::test::AnswerNextFont(times);
  Click(kFontButtonFirst + kReportEntry);
  EXPECT_EQ(Spec(sf::reportf), "Times New Roman,20,b,#403020");
  EXPECT_EQ(core::SchoolDetails.fonts[sf::reportf].colour, 0x203040);
  EXPECT_EQ(plat::FontFace(layouts::kReportFontSlot), "Times New Roman");
  EXPECT_EQ(plat::test::GadgetFontFamily(kFontPreviewFirst + kReportEntry), "Liberation Serif");
  std::size_t i = 0;
  for (const writing::WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxReportText) EXPECT_GT(box.height, reportHeights[i++]);
  DrawReport();

  // A new header colour redraws the headers alone.
  plat::test::AnswerNextColour(0x0000FF);
  ASSERT_EQ(before.fonts[sf::headerf].spec, "Arial,10");
  ClickBeforeDrawing(kFontColourButtonFirst + kHeaderEntry);
  EXPECT_EQ(Spec(sf::headerf), "Arial,10,,#FF0000");
  EXPECT_EQ(Undrawn(), (std::map<std::int32_t, int>{{writing::BoxHeader, Count(writing::BoxHeader)}}));
  DrawReport();

  // A cancelled chooser changes nothing.
  const std::string footer = Spec(sf::footerf);
  Click(kFontButtonFirst + kFooterEntry);
  EXPECT_EQ(Spec(sf::footerf), footer);
  DrawReport();

  // The box and border settings redraw every box.
  ASSERT_TRUE(plat::test::StepSpinGadget(kBoxWidthSpin, 2));
  RunWaitingEventsButDrawing();
  EXPECT_EQ(core::SchoolDetails.boxw, before.boxw + 2);
  EXPECT_TRUE(NoneDrawn());
  DrawReport();
  plat::test::AnswerNextColour(0x00FF00);
  ClickBeforeDrawing(kBorderColourSwatch);
  EXPECT_EQ(core::SchoolDetails.borderc, 0x00FF00);
  EXPECT_EQ(plat::GetGadgetData(kBorderColourSwatch), 0x00FF00);
  EXPECT_TRUE(NoneDrawn());
  Move(kBulletCombo, 7);
  EXPECT_EQ(core::SchoolDetails.bullet, 7);
  DrawReport();

  // The page border boxes are followed by the idle work.
  Tick(kBorderPage0Box);
  mainwindow::DoIdleWork();
  EXPECT_EQ(core::SchoolDetails.border0, before.border0 == 0 ? 1 : 0);
  EXPECT_TRUE(NoneDrawn());

  Click(kFontsCancelButton);
  ExpectOpen(kFontsAndColoursWindow, false);
  EXPECT_EQ(core::FontsWindowOpen, 0);
  for (int key = 0; key < core::SchoolFontCount; ++key) EXPECT_EQ(Spec(key), before.fonts[std::size_t(key)].spec);
  EXPECT_EQ(plat::FontFace(layouts::kReportFontSlot), layouts::ReadFontSpec(before.fonts[sf::reportf].spec).face);
  const core::SchoolDetailsRecord& s = core::SchoolDetails;
  EXPECT_EQ((std::array{s.boxw, s.boxc, s.boxb, s.borderw, s.borderd, s.borderc, s.border0, s.border1, s.bullet}),
            (std::array{before.boxw, before.boxc, before.boxb, before.borderw, before.borderd, before.borderc,
                        before.border0, before.border1, before.bullet}));
  DrawReport();
  i = 0;
  for (const writing::WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxReportText) EXPECT_EQ(box.height, reportHeights[i++]);
  // The idle work no longer follows the closed window's boxes.
  plat::SetGadgetState(kBorderPage0Box, 1 - plat::GetGadgetState(kBorderPage0Box));
  mainwindow::DoIdleWork();
  EXPECT_EQ(core::SchoolDetails.border0, before.border0);
  EXPECT_EQ(NewRequests(), 0u);
}

TEST_F(PageSettingsRun, FontsAndColoursOkSendsTheSchoolDetailsOnceTheServerTakesThem) {
  Menu(mainwindow::ids::kMenuFontsAndColours);
  plat::test::AnswerNextColour(0x000000);
  Click(kFontColourButtonFirst + kSignatureEntry);  // black: no colour field
  plat::FontChoice choice;
  choice.face = "Courier New";
  choice.size = 9;
  choice.italic = choice.underline = choice.strikeOut = true;
  plat::test::AnswerNextFont(choice);
  Click(kFontButtonFirst + 13);  // "Custom 0:"
  EXPECT_EQ(Spec(sf::custom0f), "Courier New,9,ius");

  // A refusal keeps the window open with the edits in force.
  server_.AddFault("updatedetails", reportserver::Fault::Status(503));
  Click(kFontsOkButton);
  EXPECT_TRUE(messages_.Saw("Unable to save details."));
  ExpectOpen(kFontsAndColoursWindow, true);
  EXPECT_EQ(core::FontsWindowOpen, 1);
  EXPECT_EQ(Spec(sf::custom0f), "Courier New,9,ius");

  Click(kFontsOkButton);
  ExpectOpen(kFontsAndColoursWindow, false);
  EXPECT_EQ(core::FontsWindowOpen, 0);
  EXPECT_EQ(NewRequests(), 2u);
  const auto sent = SentSettings();
  EXPECT_EQ(sent.at("custom0f"), "Courier New,9,ius");
  EXPECT_EQ(sent.at("signaturef").find('#'), std::string::npos);
}

// A face that cannot be loaded at all is refused: the entry keeps its
// font description and its font, and the user is told.
TEST_F(PageSettingsRun, AFontThatCannotBeLoadedIsRefusedAndThePreviousOneKept) {
  Menu(mainwindow::ids::kMenuFontsAndColours);
  const std::string report = Spec(sf::reportf);
  std::vector<std::string> loads;
  const auto load = [&loads](int entry, std::string_view spec) {
    loads.emplace_back(spec);
    return spec.find("Broken") == std::string_view::npos && admin::LoadFontEntry(entry, spec);
  };
  EXPECT_FALSE(mainwindow::TakeFontSpecification(kReportEntry, "Broken Face,12,b", load));
  EXPECT_EQ(Spec(sf::reportf), report);
  EXPECT_EQ(loads, (std::vector<std::string>{"Broken Face,12,b", report}));
  EXPECT_EQ(plat::FontFace(layouts::kReportFontSlot), layouts::ReadFontSpec(report).face);
  for (int i = 0; i < 100 && messages_.texts.empty(); ++i) plat::test::Pump(10);
  EXPECT_TRUE(messages_.Saw("previous font is kept"));
  EXPECT_TRUE(mainwindow::TakeFontSpecification(kReportEntry, "Times New Roman,12", load));
  EXPECT_EQ(Spec(sf::reportf), "Times New Roman,12");
}

TEST_F(PageSettingsRun, ChoosersStartFromTheSpecificationAndRewriteIt) {
  plat::test::ClearRequesterLog();
  plat::FontChoice arial;
  arial.face = "Arial";
  arial.size = 10;
  arial.bold = true;
  // Black leaves the colour out; a cancelled chooser keeps the text as it was.
  plat::test::AnswerNextFont(arial);
  EXPECT_EQ(admin::ChooseFontSpecFont("Arial,10,b,#002050"), "Arial,10,b");
  plat::test::AnswerNextFont(std::nullopt);
  EXPECT_EQ(admin::ChooseFontSpecFont("Arial,,B"), "Arial,,B");
  plat::test::AnswerNextColour(0x0A0B0C);
  EXPECT_EQ(admin::ChooseFontSpecColour(" Georgia , 11 , BI ,#FFFFFF,extra"), "Georgia,11,bi,#0C0B0A");
  plat::test::AnswerNextColour(0);
  EXPECT_EQ(admin::ChooseFontSpecColour("Georgia,11,i,#102030"), "Georgia,11,i");
  plat::test::AnswerNextColour(-1);
  EXPECT_EQ(admin::ChooseFontSpecColour("Georgia,11,i,#102030"), "Georgia,11,i,#102030");
  EXPECT_EQ(plat::test::RequesterLog().size(), 5u);
}

TEST_F(PageSettingsRun, FormatAndPageOpensFilledAndItsFieldsAndTrackBarsAgree) {
  core::SchoolDetails.top = 125;
  core::SchoolDetails.boxm = 20;
  core::SchoolDetails.oheader = "[r][school] odd";
  core::SchoolDetails.subbreaks = 0;
  core::SchoolDetails.start = -3;
  core::SchoolDetails.translate = 0;
  Menu(mainwindow::ids::kMenuFormatAndPage);
  ExpectOpen(kPageSettingsWindow, true);
  EXPECT_EQ(core::PageSettingsDraftLoaded, 1);
  EXPECT_EQ(core::WindowBannerTable[kPageSettingsWindow].caption, "Format and page Settings");
  EXPECT_EQ(plat::WindowHeight(kPageSettingsWindow), 603);
  EXPECT_EQ(plat::GetGadgetText(kTopMarginField), "12.5");
  EXPECT_EQ(plat::GetGadgetState(kTopMarginBar), 125);
  EXPECT_EQ(plat::GetGadgetText(kBoxMarginField), "20");
  EXPECT_EQ(plat::GetGadgetText(kOddHeaderField), "[r][school] odd");
  EXPECT_EQ(plat::GetGadgetState(kSubjectBreaksBox), 0);
  EXPECT_EQ(plat::GetGadgetState(kStartPageSpin), -3);
  EXPECT_EQ(plat::GetGadgetToolTip(kLeftMarginField), "Set margin in mm");
  EXPECT_EQ(plat::GetGadgetToolTip(kBoxMarginField), "Set box margin in pixels");
  DrawReport();

  // Typed millimetres: the margin in tenths, the track bar and the field
  // with one decimal; the report laid out again.
  const std::int32_t pageY = [] {
    for (const writing::WriterBox& box : writing::WriterBoxList)
      if (box.type == writing::BoxReportText) return box.page_y;
    return -1;
  }();
  TypeInto(kTopMarginField, "30", kBottomMarginField);
  EXPECT_EQ(core::SchoolDetails.top, 300);
  EXPECT_EQ(plat::GetGadgetState(kTopMarginBar), 300);
  EXPECT_EQ(plat::GetGadgetText(kTopMarginField), "30.0");
  for (const writing::WriterBox& box : writing::WriterBoxList)
    if (box.type == writing::BoxReportText) {
      EXPECT_GT(box.page_y, pageY);
      break;
    }
  // Leaving a field as it is changes nothing; more than the track bar holds
  // stops at its end, so both still agree.
  TypeInto(kBottomMarginField, "", kTopMarginField);
  TypeInto(kBottomMarginField, "75", kTopMarginField);
  EXPECT_EQ(core::SchoolDetails.bottom, 500);
  EXPECT_EQ(plat::GetGadgetState(kBottomMarginBar), 500);
  EXPECT_EQ(plat::GetGadgetText(kBottomMarginField), "50.0");

  // A track bar: the field follows; left and right redraw every box.
  DrawReport();
  Move(kLeftMarginBar, 155);
  EXPECT_EQ(core::SchoolDetails.left, 155);
  EXPECT_EQ(plat::GetGadgetText(kLeftMarginField), "15.5");
  EXPECT_FALSE(Undrawn().empty());
  // The box margin is in pixels, without the factor 10.
  Move(kBoxMarginBar, 29);
  EXPECT_EQ(core::SchoolDetails.boxm, 29);
  EXPECT_EQ(plat::GetGadgetText(kBoxMarginField), "29");
  TypeInto(kBoxMarginField, "7", kTopMarginField);
  EXPECT_EQ(core::SchoolDetails.boxm, 7);
  EXPECT_EQ(plat::GetGadgetState(kBoxMarginBar), 7);

  // A ticked rule is stored only by Ok: a margin change refills the window
  // from the school details.
  Click(kSubjectBreaksBox);
  EXPECT_EQ(plat::GetGadgetState(kSubjectBreaksBox), 1);
  Move(kHeaderMarginBar, 60);
  EXPECT_EQ(plat::GetGadgetState(kSubjectBreaksBox), 0);
  EXPECT_EQ(core::SchoolDetails.subbreaks, 0);
}

TEST_F(PageSettingsRun, FormatAndPageCancelPutsTheSettingsBackAndOkSendsThem) {
  const core::SchoolDetailsRecord before = core::SchoolDetails;
  Menu(mainwindow::ids::kMenuFormatAndPage);
  Move(kRightMarginBar, 321);
  ASSERT_TRUE(plat::test::TypeText(kEvenFooterField, " and more"));
  RunWaitingEvents();
  EXPECT_EQ(core::SchoolDetails.efooter, before.efooter + " and more");
  Move(kTranslateCombo, 2);
  EXPECT_EQ(core::SchoolDetails.translate, 2);
  Tick(kNotSmartBox);
  EXPECT_EQ(core::SchoolDetails.dumb, before.dumb == 0 ? 1 : 0);

  // Reopened, the window keeps the first copy.
  plat::test::CloseWindowBox(kPageSettingsWindow);
  RunWaitingEvents();
  Menu(mainwindow::ids::kMenuFormatAndPage);
  EXPECT_EQ(core::PageSettingsDraft.right, before.right);

  Click(kPageSettingsCancelButton);
  ExpectOpen(kPageSettingsWindow, false);
  EXPECT_EQ(core::PageSettingsDraftLoaded, 0);
  const core::SchoolDetailsRecord& s = core::SchoolDetails;
  EXPECT_EQ(s.right, before.right);
  EXPECT_EQ(s.efooter, before.efooter);
  EXPECT_EQ(s.translate, before.translate);
  EXPECT_EQ(s.dumb, before.dumb);
  // The label map follows the restored mode: building it again changes nothing.
  EXPECT_FALSE(core::BuildBilingualNameMap(before.translate));
  EXPECT_EQ(NewRequests(), 0u);

  Menu(mainwindow::ids::kMenuFormatAndPage);
  Move(kTopMarginBar, 222);
  Click(kSubjectBreaksBox);
  Tick(kSessionsBox);
  Move(kStartPageSpin, 4);
  Click(kPageSettingsOkButton);
  ExpectOpen(kPageSettingsWindow, false);
  EXPECT_EQ(core::PageSettingsDraftLoaded, 0);
  ASSERT_EQ(NewRequests(), 1u);
  const auto sent = SentSettings();
  EXPECT_EQ(sent.at("top"), "222");
  EXPECT_EQ(sent.at("subbreaks"), before.subbreaks == 0 ? "1" : "0");
  EXPECT_EQ(sent.at("start"), "4");
  EXPECT_EQ(server_.RequestsFor("updatedetails").back().body.value("sessions", ""),
            before.sessions == 0 ? "1" : "0");
}

}  // namespace
