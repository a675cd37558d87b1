#pragma once
// A runner turns one image effect into work for one render request: passes of chunks, as a rule
// one destination row a chunk. The tool either drives it pass by pass through the host's worker
// threads (Init(pass), the chunks, Done(pass)) or calls Process() on the request thread.
//
// While a pass runs the runner is read-only: chunks write disjoint rows and share nothing else.
// The constructor and Finish run on the request thread and bracket the effect's Init and Done;
// both may throw std::bad_alloc when memory runs short, which fails the request. With every
// channel switched off, or when Init answers false, the runner passes the source through
// unchanged.
#include "KProcess.h"
#include "KProcessImageData.h"

class KEffectImage;
class KImage;

class KProcessImage : public KProcess {
 public:
  KProcessImage(KImage* source, KImage** destination, KEffectImage* effect, KProcessImageData& data);
  // When Finish did not run, the effect's Done runs here for what Init made, but nothing it
  // throws leaves. (The tool calls Finish after the passes: here its request fails already, a
  // pass having failed or the step having been refused.)
  ~KProcessImage() override;

  // After the last pass: runs the effect's Done when its Init ran; the effect may replace the
  // destination there. What goes wrong in Done (memory short) throws to the caller, as a pass
  // does, instead of from the destructor.
  void Finish();

  void Init(int) override {}
  // Every pass on the calling thread, without Init(pass) and Done(pass).
  void Process() override;
  virtual int GetStepCount() { return 1; }
  virtual int GetThreadCount(int) { return 1; }
  virtual void DoThread(int chunk, int pass) = 0;
  // On the last pass, blurs the destination when the settings ask for it.
  virtual void Done(int pass);

  bool PassesThrough() const { return passThrough; }

 protected:
  KImage* Destination() const { return destination ? *destination : nullptr; }
  int SourceHeight() const;
  int DestinationHeight() const;
  // Row y of the source into the destination, as far as both images reach.
  void CopyRow(int y) const;
  // Whether all four channel switches are on.
  bool AllChannels() const { return data.red && data.green && data.blue && data.alpha; }

  bool doneOwed = false;
  KEffectImage* effect;
  bool passThrough = false;
  KImage* source;
  KImage** destination;
  int width = 0;
  int height = 0;
  float frameAspect = 1.0f;
  float pixelAspect = 1.0f;
  KProcessImageData data;
};
