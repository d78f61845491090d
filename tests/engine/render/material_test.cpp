// Materials and per-renderer copies, without a device.

#include <gtest/gtest.h>

#include "tests/engine/render/render_fixture.h"

namespace rendertest {
namespace {

// The first two numbers of _Texture_ST are the scale and the last two the offset, here (2, 3) and
// (0.5, 0.25).
const char* TOMATO = R"({"type": "Material", "shader": "Lit", "_Color": "#E8503A", "_Glossiness": 0.6,
  "_Texture": "Textures/Skin.png", "_Texture_ST": [2, 3, 0.5, 0.25]})";

// Two renderers on one shared material loaded from content.
class MaterialCopies : public testing::Test {
 protected:
  void SetUp() override {
    // Has to be written before the Load below, which gives the path without the resources folder
    // and the extension.
    folder_.Write("resources/Materials/Tomato.json", TOMATO);
    shared_ = world_.Assets().Load<Material>("Materials/Tomato");
    // A fatal failure in SetUp keeps the test body from running, so the tests may use shared_
    // without checking it.
    ASSERT_NE(shared_, nullptr);
    // r is a reference to the array element, so assigning to it fills renderers_.
    for (MeshRenderer*& r : renderers_) {
      GameObject* o = GameObject::Create("Fruit");
      o->AddComponent<MeshFilter>()->mesh = PrimitiveType::Sphere;
      r = o->AddComponent<MeshRenderer>();
      r->SetSharedMaterial(shared_);
    }
  }

  // Declared before world_, so the folder exists before the world is built and is removed only
  // after the world is gone.
  ContentFolder folder_;
  World world_;
  Material* shared_ = nullptr;
  MeshRenderer* renderers_[2] = {};
};

TEST_F(MaterialCopies, LoadsEveryPropertyFromContent) {
  EXPECT_EQ(shared_->shader, MaterialShader::Lit);
  EXPECT_EQ(shared_->color, *Color::FromHex("#E8503A"));
  EXPECT_FLOAT_EQ(shared_->glossiness, 0.6f);
  EXPECT_EQ(shared_->texture, "Textures/Skin.png");
  EXPECT_EQ(shared_->GetTextureScale("_Texture"), Vector2(2, 3));
  EXPECT_EQ(shared_->GetTextureOffset("_Texture"), Vector2(0.5f, 0.25f));
  // The text gives no name, so the material takes that of its file.
  EXPECT_EQ(shared_->GetName(), "Tomato");
}

TEST_F(MaterialCopies, FirstMaterialAccessCopiesAndLeavesTheSharedOneAlone) {
  MeshRenderer* a = renderers_[0];
  MeshRenderer* b = renderers_[1];
  // GetMaterial is more than a getter: its first call makes a copy and puts it in the renderer's
  // slot. Code that only wants to read should use GetSharedMaterial, which copies nothing.
  Material* own = a->GetMaterial();
  ASSERT_NE(own, shared_);
  EXPECT_EQ(own->GetName(), "Tomato (Instance)");
  EXPECT_EQ(a->GetMaterial(), own) << "the copy is made once";
  EXPECT_EQ(a->GetSharedMaterial(), own) << "the renderer draws with its copy from now on";

  own->SetColor("_Color", Color(0, 0, 1));
  own->SetTextureOffset("_Texture", {0.75f, 0});
  EXPECT_EQ(shared_->color, *Color::FromHex("#E8503A"));
  EXPECT_EQ(shared_->GetTextureOffset("_Texture"), Vector2(0.5f, 0.25f));
  // The other renderer never asked for its own material, so it still draws with the shared one and
  // its original colour.
  EXPECT_EQ(b->GetSharedMaterial(), shared_);
  EXPECT_EQ(b->GetColor(), shared_->color);
  // The copy started as the shared material.
  EXPECT_EQ(own->texture, shared_->texture);
  EXPECT_FLOAT_EQ(own->glossiness, shared_->glossiness);

  a->SetSharedMaterial(shared_);
  EXPECT_EQ(a->GetSharedMaterial(), shared_) << "setting a material drops the copy";
  EXPECT_NE(a->GetMaterial(), shared_) << "and the next access copies again";
}

