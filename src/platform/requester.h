#pragma once
// The system's own requesters (modal dialogs). Each returns when the user
// has answered. In tests the test driver answers them without showing them
// (AnswerNext... in platform/test_driver.h).

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// System message box. Flags add up: buttons (kOk, kOkCancel, kYesNoCancel,
// kYesNo) and an icon. Answers: kAnswerOk 1, kAnswerCancel 2 (also a closed
// box), kAnswerYes 6, kAnswerNo 7.
struct MessageFlag {
  static constexpr unsigned kOk = 0;
  static constexpr unsigned kOkCancel = 1;
  static constexpr unsigned kOkCancelAlso = 2;  // the program's own "Ok and Cancel" value
  static constexpr unsigned kYesNoCancel = 3;
  static constexpr unsigned kYesNo = 4;
  static constexpr unsigned kIconError = 16;
  static constexpr unsigned kIconQuestion = 32;
  static constexpr unsigned kIconWarning = 48;
  static constexpr unsigned kIconInformation = 64;
};
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
int MessageRequester(std::string_view title, std::string_view text, unsigned flags = MessageFlag::kOk);

// File requesters. `patterns` is a list of name|pattern pairs:
// "RTF document|*.rtf|Txt (*.txt)|*.txt" (patterns of one entry separated by
// ";"). `patternIndex` selects the starting entry. Returns the chosen path,
// "" when cancelled. SelectedFilePattern gives the entry chosen last.
std::string OpenFileRequester(std::string_view title, std::string_view defaultFile,
                              std::string_view patterns, int patternIndex = 0);
std::string SaveFileRequester(std::string_view title, std::string_view defaultFile,
                              std::string_view patterns, int patternIndex = 0);
int SelectedFilePattern();

// Folder requester: the chosen folder, "" when cancelled.
std::string PathRequester(std::string_view title, std::string_view initialFolder);

// Colour requester: the chosen colour (0x00BBGGRR), -1 when cancelled.
int ColourRequester(int initialColour = 0);

// Input box: the typed text, "" when cancelled.
std::string InputRequester(std::string_view title, std::string_view prompt, std::string_view defaultText);

// Font requester.
struct FontChoice {
  std::string face;
  int size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int colour = 0;  // 0x00BBGGRR
};
std::optional<FontChoice> FontRequester(const FontChoice& initial);

}  // namespace plat
