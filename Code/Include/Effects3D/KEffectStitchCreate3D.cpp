/*
 * Builds the settings of the stitch tool by passing the "FoFr" id to the KEffectFoldCreate3D
 * constructor.
 */
#include "Effects3D/KEffectStitchCreate3D.h"

KEffectStitchCreate3D::KEffectStitchCreate3D() : KEffectFoldCreate3D(KId("FoFr")) {}
