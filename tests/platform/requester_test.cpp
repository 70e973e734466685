/*
 * Checks that the requesters (message, file, input, path, colour and font) can be driven without a
 * person. A test queues answers through the test driver, calls the requesters, then compares what
 * they return with what the requester log recorded. An answer must be queued before its call, and
 * a requester with none queued returns its cancel result. The fixture's teardown fails a test that
 * leaves an answer unused.
 */
#include "platform/requester.h"
#include "ui_fixture.h"

using namespace plat;

TEST_F(UiTest, DriverAnswersRequestersWithoutShowingThem) {
  test::AnswerNextMessage(kAnswerYes);
  test::AnswerNextSaveFile("/tmp/export.zip", 1);
  test::AnswerNextInput("Report.pdf");
  test::AnswerNextPath("/tmp");
  test::AnswerNextColour(RgbColour(1, 2, 3));
  test::AnswerNextFont(FontChoice{"Arial", 11, true});

  EXPECT_EQ(MessageRequester("Error", "Do you want to try recover from this error?",
                             MessageFlag::kYesNo | MessageFlag::kIconWarning),
            kAnswerYes);
  EXPECT_EQ(SaveFileRequester("Save", "backup.zip", "Zip (*.zip)|*.zip|All|*.*"), "/tmp/export.zip");
  // The 1 queued with the save path comes back here, apart from the returned path.
  EXPECT_EQ(SelectedFilePattern(), 1);
  EXPECT_EQ(InputRequester("Veltrano", "New PDF filename", "x.pdf"), "Report.pdf");
  EXPECT_EQ(PathRequester("Pick local folder", ""), "/tmp");
  EXPECT_EQ(ColourRequester(0), RgbColour(1, 2, 3));
  auto font = FontRequester(FontChoice{"Liberation Sans", 10});
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->face, "Arial");
  EXPECT_TRUE(font->bold);

  auto log = test::RequesterLog();
  // Six calls, one entry each in call order, so log[2] is the input requester; stopping here on a
  // wrong size keeps the indexing below in range.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0].kind, "message");
  EXPECT_EQ(log[0].title, "Error");
  EXPECT_EQ(log[0].flags, MessageFlag::kYesNo | MessageFlag::kIconWarning);
  EXPECT_EQ(log[2].text, "New PDF filename");
  for (auto& r : log) EXPECT_TRUE(r.answered);
}

// A file chooser shows each file type once, with its patterns, whether the
// program's name for it already shows them or not.
TEST_F(UiTest, AFileChooserShowsEachTypesPatternsOnce) {
  const struct {
    const char* patterns;
    // One entry per name and pattern pair; semicolons between patterns become spaces.
    std::vector<std::string> shown;
  } cases[] = {
      {"GDPR (*.gdpr)|*.gdpr", {"GDPR (*.gdpr)"}},
      {"Zip (*.zip)|*.zip|All|*.*", {"Zip (*.zip)", "All (*.*)"}},
      {"Pictures|*.png;*.jpg", {"Pictures (*.png *.jpg)"}},
      {"Text (*.txt *.csv)|*.txt;*.csv", {"Text (*.txt *.csv)"}},
  };
  for (const auto& c : cases) {
    // Without this, the second case would find two entries and log[0] would still be the first
    // case's.
    test::ClearRequesterLog();
    test::AnswerNextOpenFile("/tmp/a", 0);
    OpenFileRequester("Load", "", c.patterns);
    const auto log = test::RequesterLog();
    ASSERT_EQ(log.size(), 1u) << c.patterns;
    EXPECT_EQ(log[0].types, c.shown) << c.patterns;
  }
}

TEST_F(UiTest, UnansweredRequestersCancelWithoutAScreen) {
  struct Case {
    unsigned flags;
    int answer;
  };
  // A yes/no message has no cancel answer, so it gives No; a plain one gives Ok.
  for (const Case& c : {Case{MessageFlag::kOk, kAnswerOk}, Case{MessageFlag::kOkCancel, kAnswerCancel},
                        Case{MessageFlag::kYesNoCancel, kAnswerCancel}, Case{MessageFlag::kYesNo, kAnswerNo}})
    EXPECT_EQ(MessageRequester("t", "m", c.flags), c.answer);
  EXPECT_EQ(OpenFileRequester("Import", "", "RTF document|*.rtf"), "");
  // Cancelling gives an empty string, not the default text.
  EXPECT_EQ(InputRequester("t", "p", "default"), "");
  EXPECT_EQ(ColourRequester(5), -1);
  EXPECT_FALSE(FontRequester(FontChoice{}).has_value());
  auto log = test::RequesterLog();
  // Four messages from the loop plus the file, input, colour and font requesters.
  ASSERT_EQ(log.size(), 8u);
  for (auto& r : log) EXPECT_FALSE(r.answered);
}

TEST_F(UiTest, AnswersGoToTheRequesterOfTheirKind) {
  // Queued in the opposite order to the calls below, so one queue shared by both kinds would fail.
  test::AnswerNextOpenFile("/tmp/a.rtf");
  test::AnswerNextMessage(kAnswerOk);
  EXPECT_EQ(MessageRequester("t", "m"), kAnswerOk);
  EXPECT_EQ(OpenFileRequester("Import", "", "RTF document|*.rtf"), "/tmp/a.rtf");
}
