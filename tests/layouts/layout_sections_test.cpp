// A normal layout's lettered sections expanded into numbered ones, and the
// images a layout's custom surfaces name fetched before they are drawn.
#include "layouts/layout_sections.h"

#include <gtest/gtest.h>

#include <string>

#include "core/records.h"
#include "core/server_value.h"
#include "layouts/image_store.h"
#include "platform/image.h"

namespace layouts {
namespace {

class SectionLists : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SubjectList.Clear();
    for (const auto& [id, name] : {std::pair{12, "English"}, {13, "English>Reading"}, {14, "Mathematics"},
                                   {15, ";Form tutor"}, {16, "Maths>Number"}}) {
      core::SubjectRecord subject;
      subject.id = id;
      subject.name = name;
      core::SubjectList.Add(subject);
    }
    core::SubjectList.SetCurrentIndex(2);
  }
};

TEST_F(SectionLists, NormalListsExpand) {
  const std::string e1 = core::EncodeServerValue("logo c,300");
  const std::string e2 = core::EncodeServerValue("Pre-written");
  const std::string pre = core::EncodeServerValue("Before");
  const std::string post = core::EncodeServerValue("After");
  const std::string skip = core::EncodeServerValue(";");
  struct Case {
    std::string normal;
    std::string advanced;
  };
  const Case cases[] = {
      // The example: a front page with a break, a subject, a break, a strand.
      {"1F," + e1 + ",2500,1:S,12,," + e2 + ",,0,0,0,0:B:S,13,,,,0,0,0,0",
       "1:11,0,2500," + e1 + ":2:8:1:3,1:0,1,12:6,1,12,0,0," + e2 + ",0,0:7,1:2:8:1:3,1:5,1,13:6,1,13,0,0,,0,0:7,1"},
      // Only the border digit.
      {"1", "1"},
      // Border 0: no subject blocks at all.
      {"0S,12,,,,0,0,0,0:S,14,,,,-3,9,10,200", "1:0,0,12:6,0,12,0,0,,0,0:0,0,14:6,0,14,-3,9,,10,200"},
      // A strand after its subject stays in the subject's block; a strand
      // first in the list opens a block of its own.
      {"2S,12,,,,0,0,0,0:S,13,,,,0,0,0,0", "1:3,2:0,2,12:6,2,12,0,0,,0,0:5,2,13:6,2,13,0,0,,0,0:7,2"},
      {"1S,16,,,,0,0,0,0:S,14,,,,0,0,0,0",
       "1:3,1:5,1,16:6,1,16,0,0,,0,0:7,1:3,1:0,1,14:6,1,14,0,0,,0,0:7,1"},
      // Two sections of one subject: two blocks, each with its heading.
      {"1S,12,,,,0,0,0,0:S,12,,,,0,0,0,0", "1:3,1:0,1,12:6,1,12,0,0,,0,0:7,1:3,1:0,1,12:6,1,12,0,0,,0,0:7,1"},
      // A ";" subject has its report text but no heading.
      {"1S,15,,,,0,0,0,0", "1:3,1:6,1,15,0,0,,0,0:7,1"},
      // A report text of ";" leaves out its box, not the pre and post texts.
      {"1S,12," + pre + "," + skip + "," + post + ",0,0,0,0",
       "1:3,1:0,1,12:9,1," + pre + ",12:10,1," + post + ",12:7,1"},
      // Switched off, lower case, a deleted subject, subject 0.
      {"1*S,12,,,,0,0,0,0:s,14,,,,0,0,0,0:S,99,,,,0,0,0,0", "1:3,1:0,1,14:6,1,14,0,0,,0,0:7,1"},
      {"1S,12,,,,0,0,0,0:S,0,,,,0,0,0,0:<,0," + pre, "1:3,1:0,1,12:6,1,12,0,0,,0,0:7,1:9,1," + pre + ",0"},
      // Pre and post texts and grids (specification before cell text),
      // each a block of its own; an unknown letter; a front page without a
      // break.
      {"1F," + e1 + ",900,0:<,14," + pre + ":>,14," + post + ":G,14," + e2 + ",300," + e1 + ":X,1",
       "1:11,0,900," + e1 + ":3,1:0,1,14:9,1," + pre + ",14:7,1:3,1:0,1,14:10,1," + post +
           ",14:7,1:3,1:0,1,14:12,1,14,300," + e1 + "," + e2 + ":7,1"},
      {"", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandLayoutSectionList(c.normal), c.advanced) << c.normal;
  EXPECT_EQ(core::SubjectList.CurrentIndex(), 2u);
}

class ArtImages : public ::testing::Test {
 protected:
  void SetUp() override {
    core::ImageTable = {};
    // A 2 x 2 PNG as the server sends it.
    const std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==";
    for (std::int32_t id : {1, 2}) {
      core::ImageRecord& record = core::ImageTable[static_cast<std::size_t>(id - 1)];
      record.id = id;
      record.name = id == 1 ? "Crest" : "Logo";
      record.graphic = png;
    }
    core::SchoolDetails.image = 2;
    core::LayoutList.Clear();
  }
  void TearDown() override {
    for (core::ImageRecord& record : core::ImageTable) {
      if (record.picture != 0) plat::FreeImage(record.picture);
    }
    core::ImageTable = {};
  }
  static void AddLayout(std::int32_t id, std::string sections, std::int32_t advanced) {
    core::LayoutRecord layout;
    layout.id = id;
    layout.sectionlist = std::move(sections);
    layout.advanced = advanced;
    core::LayoutList.Add(layout);
  }
};

// A picture line names its image after ":"; a logo line without a name
// shows the school's logo and fetches nothing.
TEST_F(ArtImages, NamedImagesOfCustomSurfacesAreFetched) {
  DownloadArtImages("", "", "logo c,300,200,100\r\n;image 10,10:Crest\r\nbox 1,2,3", 0);
  EXPECT_EQ(core::ImageTable[0].picture, 0);
  EXPECT_EQ(core::ImageTable[1].picture, 0);
  DownloadArtImages("", "", "\nIMAGE 10,10 : crest ", 0);
  EXPECT_TRUE(IsValidPicture(core::ImageTable[0].picture));
  EXPECT_EQ(core::ImageTable[1].picture, 0);
}

TEST_F(ArtImages, ALayoutsSurfacesAreFetchedOnlyWhenSwitchedOn) {
  const std::string art = core::EncodeServerValue("image 1,1:Crest");
  AddLayout(5, "1*F," + art + ",900,0:S,12", 0);
  AddLayout(6, "*11,0,900," + art + ":11,0,900," + core::EncodeServerValue("formphoto 1,1:Logo"), 1);
  FetchLayoutArtImages("", "", 5, 0);
  EXPECT_EQ(core::ImageTable[0].picture, 0);
  FetchLayoutArtImages("", "", 6, 0);
  EXPECT_EQ(core::ImageTable[0].picture, 0);
  EXPECT_TRUE(IsValidPicture(core::ImageTable[1].picture));
  core::LayoutList[0].sectionlist = "1F," + art + ",900,0";
  FetchLayoutArtImages("", "", 5, 0);
  EXPECT_TRUE(IsValidPicture(core::ImageTable[0].picture));
  FetchLayoutArtImages("", "", 99, 0);  // no such layout
}

}  // namespace
}  // namespace layouts
