// The report of the pupil the program opens with, as the administrator and
// as a teacher whose first pupil has a front page first see it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/records.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "program_fixture.h"
#include "writing/writer_box.h"

namespace {

using mainwindow_test::ClickPupil;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::ProgramTest;
using mainwindow_test::ReportShown;
using mainwindow_test::UserScript;
using mainwindow_test::WriteBytes;

// How far the report editor is scrolled down.
int EditorScrolled() {
  return plat::GetGadgetAttribute(mainwindow::ids::kEditorArea, plat::GadgetAttribute::kScrollY);
}

// The report at the start, after a click on the highlighted pupil (the
// editor scrolled to the top first) and after choosing another pupil and
// coming back all look the same: scrolled down to the current subject, not
// at the top of a front page.
TEST_F(ProgramTest, TheFirstPupilsReportShowsAsALaterChoiceShowsIt) {
  const struct {
    const char* login;
    const char* password;
  } teachers[] = {{"brookfield", "Brookfield#Office1"}, {mainwindow_test::kTutor, mainwindow_test::kTutorPassword}};
  for (const auto& teacher : teachers) {
    SCOPED_TRACE(teacher.login);
    WriteBytes(AccountFolder(teacher.login) / "personal.txt",
               "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\n");
    std::int32_t first = 0;
    std::int32_t second = 0;
    int atStart = -1, afterClick = -1, later = -1;
    UserScript script;
    script
        // The report drawn, and the program's first idle pass done.
        .Then([] { return ReportShown() && mainwindow::ShowSubjectWhenIdle == 0; },
              [&] {
                first = core::CurrentStudentId;
                second = core::StudentArray[1].id;
                atStart = EditorScrolled();
                // The teacher wheels the editor up to the top of the page.
                const writing::WriterBox& top = writing::WriterBoxList[0];
                ASSERT_TRUE(plat::test::CanvasWheel(top.canvas, 20, 5, 1000));
              })
        .Then([] { return MainWindowIdle() && EditorScrolled() == 0; }, [&] { ClickPupil(first); })
        .Then([&] { return ReportShown(first); },
              [&] {
                afterClick = EditorScrolled();
                ClickPupil(second);
              })
        .Then([&] { return ReportShown(second); }, [&] { ClickPupil(first); })
        .Then([&] { return ReportShown(first); },
              [&] {
                later = EditorScrolled();
                plat::test::CloseWindowBox(mainwindow::ids::kMainWindow);
              });
    RunScript(script, teacher.login, teacher.password);
    ASSERT_TRUE(script.Finished());
    EXPECT_GT(later, 0);
    EXPECT_EQ(atStart, later);
    EXPECT_EQ(afterClick, later);
    ForgetRun();
  }
}

}  // namespace
