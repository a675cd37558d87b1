/*
 * Checks the quaternion type and the frustum and clip-plane types through their results. The
 * quaternion part covers axis-and-angle construction, the rotation matrix, the two product
 * operators and their assigning forms, Axis on the identity, and Normalize on tiny and ordinary
 * lengths. The frustum part covers a six-value frustum, planes built from three points or from a
 * normal and offset, and a default frustum.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KFrustum.h"
#include "KQuat.h"

TEST(Quat, RotationProductsMatrixAndAxis) {
  KVector3 axis(0, 0, 1);
  // A quarter turn about z gives z = sin(π/4) and w = cos(π/4), both √0.5.
  Quat p(axis, static_cast<float>(M_PI / 2));
  EXPECT_NEAR(p.z, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(p.w, std::sqrt(0.5f), 1e-6f);
  float m[16];
  p.RotationMatrix(m);
  // The quarter turn shows as +1 at index 1 and −1 at index 4, and the homogeneous corner at index
  // 15 stays 1.
  EXPECT_NEAR(m[1], 1.0f, 1e-6f);
  EXPECT_NEAR(m[4], -1.0f, 1e-6f);
  EXPECT_NEAR(m[15], 1.0f, 1e-6f);

  const Quat q(1, 0, 0, 0);
  // ^ makes a new quaternion and leaves p as it was; ^= changes s in place.
  const Quat r = p ^ q;
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);
  EXPECT_NEAR(r.w, 0.0f, 1e-6f);
  EXPECT_NEAR(p.z, std::sqrt(0.5f), 1e-6f);  // unchanged
  Quat s = p;
  s ^= q;
  EXPECT_NEAR(s.y, 1.0f, 1e-6f);

  Quat twice(2, 0, 0, 0);  // matrix scaled by the squared length
  twice.RotationMatrix(m);
  EXPECT_EQ(m[15], 4.0f);
  EXPECT_EQ(m[0], 4.0f);

  const Quat identity(0, 0, 0, 1);
  KVector3 a;
  float c, sn;
  // The identity has no rotation, so Axis returns 0 with a zero axis, cosine 1 and sine 0.
  EXPECT_EQ(identity.Axis(a, c, sn), 0.0f);
  EXPECT_EQ(a, KVector3(0, 0, 0));
  EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(sn, 0.0f);

  Quat tiny(0, 0, 0, 1e-7f);
  // A length of 1e-7 is treated as zero: Normalize returns 0 and leaves the values as they were.
  EXPECT_EQ(tiny.Normalize(), 0.0f);
  EXPECT_EQ(tiny.w, 1e-7f);
  Quat big(0, 3, 0, 4);
  // (0, 3, 0, 4) has length 5, so w becomes 4 / 5 = 0.8.
  EXPECT_FLOAT_EQ(big.Normalize(), 5.0f);
  EXPECT_FLOAT_EQ(big.w, 0.8f);

  Quat t(1, 2, 3, 4);
  ~~t;
  EXPECT_EQ(t.x, 1.0f);
  Quat prod = Quat(0, 0, 1, 0) * Quat(1, 0, 0, 0);  // k i = j
  EXPECT_EQ(prod.y, 1.0f);
  Quat acc(0, 0, 1, 0);
  acc *= Quat(1, 0, 0, 0);
  EXPECT_EQ(acc.y, 1.0f);
}

TEST(KFrustum, SixValueFrustumAndPlanes) {
  // Left, right, bottom and top at ±1, near 1, far 10, with depth along −z: (0, 0, −5) lies
  // inside, and a point exactly on the near plane at z = −1 counts as outside.
  const KFrustum f(-1, 1, -1, 1, 1, 10);
  EXPECT_TRUE(f.IsInside(KVector3(0, 0, -5)));
  for (const KVector3& out : {KVector3(0, 0, -0.5f), KVector3(0, 0, -11), KVector3(2, 0, -5), KVector3(0, 0, -1)})
    EXPECT_FALSE(f.IsInside(out));
  // The two-point form is false when one end lies beyond the far plane and true when both ends lie
  // inside.
  EXPECT_FALSE(f.IsInside(KVector3(0, 0, -5), KVector3(0, 0, -11)));
  EXPECT_TRUE(f.IsInside(KVector3(0, 0, -5), KVector3(0.5f, 0.5f, -2)));

  KClipPlane plane;
  // The plane through the origin and the two unit points in x and y has normal +z and offset 0, so
  // distances are z values.
  plane.Create(KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(0, 1, 0), 0);
  EXPECT_EQ(plane.normal, KVector3(0, 0, 1));
  EXPECT_EQ(plane.offset, 0.0f);
  EXPECT_EQ(plane.Distance(KVector3(0, 0, 3)), 3.0f);
  plane.Create(KVector3(0, 0, 1), 2.0f);
  // Inverting twice gives back the same normal and offset.
  plane.Invert();
  plane.Invert();
  EXPECT_EQ(plane.normal, KVector3(0, 0, 1));
  EXPECT_EQ(plane.offset, 2.0f);
  EXPECT_TRUE(plane.IsOutside(KVector3(0, 0, -2)));

  const KFrustum none;  // default planes with offset +1 hold no point
  EXPECT_FALSE(none.IsInside(KVector3(0, 0, 0)));
}
