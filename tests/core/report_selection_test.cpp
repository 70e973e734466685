#include "core/report_selection.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "core/ids.h"
#include "core/records.h"
#include "school_state.h"

namespace core {
namespace {

using testing::AddReport;

class ReportSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetSchoolState();
    SelectionHooks.fillReportsCombo = [this](int gadget, std::int32_t id, int source) {
      fills.emplace_back(gadget, id, source, CurrentReportId);
    };
  }
  // gadget, report id, source gadget, and the current period when it was filled
  std::vector<std::tuple<int, std::int32_t, int, std::int32_t>> fills;
};

TEST_F(ReportSelectionTest, CombosAreRefilledBeforeTheChoice) {
  AddReport(5, "!Old");
  AddReport(6, "Autumn", SeasonWinter);
  AddReport(7, "Spring");
  SelectCurrentReport(-1, -1);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0], std::make_tuple(ids::kSchoolDetailsReportCombo, -1, -1, 0));
  EXPECT_EQ(fills[1], std::make_tuple(ids::kReportCombo, -1, -1, 0));
  EXPECT_EQ(CurrentReportId, 6);
  EXPECT_EQ(CurrentReportLayoutId, SeasonWinter);
  EXPECT_EQ(SchoolDetails.report, 6);
}

TEST_F(ReportSelectionTest, AllHiddenTakesTheLast) {
  AddReport(5, "!Old");
  AddReport(8, "!Older", SeasonSpring);
  SelectCurrentReport(-1, -1);
  EXPECT_EQ(CurrentReportId, 8);
  EXPECT_EQ(CurrentReportLayoutId, SeasonSpring);
}

TEST_F(ReportSelectionTest, SchoolPeriodSetOnlyWhenItHasNone) {
  AddReport(6, "Autumn");
  SchoolDetails.report = 9;
  SelectCurrentReport(-1, -1);
  EXPECT_EQ(CurrentReportId, 6);
  EXPECT_EQ(SchoolDetails.report, 9);
}

TEST_F(ReportSelectionTest, ExistingChoiceOnlyRefillsCombos) {
  AddReport(6, "Autumn");
  AddReport(7, "Spring", SeasonSpring);
  CurrentReportId = 7;
  CurrentReportLayoutId = SeasonSpring;
  SchoolDetails.report = 7;
  SelectCurrentReport(7, ids::kReportCombo);
  EXPECT_EQ(fills.size(), 2u);
  EXPECT_EQ(std::get<2>(fills[1]), ids::kReportCombo);
  EXPECT_EQ(CurrentReportId, 7);
  EXPECT_EQ(CurrentReportLayoutId, SeasonSpring);
}

TEST_F(ReportSelectionTest, EmptyListChoosesNothing) {
  SelectCurrentReport(-1, -1);
  EXPECT_EQ(CurrentReportId, 0);
  EXPECT_EQ(SchoolDetails.report, 0);
  EXPECT_EQ(fills.size(), 2u);
}

}  // namespace
}  // namespace core