TEST_F(MaterialCopies, ColourTargetWritesOnlyTheRenderersCopy) {
  MeshRenderer* a = renderers_[0];
  IColorTarget& target = *a;
  EXPECT_EQ(target.GetColor(), shared_->color) << "reads what it draws with before any copy";
  Tweens::Fade(a, 0.0f, 1.0f).SetEase(Ease::Linear);
  // 25 steps of 0.02 s are half of the 1 s fade, so with linear easing alpha has gone from 1 to
  // 0.5. The tolerance of 0.03 allows for one step more or less.
  world_.Run(25, 0.02);
  EXPECT_NEAR(a->GetMaterial()->color.a, 0.5f, 0.03f);
  EXPECT_FLOAT_EQ(shared_->color.a, 1.0f);
  EXPECT_FLOAT_EQ(renderers_[1]->GetColor().a, 1.0f);
}

TEST_F(MaterialCopies, CopiedObjectsCopyTheirOwnMaterialButShareTheSharedOne) {
  MeshRenderer* tinted = renderers_[0];
  // The first call makes the copy and the next returns the same one, so both values end up on one
  // material.
  tinted->GetMaterial()->color = Color(0.1f, 0.2f, 0.3f, 0.4f);
  tinted->GetMaterial()->textureST = {4, 4, 0.5f, 0.5f};

  GameObject* copy = Instantiate(tinted->GetGameObject());
  auto* copied = copy->GetComponent<MeshRenderer>();
  ASSERT_NE(copied, nullptr);
  // Read through GetSharedMaterial on purpose: GetMaterial could make a copy itself and so hide
  // whether Instantiate had made one.
  Material* copiedOwn = copied->GetSharedMaterial();
  ASSERT_NE(copiedOwn, nullptr);
  EXPECT_NE(copiedOwn, tinted->GetSharedMaterial()) << "each copy animates its own material";
  EXPECT_NE(copiedOwn, shared_);
  EXPECT_EQ(copiedOwn->color, Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(copiedOwn->textureST, Vector4(4, 4, 0.5f, 0.5f));

  // This renderer has no copy of its own, so its clone must point to the very same shared
  // material.
  GameObject* plain = Instantiate(renderers_[1]->GetGameObject());
  EXPECT_EQ(plain->GetComponent<MeshRenderer>()->GetSharedMaterial(), shared_);

  // A material made in code (not in the asset database) is shared by reference.
  Material made;
  made.color = Color(0, 1, 0);
  // The renderer keeps the address, not the contents, so the clone below must hold the same
  // address.
  renderers_[1]->SetSharedMaterial(&made);
  GameObject* third = Instantiate(renderers_[1]->GetGameObject());
  EXPECT_EQ(third->GetComponent<MeshRenderer>()->GetSharedMaterial(), &made);
}

TEST_F(MaterialCopies, ContentMayGiveARendererItsOwnMaterialInline) {
  // Shows the three forms a slot can take: an object with "from" is a copy with changes, a plain
  // path is the shared material itself, and an object without "from" is a new material built on
  // the defaults.
  folder_.Write("resources/Bowl.json", R"({"name": "Bowl", "components": [
      {"type": "MeshFilter", "mesh": "Torus"},
      {"type": "MeshRenderer", "materials": [{"from": "Materials/Tomato", "_Color": "#00FF00"},
                                             "Materials/Tomato",
                                             {"shader": "UnlitTransparent"}]}]})");
  Prefab* prefab = Resources::LoadPrefab("Bowl");
  ASSERT_NE(prefab, nullptr);
  auto* r = Instantiate(prefab)->GetComponent<MeshRenderer>();
  ASSERT_EQ(r->materials.size(), 3u);
  EXPECT_EQ(r->GetComponent<MeshFilter>()->mesh, PrimitiveType::Torus);

  const MaterialSlot& inlineCopy = r->materials[0];
  EXPECT_TRUE(inlineCopy.HasOwnCopy());
  // A slot with its own copy still remembers the material it came from: Shared gives that one,
  // while Get gives the copy that is drawn.
  EXPECT_EQ(inlineCopy.Shared(), shared_);
  EXPECT_EQ(inlineCopy.Get()->color, Color(0, 1, 0));
  EXPECT_FLOAT_EQ(inlineCopy.Get()->glossiness, 0.6f) << "unnamed properties come from the shared material";
  EXPECT_EQ(r->materials[1].Get(), shared_);
  EXPECT_EQ(r->materials[2].Get()->shader, MaterialShader::UnlitTransparent);
  // With no "from" to fill the gaps, properties left out take the default values, here white.
  EXPECT_EQ(r->materials[2].Get()->color, Color::White());
  // The green of the first slot must stay in its copy and not reach the shared material.
  EXPECT_EQ(shared_->color, *Color::FromHex("#E8503A"));
}

