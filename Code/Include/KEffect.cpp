/*
 * Default answers of the effect root: no flags, no resize, a default of 1 for the sampling inputs
 * and 0 for the others, one frame per input and an empty message list.
 */
#include "KEffect.h"

bool KEffect::GetFlag(KProcessFlag) { return false; }

bool KEffect::GetResize(int, int&, int&, float&, float&) { return false; }

float KEffect::Default(KParameterStandard code) {
  switch (code) {
    case KPS_UnderSample:
    case KPS_SuperSamplingFilterSize:
    case KPS_SubPixelSampling:
    case KPS_Filtering:
      return 1.0f;
    default:
      return 0.0f;
  }
}

bool KEffect::Init(KImage*) { return true; }

void KEffect::ProcessData() {}

void KEffect::Done(KImage**) {}

KMessageList* KEffect::AffectInputs(unsigned, KParameterValue&) { return new KMessageList; }

int KEffect::GetInputTimes(unsigned, float, float*) { return 1; }
