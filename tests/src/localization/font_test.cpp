/*
 * Opens font files through FontArchive and checks the names, fonts and materials it hands out, the
 * files it turns down, and the font sizes of LanguageInfo. Open reports failure by returning null
 * and filling the error string, so tests that need an archive assert on the pointer and print that
 * string. Fonts and materials are then asked for by face name and come back as shared pointers.
 */
#include <gtest/gtest.h>

#include "tests/src/localization/localization_test_env.h"

namespace {

using l10n_test::WriteText;

std::string PackagedArchive() { return platform::fs::StreamingAssetsPath() + "/Fonts/NotoSansCJK-Regular.ttc"; }

TEST(FontArchive, ListsTheFacesOfTheCollection) {
  std::string error;
  auto archive = FontArchive::Open(PackagedArchive(), error);
  ASSERT_NE(archive, nullptr) << error;
  const std::vector<std::string>& faces = archive->FaceNames();
  // The collection may hold more faces than these, but the first five must keep this order,
  // because a font's index is its place in it: Korean is 1 and simplified Chinese is 2.
  ASSERT_GE(faces.size(), 5u);
  const char* expected[] = {"notosanscjkjp-regular", "notosanscjkkr-regular", "notosanscjksc-regular",
                            "notosanscjktc-regular", "notosanscjkhk-regular"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(faces[i], expected[i]);
}

TEST(FontArchive, HandsOutFontsAndMaterialsByNameInAnyCase) {
  std::string error;
  auto archive = FontArchive::Open(PackagedArchive(), error);
  ASSERT_NE(archive, nullptr) << error;

  std::shared_ptr<FontAsset> korean = archive->LoadFont("NotoSansCJKkr-REGULAR");
  ASSERT_NE(korean, nullptr);
  EXPECT_EQ(korean->index, 1);
  EXPECT_EQ(korean->file, "NotoSansCJK-Regular.ttc");
  ASSERT_NE(korean->material.Get(), nullptr);
  EXPECT_EQ(korean->material->outlineWidth, 0.0f);

  // A material is named after its face plus a suffix: "Outline" gives the outlined one, "material"
  // the plain one with width 0.
  std::shared_ptr<FontMaterial> outline = archive->LoadMaterial("NotoSansCJKkr-Regular Outline");
  ASSERT_NE(outline, nullptr);
  EXPECT_GT(outline->outlineWidth, 0.0f);
  std::shared_ptr<FontMaterial> plain = archive->LoadMaterial("notosanscjkkr-regular material");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->outlineWidth, 0.0f);

  EXPECT_EQ(archive->LoadFont("NotoSansCJKxx-Regular"), nullptr);
  EXPECT_EQ(archive->LoadMaterial("NotoSansCJKkr-Regular"), nullptr);  // a font, not a material
  EXPECT_EQ(archive->LoadMaterial("NotoSansCJKxx-Regular Outline"), nullptr);
}

TEST(FontArchive, ObjectsTakenOutliveTheArchive) {
  std::string error;
  auto archive = FontArchive::Open(PackagedArchive(), error);
  ASSERT_NE(archive, nullptr) << error;
  std::shared_ptr<FontAsset> font = archive->LoadFont("NotoSansCJKjp-Regular");
  // The font is inspected after its archive is gone, so it must keep its own material alive.
  archive.reset();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->index, 0);
  EXPECT_NE(font->material.Get(), nullptr);
}

TEST(FontArchive, RefusesFilesThatAreNoFonts) {
  const testsupport::TempFolder fonts("dw-l10n-fonts");
  const std::string& folder = fonts.Path();
  const std::string real = PackagedArchive();
  std::optional<std::string> bytes = platform::fs::ReadFile(real);
  ASSERT_TRUE(bytes.has_value());

  // Two contents are real bytes cut off at 16 and 200, so they begin like a valid collection and
  // fail further in. The last one passes its length of 12 because the literal contains zero bytes,
  // at which a plain C string would end.
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"text", "KEY|not a font at all\n"},
      {"collection-header-only", bytes->substr(0, 16)},
      {"cut-in-the-tables", bytes->substr(0, 200)},
      {"huge-face-count", std::string("ttcf\x00\x02\x00\x00\xFF\xFF\xFF\xFF", 12)},
  };
  for (const Case& c : cases) {
    const std::string path = folder + "/" + c.name + ".ttc";
    WriteText(path, c.content);
    std::string error;
    EXPECT_EQ(FontArchive::Open(path, error), nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  std::string error;
  EXPECT_EQ(FontArchive::Open(folder + "/missing.ttc", error), nullptr);
  EXPECT_NE(error.find("cannot read"), std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST(FontArchive, OpensASingleFontFile) {
  // Needs this font installed on the machine; without it the test fails here.
  const std::string dejavu = engine::gfx::FindSystemFont("DejaVuSans.ttf");
  ASSERT_FALSE(dejavu.empty());
  std::string error;
  auto archive = FontArchive::Open(dejavu, error);
  ASSERT_NE(archive, nullptr) << error;
  // A plain font file acts as a collection of one face, again listed in lower case.
  ASSERT_EQ(archive->FaceNames().size(), 1u);
  EXPECT_EQ(archive->FaceNames()[0], "dejavusans");
}

TEST(LanguageInfoSizes, PicksTheSizeOfEachFontSize) {
  LanguageInfo info;
  // The last row casts 99, which is no listed size, and gets 50, the same as MEDIUM.
  struct Case {
    FONT_SIZE size;
    int expected;
  } cases[] = {
      {FONT_SIZE::SUPER_LARGE, 105}, {FONT_SIZE::VERY_LARGE, 85},   {FONT_SIZE::LARGE, 70},
      {FONT_SIZE::MEDIUM_LARGE, 60}, {FONT_SIZE::MEDIUM, 50},       {FONT_SIZE::MEDIUM_SMALL, 45},
      {FONT_SIZE::SMALL, 40},        {FONT_SIZE::VERY_SMALL, 35},   {static_cast<FONT_SIZE>(99), 50},
  };
  for (const Case& c : cases) EXPECT_EQ(info.GetSize(c.size), c.expected) << static_cast<int>(c.size);
  // GetSize reads the field when called, so a changed size counts from the next call on.
  info.SmallFontSize = 33;
  EXPECT_EQ(info.GetSize(FONT_SIZE::SMALL), 33);
}

}  // namespace
