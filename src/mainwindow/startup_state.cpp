/*
 * Defines the window thread's start-up and log-in values and can put most of them back to their
 * first state. PendingSavesLoaded is atomic; the others are plain variables without a lock.
 */
#include "mainwindow/startup_state.h"

#include "mainwindow/ids.h"

namespace mainwindow {

std::filesystem::path ProgramFilePath;
std::filesystem::path ProgramFolder;
std::int32_t InstallKind = 0;
std::string InstallKindText;
std::int32_t StoreInstall = 0;
std::int32_t BrandFavouritesImage = ids::kImageFavouriteSecond;
std::string BrandCompanyText;
std::int64_t InactivityDeadline = 0;
std::int32_t LoginAccepted = 0;
std::int32_t QuitRequested = 0;
std::int32_t AutoLoginRequested = 0;
std::int32_t SlateFrameCount = 0;
std::atomic<bool> PendingSavesLoaded{false};

// BrandFavouritesImage and BrandCompanyText keep what they hold here.
void ResetStartUpState() {
  ProgramFilePath.clear();
  ProgramFolder.clear();
  InstallKind = 0;
  InstallKindText.clear();
  StoreInstall = 0;
  InactivityDeadline = 0;
  LoginAccepted = 0;
  QuitRequested = 0;
  AutoLoginRequested = 0;
  SlateFrameCount = 0;
  PendingSavesLoaded.store(false);
}

}  // namespace mainwindow
