/*
 * Hands the threads kind's work to its effect: the effect gives the step count, the chunks of each
 * step and what each chunk does. When passing through, the runner copies instead, one step with
 * one row per chunk.
 */
#include "KProcessImageThreads.h"

#include "KEffectThreads.h"

KProcessImageThreads::KProcessImageThreads(KImage* sourceImage, KImage** destinationSlot,
                                           KEffectThreads* effectThreads, KProcessImageData& settings)
    : KProcessImage(sourceImage, destinationSlot, effectThreads, settings) {}

// The constructor only takes a KEffectThreads as the effect, so the static cast holds.
KEffectThreads* KProcessImageThreads::Effect() const { return static_cast<KEffectThreads*>(effect); }

int KProcessImageThreads::GetStepCount() { return passThrough ? 1 : Effect()->StepCount(); }

int KProcessImageThreads::GetThreadCount(int pass) {
  // When passing through, each destination row is its own chunk, which matches the CopyRow call in
  // DoThread.
  return passThrough ? DestinationHeight() : Effect()->ThreadCount(pass);
}

void KProcessImageThreads::DoThread(int chunk, int pass) {
  if (passThrough) CopyRow(chunk);
  else Effect()->F(pass, chunk, source, Destination());
}
