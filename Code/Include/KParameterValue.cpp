/*
 * Deletes the owned image with its value and builds the transformation that every value's
 * transformation field starts from.
 */
#include "KParameterValue.h"

#include "KCore.h"
#include "KImage.h"

KParameterValue::~KParameterValue() { KSAFE_DELETE(image); }

KTransformation KParameterValue::DefaultTransformation() {
  KTransformation t;
  t.type = 1;
  t.position = KVector2(0.0f, 0.0f);
  t.aspect = 0.5625f;
  t.aspectType = 0;
  t.scaleLock = true;
  t.position3D = KVector3(0.0f, 0.0f, 0.0f);
  t.rotation = KVector3(0.0f, 0.0f, 0.0f);
  t.scale = KVector3(1.0f, 1.0f, 1.0f);
  t.rotationOrder = 0;
  return t;
}
