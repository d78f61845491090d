/*
 * Simulates bursts of particles on the CPU and draws each live one as its own mesh. OnEnable only
 * raises a flag; the next Update decides whether to call Play, which appends particles with random
 * starting values. Update ages and moves the existing particles, drops the expired ones, and only
 * then starts a burst or destroys the object. Draw leaves the particles unchanged and derives size
 * and fade from age over lifetime, so several cameras can draw the same state.
 */
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render.h"

namespace engine {
namespace {

// How fast each shape turns, degrees per second at most.
constexpr float CONFETTI_SPIN = 540.0f;
constexpr float EXPLOSION_SPIN = 60.0f;
constexpr float SPARKLE_SPIN = 180.0f;
// Confetti is a paper rectangle: width : height : thickness.
const Vector3 CONFETTI_PROPORTIONS(1.0f, 0.6f, 0.06f);
// Confetti shrinks away over the last part of its life instead of popping out.
constexpr float CONFETTI_SHRINK_FROM = 0.85f;
// Live particles of one burst at most: content asking for more (a huge count,
// a repeat every frame) would stall the frame, so the excess is not emitted.
constexpr std::size_t MAX_PARTICLES = 4096;

// A direction within `spread` degrees of `axis`, uniform over that cap of the sphere.
Vector3 DirectionInCone(Vector3 axis, float spreadDegrees) {
  const float spread = std::clamp(spreadDegrees, 0.0f, 180.0f) * math::DEG2RAD;
  // Equal steps in the cosine cover equal areas of a sphere, which a uniform angle would not. With
  // a spread of 60 degrees the cosine runs from 0.5 to 1, so a random value of 0.5 gives 0.75,
  // about 41 degrees from the axis rather than 30.
  const float cosTheta = math::Lerp(std::cos(spread), 1.0f, Random::Value());
  // Rounding could push the difference just below zero, and the root would then be NaN.
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = Random::Range(0.0f, 2.0f * math::PI);
  const Vector3 local(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
  const float length = glm::length(axis);
  // An axis with no usable length cannot be normalised, so the cone stays around +y.
  if (length < 1e-6f) return local;
  // glm::rotation needs unit vectors, hence the division.
  return glm::rotation(Vector3(0.0f, 1.0f, 0.0f), axis / length) * local;
}

// The limit per axis; Play draws each component between minus and plus this value. Confetti's rate
// also serves values outside the enum.
float SpinFor(ParticleShape shape) {
  switch (shape) {
    case ParticleShape::Explosion: return EXPLOSION_SPIN;
    case ParticleShape::Sparkle: return SPARKLE_SPIN;
    case ParticleShape::Confetti: break;
  }
  return CONFETTI_SPIN;
}

// A soft four-pointed star: a bright core, a glow and two crossed rays.
gfx::Image SparkleImage() {
  constexpr int SIZE = 64;
  gfx::Image image;
  image.width = image.height = SIZE;
  image.pixels.resize(SIZE * SIZE * 4);
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      // Samples pixel centres, so the star is symmetric: x = 0 gives -0.984 and x = 63 gives
      // +0.984.
      const float u = (static_cast<float>(x) + 0.5f) / SIZE * 2.0f - 1.0f;
      const float v = (static_cast<float>(y) + 0.5f) / SIZE * 2.0f - 1.0f;
      const float r = std::sqrt(u * u + v * v);
      const float glow = std::exp(-r * r * 9.0f);
      // Each term peaks along one axis and falls off quickly to its sides, which makes the cross.
      const float rays = std::exp(-std::abs(u) * 22.0f) + std::exp(-std::abs(v) * 22.0f);
      // Takes the rays to zero at radius 1, so they do not end in a hard edge at the border of the
      // picture.
      const float fade = std::clamp(1.0f - r, 0.0f, 1.0f);
      const float a = std::clamp(glow + rays * fade * fade * 0.8f, 0.0f, 1.0f);
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * SIZE + static_cast<std::size_t>(x)) * 4];
      // The colour is plain white and the shape lives in alpha alone, so the particle's colour
      // tints it.
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
  }
  return image;
}

}  // namespace

std::span<const std::pair<ParticleShape, const char*>> EnumNames(ParticleShape) {
  static const std::pair<ParticleShape, const char*> names[] = {
      {ParticleShape::Confetti, "Confetti"}, {ParticleShape::Explosion, "Explosion"}, {ParticleShape::Sparkle, "Sparkle"}};
  return names;
}

