/*
 * Turns collider components into Bullet collision shapes and world boxes. A collider's
 * DescribeShape fills a ShapeDesc with its raw fields; paired with the object's world scale, that
 * makes a ShapeState. MakeShape builds the Bullet shape from it and ShapeBounds works out its box
 * at a pose, with the capsule arithmetic kept in one helper so both agree. Signs of sizes and
 * scales are dropped, so a mirrored object collides like its unmirrored twin.
 */
#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/physics/world_impl.h"
#include "platform/log/log.h"

namespace engine {

// Copies the raw field, sign included, and sets only what this kind uses; the code that reads a
// description looks at no other fields.
physics::ShapeDesc SphereCollider::DescribeShape() const {
  physics::ShapeDesc d;
  d.kind = physics::ShapeDesc::Kind::Sphere;
  d.radius = radius;
  return d;
}

physics::ShapeDesc BoxCollider::DescribeShape() const {
  physics::ShapeDesc d;
  d.kind = physics::ShapeDesc::Kind::Box;
  d.size = size;
  return d;
}

physics::ShapeDesc CapsuleCollider::DescribeShape() const {
  physics::ShapeDesc d;
  d.kind = physics::ShapeDesc::Kind::Capsule;
  d.radius = radius;
  d.height = height;
  d.direction = direction;
  return d;
}

namespace physics {
namespace {

// Below this a dimension is treated as this: Bullet's contact generation
// breaks down on degenerate shapes.
constexpr float MIN_SIZE = 0.0005f;

// Spheres must stay round under uneven scale, so they grow by the largest axis: radius 0.5 at
// scale (1, -3, 2) becomes 1.5.
float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Anything but 0, 1 or 2 falls back to y, which keeps scale[axis] inside its three components.
int Axis(int direction) { return direction >= 0 && direction <= 2 ? direction : 1; }

struct CapsuleDims {
  int axis;
  float radius;
  float halfSegment;  // half the distance between the cap centres
};

// Height counts the caps, while halfSegment leaves them out. Radius 0.5, height 2, direction 1 at
// scale (1, 3, 1): total is 6, r stays 0.5 and halfSegment is 3 - 0.5 = 2.5. A height below twice
// the radius gives 0, which is a sphere.
CapsuleDims CapsuleOf(const ShapeState& s) {
  const int axis = Axis(s.desc.direction);
  const float axisScale = std::fabs(s.scale[axis]);
  // The two axes across the capsule, wrapping round: for axis 2 they are 0 and 1. The larger scale
  // wins because the cross-section has to stay a circle.
  const float radialScale = std::max(std::fabs(s.scale[(axis + 1) % 3]), std::fabs(s.scale[(axis + 2) % 3]));
  const float r = std::max(std::fabs(s.desc.radius) * radialScale, MIN_SIZE);
  const float total = std::fabs(s.desc.height) * axisScale;
  return {axis, r, std::max(0.0f, total * 0.5f - r)};
}

}  // namespace

// Default stream formatting gives up to six significant digits, so 1234567 is shown as
// 1.23457e+06.
std::string Num(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Compares only the fields the kind uses, exactly and with no tolerance. A field added to a kind
// must be compared here too, or a change to it goes unseen.
bool ShapeState::operator==(const ShapeState& o) const {
  if (desc.kind != o.desc.kind || scale != o.scale) return false;
  switch (desc.kind) {
    case ShapeDesc::Kind::Sphere: return desc.radius == o.desc.radius;
    case ShapeDesc::Kind::Box: return desc.size == o.desc.size;
    case ShapeDesc::Kind::Capsule:
      return desc.radius == o.desc.radius && desc.height == o.desc.height && desc.direction == o.desc.direction;
  }
  return false;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeState& s, const std::string& owner) {
  const ShapeDesc& d = s.desc;
  switch (d.kind) {
    case ShapeDesc::Kind::Sphere: {
      if (d.radius < 0)
        platform::log::Warning("Physics: \"" + owner + "\": SphereCollider radius " + Num(d.radius) +
                               " is negative; using its size");
      return std::make_unique<btSphereShape>(std::max(std::fabs(d.radius) * MaxAbs(s.scale), MIN_SIZE));
    }
    case ShapeDesc::Kind::Box: {
      if (d.size.x < 0 || d.size.y < 0 || d.size.z < 0)
        platform::log::Warning("Physics: \"" + owner + "\": BoxCollider size has a negative side; using its size");
      // Bullet takes half sizes: side 2 at scale 3 gives 3.
      btVector3 half(std::max(std::fabs(d.size.x * s.scale.x) * 0.5f, MIN_SIZE),
                     std::max(std::fabs(d.size.y * s.scale.y) * 0.5f, MIN_SIZE),
                     std::max(std::fabs(d.size.z * s.scale.z) * 0.5f, MIN_SIZE));
      auto box = std::make_unique<btBoxShape>(half);
      // The default margin would eat thin boxes from the inside.
      box->setMargin(std::min<btScalar>(CONVEX_DISTANCE_MARGIN, half[half.minAxis()] * 0.25f));
      return box;
    }
    case ShapeDesc::Kind::Capsule: {
      if (d.direction < 0 || d.direction > 2)
        platform::log::Warning("Physics: \"" + owner + "\": CapsuleCollider direction " + std::to_string(d.direction) +
                               " is not 0, 1 or 2; using 1 (y)");
      if (d.radius < 0 || d.height < 0)
        platform::log::Warning("Physics: \"" + owner + "\": CapsuleCollider radius and height must not be negative");
      const CapsuleDims c = CapsuleOf(s);
      // Bullet's capsule height is the distance between the cap centres, not the full height.
      const float segment = c.halfSegment * 2.0f;
      if (c.axis == 0) return std::make_unique<btCapsuleShapeX>(c.radius, segment);
      if (c.axis == 2) return std::make_unique<btCapsuleShapeZ>(c.radius, segment);
      return std::make_unique<btCapsuleShape>(c.radius, segment);
    }
  }
  // Reached only for a kind outside the enum's cases; the caller still gets a shape, not null.
  return std::make_unique<btSphereShape>(MIN_SIZE);
}

// The pose must already include the collider's centre, since its origin becomes the centre of the
// box. Scale comes from the state, so the pose should carry rotation and position only.
Bounds ShapeBounds(const ShapeState& s, const btTransform& pose) {
  const btMatrix3x3& basis = pose.getBasis();
  Bounds b;
  b.center = FromBt(pose.getOrigin());
  switch (s.desc.kind) {
    case ShapeDesc::Kind::Sphere: {
      const float r = std::max(std::fabs(s.desc.radius) * MaxAbs(s.scale), MIN_SIZE);
      b.extents = Vector3(r);
      break;
    }
    case ShapeDesc::Kind::Box: {
      const btVector3 half(std::fabs(s.desc.size.x * s.scale.x) * 0.5f, std::fabs(s.desc.size.y * s.scale.y) * 0.5f,
                           std::fabs(s.desc.size.z * s.scale.z) * 0.5f);
      // Absolute matrix entries add up each local axis's reach along the world axes: a cube with
      // half size 1 turned 45 degrees about y gets extents of about (1.41, 1, 1.41).
      b.extents = FromBt(basis.absolute() * half);
      break;
    }
    case ShapeDesc::Kind::Capsule: {
      const CapsuleDims c = CapsuleOf(s);
      btVector3 axis(0, 0, 0);
      axis[c.axis] = c.halfSegment;
      // The rotated segment gives the reach of the cap centres; the radius is the same in every
      // direction, so it is added after rotating.
      b.extents = FromBt((basis * axis).absolute()) + Vector3(c.radius);
      break;
    }
  }
  return b;
}

}  // namespace physics
}  // namespace engine