TEST(MaterialContent, RejectsBadMaterialsNamingTheFileAndField) {
  struct Case {
    const char* name;
    const char* text;
    const char* says;
  };
  // Each case has a single fault, and the last text is the field that the warning must name.
  const Case cases[] = {
      {"unknown shader", R"({"type": "Material", "shader": "Glossy"})", "shader"},
      {"colour not a colour", R"({"type": "Material", "_Color": "red"})", "_Color"},
      {"short texture vector", R"({"type": "Material", "_Texture_ST": [1, 1]})", "_Texture_ST"},
      {"unknown property", R"({"type": "Material", "_Shininess": 1})", "_Shininess"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentFolder folder;
    World world;
    folder.Write("resources/Materials/Bad.json", c.text);
    // Capturing starts after the world and the file are set up, so the lines counted below come
    // from the load.
    platform::log::Capture log;
    // One bad field rejects the whole material; the caller gets null and not a partly filled one.
    EXPECT_EQ(world.Assets().Load<Material>("Materials/Bad"), nullptr);
    const auto lines = log.AtLeast(platform::log::Level::Warning);
    // Has to be fatal, because the checks below read lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Bad.json"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
  }
}

TEST(MaterialContent, RendererNamingAMissingMaterialRejectsTheFile) {
  ContentFolder folder;
  World world;
  folder.Write("resources/Plate.json", R"({"name": "Plate", "components": [
      {"type": "MeshRenderer", "materials": ["Materials/Nowhere"]}]})");
  platform::log::Capture log;
  // A missing material costs the whole prefab, not just the one slot.
  EXPECT_EQ(Resources::LoadPrefab("Plate"), nullptr);
  EXPECT_TRUE(log.Contains("Materials/Nowhere")) << "the line names the missing material";
}

TEST(MaterialProperties, UnknownNamesReadDefaultsAndAreReportedOnce) {
  World world;
  Material m;
  // The warning quotes the material's name, so it needs a known one.
  m.SetName("Lettuce");
  platform::log::Capture log;
  // _Tint is used six times, by a setter and a getter in each of three rounds, and _Bump three
  // times, yet each name may be reported only once.
  for (int frame = 0; frame < 3; ++frame) {
    m.SetColor("_Tint", Color(1, 0, 0));
    // An unknown colour reads as clear even right after it was set, while an unknown texture scale
    // reads as (1, 1), which leaves coordinates unchanged.
    EXPECT_EQ(m.GetColor("_Tint"), Color::Clear());
    EXPECT_EQ(m.GetTextureScale("_Bump"), Vector2(1, 1));
  }
  EXPECT_EQ(m.color, Color::White()) << "a wrong name changes nothing";
  EXPECT_EQ(log.Count("\"_Tint\""), 1);
  EXPECT_EQ(log.Count("\"_Bump\""), 1);
  EXPECT_TRUE(log.Contains("Render: material \"Lettuce\" has no colour property \"_Tint\""));

  // The vector view of the texture transform is the same four numbers.
  m.SetVector("_Texture_ST", {0.25f, 0.5f, 0.75f, 0.0f});
  // x and y of the vector become the scale, z and w the offset.
  EXPECT_EQ(m.GetTextureScale("_Texture"), Vector2(0.25f, 0.5f));
  EXPECT_EQ(m.GetTextureOffset("_Texture"), Vector2(0.75f, 0.0f));
  EXPECT_TRUE(m.HasProperty("_Texture_ST"));
  EXPECT_FALSE(m.HasProperty("_MainTex"));
}

TEST(MaterialProperties, ARendererWithoutMaterialCopiesTheDefault) {
  World world;
  auto* r = GameObject::Create("Bare")->AddComponent<MeshRenderer>();
  // Reading the colour of a renderer without a material gives white and leaves the slot empty.
  EXPECT_EQ(r->GetSharedMaterial(), nullptr);
  EXPECT_EQ(r->GetColor(), Color::White());
  // Writing needs a material to write to, so this fills the empty slot with a copy of the default.
  // Writing to the default itself would tint other renderers that rely on it.
  r->SetColor(Color(1, 0, 0));
  ASSERT_NE(r->GetSharedMaterial(), nullptr);
  EXPECT_EQ(r->GetSharedMaterial()->shader, MaterialShader::Lit);
  EXPECT_EQ(Material::Default().color, Color::White()) << "the default itself never changes";
}

}  // namespace
}  // namespace rendertest