void ParticleBurst::Play() {
  const Transform* t = GetTransform();
  const Vector3 origin = t->GetPosition();
  const Vector3 up = t->Up();
  const float spin = SpinFor(shape);
  // Ranges may be given in either order.
  const float lowSpeed = std::min(speedRange.x, speedRange.y), highSpeed = std::max(speedRange.x, speedRange.y);
  const float lowSize = std::min(sizeRange.x, sizeRange.y), highSize = std::max(sizeRange.x, sizeRange.y);
  // A negative count becomes zero before the cast, which would otherwise turn it into a huge
  // unsigned number.
  std::size_t count = static_cast<std::size_t>(std::max(burstCount, 0));
  if (particles_.size() + count > MAX_PARTICLES) {
    // Survivors of earlier bursts count towards the cap: with 4000 alive, a burst of 200 emits 96.
    // The inner min keeps the unsigned subtraction from wrapping.
    count = MAX_PARTICLES - std::min(particles_.size(), MAX_PARTICLES);
    if (World* world = World::TryCurrent())
      world->GetSystem<RenderSystem>().WarnOnce("Render: particle burst \"" + GetGameObject()->GetName() +
                                                "\" is held to " + std::to_string(MAX_PARTICLES) + " particles");
  }
  particles_.reserve(particles_.size() + count);
  for (std::size_t i = 0; i < count; ++i) {
    Particle p;
    p.position = origin;
    p.velocity = DirectionInCone(up, spread) * Random::Range(lowSpeed, highSpeed);
    p.rotation = math::Euler(Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f));
    p.spin = Vector3(Random::Range(-spin, spin), Random::Range(-spin, spin), Random::Range(-spin, spin));
    p.size = Random::Range(lowSize, highSize);
    // The floor keeps lifetime above zero, because Draw divides by it.
    p.lifetime = std::max(lifetime, 1e-3f) * Random::Range(0.7f, 1.0f);
    // The index is valid only because the integer Range leaves out its upper bound.
    p.color = colors.empty() ? Color::White() : colors[static_cast<std::size_t>(Random::Range(0, static_cast<int>(colors.size())))];
    particles_.push_back(p);
  }
  // Any Play, also one called by game code, restarts the wait for the next repeat and reads
  // repeatInterval afresh.
  sinceBurst_ = 0.0f;
  repeating_ = repeatInterval > 0.0f;
  everPlayed_ = true;
}

// Also cancels a burst still waiting for the first Update. everPlayed_ stays set, so with
// destroyWhenDone an emitter that has played is destroyed at its next Update.
void ParticleBurst::Clear() {
  particles_.clear();
  pendingPlay_ = false;
  repeating_ = false;
}

void ParticleBurst::OnEnable() {
  // Puts the burst on the draw list. The flag below is raised at every enable, so switching the
  // component off and on can burst again.
  Renderer::OnEnable();
  // Decided at the first Update, so fields set right after AddComponent count.
  pendingPlay_ = true;
}

