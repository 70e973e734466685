#pragma once
// Fixed window, gadget and picture numbers of the students' windows.

#include "core/ids.h"

namespace roster::ids {

// The Student Manager (window 56): the grid of report states per subject.
inline constexpr int kStudentManagerWindow = 56;
inline constexpr int kManagerContainer = core::ids::kStudentManagerContainer;  // 830
inline constexpr int kManagerCanvas = 831;
inline constexpr int kManagerVScroll = core::ids::kStudentManagerStudentScrollBar;  // 832
inline constexpr int kManagerHScroll = core::ids::kStudentManagerSubjectScrollBar;  // 833
inline constexpr int kManagerHelpButton = 834;
inline constexpr int kManagerRefreshButton = 835;

// The Student Assessment window (57): the grid of judgements per subject.
inline constexpr int kAssessmentWindow = core::ids::kStudentAssessmentWindow;  // 57
inline constexpr int kAssessmentContainer = 836;
inline constexpr int kAssessmentCanvas = 837;
inline constexpr int kAssessmentVScroll = 838;
inline constexpr int kAssessmentHScroll = 839;
inline constexpr int kAssessmentHelpButton = 840;
inline constexpr int kAssessmentRefreshButton = 841;
inline constexpr int kAssessmentImportButton = 842;

// Pictures of the grids' windows.
inline constexpr int kImageManagement = 263;  // "management"
inline constexpr int kImageAssessment = 142;  // "assessment.ico", the feature's picture
inline constexpr int kImageInternet = core::ids::kImageInternet;  // 79
// The report states' icons, by status value 0 to 4: round, t_created,
// t_empty, t_started, t_finished.
inline constexpr int kStatusIconImages[] = {51, 39, 40, 41, 45};

// Fonts of the grids (loaded at start-up).
inline constexpr int kFontGridSmall = 105;  // "Arial,7,b": word counts and cell texts
inline constexpr int kFontGridLarge = 106;  // "Arial,11,b": header, titles and names

}  // namespace roster::ids
