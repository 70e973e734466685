#pragma once
// Every list of the school's data emptied, as at the start of a run.

#include "core/records.h"

namespace server_test {

inline void ClearSchoolLists() {
  core::UserList.Clear();
  core::FormList.Clear();
  core::StudentList.Clear();
  core::LayoutList.Clear();
  core::SubjectList.Clear();
  core::ReportList.Clear();
  core::ReferralList.Clear();
  core::ParagraphStatusList.Clear();
  core::PendingSaveList.Clear();
  core::DocumentMap.clear();
  core::ReportFormMap.clear();
  core::FailedImageSet.clear();
  for (core::ImageRecord& image : core::ImageTable) image = core::ImageRecord{};
  core::SchoolDetails = core::SchoolDetailsRecord{};
  core::SchoolListStamps = core::SchoolListStampsRecord{};
}

}  // namespace server_test