void ParticleBurst::Update() {
  const float dt = Time::DeltaTime();
  // Air drag as exponential decay, so a long frame cannot reverse a particle.
  const float keep = std::exp(-std::max(drag, 0.0f) * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity changes before position, so the move uses the new speed. With drag 1.5 and a step
    // of 0.02 s, keep is exp(-0.03), about 0.97.
    p.velocity.y -= gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    // The turn costs six sines; frames of one length (a fixed step) reuse it.
    if (p.turnDt != dt) {
      // turnDt starts at -1, which no ordinary frame time equals, so the first step fills the
      // turn.
      p.turn = math::Euler(p.spin * dt);
      p.turnDt = dt;
    }
    // Multiplying on the right turns the particle about its own axes; normalising stops rounding
    // errors from building up over many frames.
    p.rotation = glm::normalize(p.rotation * p.turn);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  // New bursts start after the step, so they are first drawn where they are born.
  const bool autoPlay = pendingPlay_ && playOnAwake;
  // Cleared even when playOnAwake is off, so setting that field later has no effect until the next
  // enable.
  pendingPlay_ = false;
  if (autoPlay) {
    Play();
  } else if (repeating_) {
    sinceBurst_ += dt;
    // Play resets the timer to zero, so the overshoot is dropped and a long frame gives one burst.
    // An interval of 0.5 with steps of 0.2 fires at 0.6.
    if (sinceBurst_ >= repeatInterval) Play();
  }
  // everPlayed_ protects an emitter still waiting for its first burst, and repeating_ one that is
  // between bursts.
  if (destroyWhenDone && everPlayed_ && particles_.empty() && !repeating_) Destroy(GetGameObject());
}

void ParticleBurst::Draw(RenderContext& context) {
  if (particles_.empty()) return;
  const gfx::MeshHandle cube = context.Primitive(PrimitiveType::Cube);
  const gfx::MeshHandle quad = context.Primitive(PrimitiveType::Quad);
  gfx::TextureHandle glow;
  if (shape == ParticleShape::Sparkle) glow = context.GeneratedTexture("ParticleBurst.Sparkle", SparkleImage);

  for (const Particle& p : particles_) {
    // Staying within 0 to 1 keeps the pow and sqrt below from getting a negative base.
    const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    gfx::Material material;
    material.color = p.color.ToVector();
    // Positions are already in world space, so the object's own transform is not applied.
    Matrix4 world = glm::translate(Matrix4(1.0f), p.position);
    gfx::MeshHandle mesh = cube;
    switch (shape) {
      case ParticleShape::Confetti: {
        // Full size until 0.85 of the life, then linear to zero: at 0.925 it is 0.075 / 0.15 =
        // 0.5.
        const float shrink = life < CONFETTI_SHRINK_FROM ? 1.0f : (1.0f - life) / (1.0f - CONFETTI_SHRINK_FROM);
        world = glm::scale(world * glm::mat4_cast(p.rotation), CONFETTI_PROPORTIONS * (p.size * shrink));
        material.shader = gfx::ShaderKind::Lit;
        material.glossiness = 0.5f;
        break;
      }
      case ParticleShape::Explosion: {
        // Grows from 0.6 to 1.5 times the size, fastest at first: halfway through life it is
        // already 0.6 + 0.9 * 0.75 = 1.275.
        const float swell = 0.6f + 0.9f * (1.0f - (1.0f - life) * (1.0f - life));
        world = glm::scale(world * glm::mat4_cast(p.rotation), Vector3(p.size * swell));
        material.shader = gfx::ShaderKind::LitTransparent;
        material.color.w *= std::pow(1.0f - life, 1.5f);
        material.glossiness = 0.1f;
        // The detail follows the swollen size; the radius is half of it because the sphere mesh
        // has diameter 1.
        mesh = context.Primitive(PrimitiveType::Sphere, context.ScreenDiameter(p.position, 0.5f * p.size * swell));
        break;
      }
      case ParticleShape::Sparkle: {
        // Faces the camera and turns in its own plane.
        const Quaternion facing = context.cameraRotation * math::AngleAxis(p.spin.z * p.age, Vector3(0, 0, 1));
        // Size falls more slowly than alpha: at three quarters of its life a star has half its
        // size but a quarter of its opacity. The angle comes from age, so the simulated rotation
        // is not used here.
        world = glm::scale(world * glm::mat4_cast(facing), Vector3(p.size * std::sqrt(1.0f - life)));
        material.shader = gfx::ShaderKind::UnlitTransparent;
        material.color.w *= 1.0f - life;
        material.texture = glow;
        mesh = quad;
        break;
      }
    }
    context.DrawMesh(mesh, world, material);
  }
}

// Only the settings are registered as fields; the live particles and the play flags are not.
DW_REGISTER_COMPONENT(ParticleBurst, "ParticleBurst") {
  t.Base<Renderer>();
  t.Field("shape", &ParticleBurst::shape);
  t.Field("burstCount", &ParticleBurst::burstCount);
  t.Field("lifetime", &ParticleBurst::lifetime);
  t.Field("speedRange", &ParticleBurst::speedRange);
  t.Field("spread", &ParticleBurst::spread);
  t.Field("gravity", &ParticleBurst::gravity);
  t.Field("drag", &ParticleBurst::drag);
  t.Field("sizeRange", &ParticleBurst::sizeRange);
  t.Field("colors", &ParticleBurst::colors);
  t.Field("playOnAwake", &ParticleBurst::playOnAwake);
  t.Field("repeatInterval", &ParticleBurst::repeatInterval);
  t.Field("destroyWhenDone", &ParticleBurst::destroyWhenDone);
  t.Method("Play", &ParticleBurst::Play);
  t.Method("Clear", &ParticleBurst::Clear);
}

}  // namespace engine
