// The school details of the local report server's sample school, read the
// way the program reads the 'getdetails' reply.
#include <gtest/gtest.h>

#include "core/date_text.h"
#include "core/records.h"
#include "core/school_details.h"
#include "core/server_value.h"
#include "school_state.h"
#include "support/commands.h"
#include "support/report_server.h"
#include "support/test_requests.h"

namespace core {
namespace {

TEST(SchoolDetailsPeerTest, ReadsTheSampleSchoolsReply) {
  testing::ResetSchoolState();
  ClearValueKeys();
  std::string error;
  auto school = reportserver::LoadSchool(reportserver::SeedSchoolFolder(),
                                         reportserver::DefaultProtocolConstants(), &error);
  ASSERT_TRUE(school) << error;
  const reportserver::CommandSettings settings;
  const auto result = reportserver::RunCommand(
      "getdetails", reportserver::testing::Credentials("hwright", "Blåbær-7A"), *school, settings);
  ASSERT_EQ(result.reply["status"], "ok");

  ASSERT_TRUE(ReadSchoolDetails(result.reply, {}));
  EXPECT_EQ(SchoolDetails.name, "Brookfield Community School");
  EXPECT_EQ(SchoolDetails.address, "12 Orchard Lane\rBrookfield\rBR4 7QT");
  EXPECT_EQ(SchoolDetails.report, 2);
  EXPECT_EQ(SchoolDetails.headteacher, 2);
  EXPECT_EQ(SchoolDetails.encrypt2, 0);
  EXPECT_EQ(SchoolDetails.pupil, 1);
  EXPECT_EQ(SchoolDetails.class_, 0);
  EXPECT_EQ(SchoolDetails.assessment, 1);
  EXPECT_EQ(SchoolDetails.smtpserver, "smtp.brookfield.example.org");
  EXPECT_EQ(SchoolDetails.smtpport, 587);
  EXPECT_EQ(SchoolDetails.smtpcomment, "Dear parent or carer,\rPlease find attached the report for [forename].");
  EXPECT_EQ(SchoolDetails.fonts[school_font::gradesf].spec, "Arial,8,,#002050");
  EXPECT_EQ(SchoolDetails.banks, "General|Statements for every subject\rPastoral|Form tutor comments");
  EXPECT_EQ(SchoolDetails.gdprname, "Ruth Adebayo|Data protection officer");
  EXPECT_EQ(SchoolDetails.gdprdate, MakeDate(2024, 9, 2, 9, 15, 0));
  EXPECT_EQ(SchoolDetails.gdprdelete, 0);
  EXPECT_EQ(GradeScaleTable[1].title, "Attainment");
  EXPECT_EQ(GradeScaleTable[2].enabled, 0);
  EXPECT_EQ(AiActionTable[0].name, "using different words");  // the school named none
  EXPECT_EQ(SchoolListStamps.students, result.reply["students"].get<std::string>());
  EXPECT_TRUE(SchoolDetailsUndecodable.empty());
  SetServerEncryption(true);
}

}  // namespace
}  // namespace core
