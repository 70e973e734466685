// Fetching an image by id against the local report server: the download
// shows in the wait window only when the server is slow to answer; the
// local copy kept after a download serves later calls, also offline; a
// download that fails, or a graphic that is no picture, is told once and
// leaves no picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "layouts/image_store.h"
#include "platform/image.h"
#include "server/image_list.h"
#include "server/list_fixture.h"
#include "server/server_globals.h"

namespace layouts {
namespace {

using server_test::kTutor;
using server_test::kTutorPassword;

class ImageFetch : public server_test::ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    LogInAs(kTutor, kTutorPassword);
    server::ListHooks().imageFromBase64 = [](std::string_view base64) {
      return ImageFromBase64(plat::kNewImage, base64);
    };
    index_ = FindImageIndexById(1);  // the school logo
    ASSERT_GE(index_, 0);
    Forget();
    std::filesystem::remove(server::ImageCopyPath(1));
    server_.ClearRequests();
    ui_.progress.clear();
  }
  void TearDown() override {
    for (core::ImageRecord& image : core::ImageTable) {
      if (image.picture != 0 && plat::IsImage(image.picture)) plat::FreeImage(image.picture);
    }
    core::FailedImageSet.clear();
    core::OfflineMode.store(0);
    ListsTest::TearDown();
  }
  // The record as the list download leaves it when the list carries no
  // graphics: nothing to make a picture from.
  void Forget() {
    core::ImageRecord& entry = core::ImageTable[static_cast<std::size_t>(index_)];
    if (entry.picture != 0 && plat::IsImage(entry.picture)) plat::FreeImage(entry.picture);
    entry.picture = 0;
    entry.graphic.clear();
  }
  int Fetch(std::int32_t id = 1) { return FetchImageById(kTutor, kTutorPassword, id, 0, 1); }
  std::size_t Downloads() const { return server_.RequestsFor("downloadimage").size(); }

  int index_ = -1;
};

TEST_F(ImageFetch, ADownloadedImageIsKeptAndServesLaterCalls) {
  const int picture = Fetch();
  ASSERT_NE(picture, 0);
  EXPECT_TRUE(plat::IsImage(picture));
  EXPECT_EQ(core::ImageTable[static_cast<std::size_t>(index_)].picture, picture);
  ASSERT_EQ(Downloads(), 1u);
  EXPECT_EQ(server_.RequestsFor("downloadimage")[0].body["image"], "1");
  EXPECT_TRUE(ui_.progress.empty());  // answered at once: no wait window
  EXPECT_TRUE(std::filesystem::exists(server::ImageCopyPath(1)));
  EXPECT_EQ(Fetch(), picture);  // made once
  EXPECT_EQ(Downloads(), 1u);

  // The next run: the local copy serves, also offline.
  Forget();
  core::OfflineMode.store(1);
  const int fromCopy = Fetch();
  EXPECT_NE(fromCopy, 0);
  EXPECT_EQ(Downloads(), 1u);
  EXPECT_TRUE(ui_.warnings.empty());
}

TEST_F(ImageFetch, ASlowServerShowsTheDownloadInTheWaitWindow) {
  server_.AddFault("downloadimage", reportserver::Fault::Delay(1000));
  EXPECT_NE(Fetch(), 0);
  EXPECT_EQ(ui_.progress, (std::vector<std::string>{"Downloading image: School logo", ""}));
}

TEST_F(ImageFetch, ADamagedCopyIsToldAndTheImageDownloadedAgain) {
  ASSERT_NE(Fetch(), 0);
  Forget();
  std::ofstream(server::ImageCopyPath(1), std::ios::trunc) << "{ not json";
  EXPECT_NE(Fetch(), 0);
  EXPECT_EQ(Downloads(), 2u);
  ASSERT_EQ(ui_.warnings.size(), 1u);
  EXPECT_NE(ui_.warnings[0].find("Cannot open JSON data."), std::string::npos);
}

TEST_F(ImageFetch, FailuresGiveNoPictureAndAreTold) {
  reportserver::Fault notJson = reportserver::Fault::NotJson();
  notJson.times = 0;  // every attempt: a request that reads is sent again
  server_.AddFault("downloadimage", notJson);
  EXPECT_EQ(Fetch(), 0);
  ASSERT_FALSE(ui_.warnings.empty());
  EXPECT_NE(ui_.warnings.back().find("Cannot open JSON data."), std::string::npos);
  EXPECT_EQ(core::ImageTable[static_cast<std::size_t>(index_)].picture, 0);

  // Offline, or an image whose graphic gave no picture before: no request.
  const std::size_t asked = Downloads();
  ui_.warnings.clear();
  core::OfflineMode.store(1);
  EXPECT_EQ(Fetch(), 0);
  core::OfflineMode.store(0);
  core::FailedImageSet.insert("1");
  EXPECT_EQ(Fetch(), 0);
  EXPECT_EQ(Downloads(), asked);
  EXPECT_TRUE(ui_.warnings.empty());

  // An id the table does not hold.
  EXPECT_EQ(Fetch(4242), 0);
  EXPECT_EQ(Downloads(), asked);
}

TEST_F(ImageFetch, AGraphicThatIsNoPictureIsDownloadedOnlyOnce) {
  // Intact as sent (its checksum matches) but not a picture: a truncated PNG.
  const std::string truncated = "iVBORw0KGgoAAAANSUhEUgAAABgAAAAYCAIAAABvFaqvAAAARklEQVR42mP4TyXAMHQMErHpw";
  ASSERT_TRUE(server_.EditRecord("images", 1, {{"graphic", truncated}}));
  EXPECT_EQ(Fetch(), 0);
  EXPECT_EQ(Downloads(), 1u);
  EXPECT_TRUE(core::FailedImageSet.contains("1"));
  EXPECT_FALSE(std::filesystem::exists(server::ImageCopyPath(1)));
  ASSERT_EQ(ui_.warnings.size(), 1u);
  EXPECT_NE(ui_.warnings[0].find("'School logo' cannot be read"), std::string::npos);

  // The record now holds the graphic: it is decoded again, and fails again,
  // but the server is not asked a second time.
  EXPECT_EQ(core::ImageTable[static_cast<std::size_t>(index_)].graphic, truncated);
  EXPECT_EQ(Fetch(), 0);
  EXPECT_EQ(Downloads(), 1u);
  EXPECT_EQ(ui_.warnings.size(), 1u);
  EXPECT_EQ(core::ImageTable[static_cast<std::size_t>(index_)].picture, 0);
}

}  // namespace
}  // namespace layouts
