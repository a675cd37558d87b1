/*
 * Puts KTool behind two host operator bases and enters these, the 3-D bases and the generic
 * surface classes in the host registry. A request reaches KTool through the overrides. The host
 * check is followed by KTool's PreProcess, and the render start by KTool's StartProcess. Process
 * and each chunk run through ProcessDo and the current runner. Registration happens during static
 * initialisation; each class's ClassID is defined before the script info and entry that read it.
 */
#include "VXF_ThreadedOperator.h"

#include <Dovado/Document.h>

#include "KProcessImage.h"
#include "KRegistration.h"
#include "VXF_DuplicateOperator3D.h"
#include "VXF_MaskOperator.h"
#include "VXF_SceneGeometryOperator3D.h"
#include "VXF_Surface3D.h"
#include "VXF_Transform3DOperator.h"

namespace {

// Input changes reach KTool with the document's current time, not the time of the change.
float CurrentTime(const Dovado::Operator* op) {
  const Dovado::DovadoDoc* doc = op->GetDoc();
  // Without a document KTool is given time 0.
  return doc ? float(doc->GetCurrentTime()) : 0.0f;
}

}  // namespace

// ---- VX_ThreadedOperator ----

VX_ThreadedOperator::VX_ThreadedOperator(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                         const Dovado::TagList& tags)
    : Dovado::ThreadedOperator(reg, table, tags), KTool() {}

VX_ThreadedOperator::~VX_ThreadedOperator() = default;

void VX_ThreadedOperator::Initialise(KEffect* effect, const Dovado::Registry*, const Dovado::ScriptVal&,
                                     const Dovado::TagList&) {
  // Only the effect's inputs are added; the registry, table and tags are not used here.
  AddEffectInputs(this, effect);
}

bool VX_ThreadedOperator::CheckRequest(Dovado::Request* request) {
  // The host check runs first and its answer is the one returned; KTool's PreProcess runs after it
  // whatever that answer is.
  const bool ok = Dovado::Operator::CheckRequest(request);
  PreProcess(request);
  return ok;
}

bool VX_ThreadedOperator::OnStartRender(Dovado::RenderMessage* message, Dovado::TagList* tags) {
  StartProcess();
  return Dovado::Operator::OnStartRender(message, tags);
}

void VX_ThreadedOperator::Process(Dovado::Request* request) { ProcessDo(this, request, true); }

// Shape tools pre-calculate themselves (they drop their shape inputs); the others leave it to the
// host.
void VX_ThreadedOperator::PreCalcProcess(Dovado::Request* request) {
  if (shapeFlag) KTool::PreCalcProcess(request);
  else Dovado::Operator::PreCalcProcess(request);
}

void VX_ThreadedOperator::NotifyChanged(Dovado::Input* input, Dovado::Parameter* parameter, double time,
                                        Dovado::TagList*) {
  Notify(input, parameter, CurrentTime(this));
  // The host base is given the time of the change, not the document time KTool received, and no
  // tag list.
  Dovado::Operator::NotifyChanged(input, parameter, time, nullptr);
}

void VX_ThreadedOperator::AddControlPageTalvix() {
  hostOperator = this;
  AddControlPageVX();
}

// Chunks arrive only while a request's runner exists; the runner and pass stay fixed for a pass.
void VX_ThreadedOperator::ProcessChunk(Dovado::Request*, int chunk) {
  // Without a runner the chunk does nothing. With one, DoThread gets the chunk number and the
  // current pass, e.g. chunk 3 of pass 1 runs as DoThread(3, 1).
  if (runner) runner->DoThread(chunk, pass);
}

// ---- VX_SourceOperator ----

VX_SourceOperator::VX_SourceOperator(const Dovado::Registry* reg, const Dovado::ScriptVal& table,
                                     const Dovado::TagList& tags)
    : Dovado::SourceOperator(reg, table, tags), KTool() {
  // With size inputs, KTool makes the image from scratch instead of from a source image.
  sourceWidthInput = WidthInput;
  // WidthInput and HeightInput belong to the host source base; KTool reaches them through these
  // two fields.
  sourceHeightInput = HeightInput;
}

VX_SourceOperator::~VX_SourceOperator() = default;

void VX_SourceOperator::Initialise(KEffect* effect, const Dovado::Registry*, const Dovado::ScriptVal&,
                                   const Dovado::TagList&) {
  // The host source base has its image output already; KTool must not make a second one.
  mainOutput = ImageOutput;
  AddEffectInputs(this, effect);
}

bool VX_SourceOperator::CheckRequest(Dovado::Request* request) {
  const bool ok = Dovado::SourceOperator::CheckRequest(request);
  // As in VX_ThreadedOperator, PreProcess runs whatever the source base's check returns.
  PreProcess(request);
  return ok;
}

bool VX_SourceOperator::OnStartRender(Dovado::RenderMessage* message, Dovado::TagList* tags) {
  StartProcess();
  // The render start goes to Dovado::Operator, not to the source base.
  return Dovado::Operator::OnStartRender(message, tags);
}

// The host source base took this request's render settings in StartRequest.
void VX_SourceOperator::Process(Dovado::Request* request) {
  fieldMode = FieldMode;
  fieldNumber = FieldNumber;
  proxyScale = float(ProxyScale);
  pixelAspectX = float(PixelAspectX);
  pixelAspectY = float(PixelAspectY);
  // The settings are copied before ProcessDo, so KTool's fields hold this request's settings while
  // it runs. FieldMode and FieldNumber are copied as they are; the others become float.
  ProcessDo(this, request, true);
}

// Source tools always leave pre-calculation to the host source base, unlike shape tools on the
// threaded base.
void VX_SourceOperator::PreCalcProcess(Dovado::Request* request) { Dovado::SourceOperator::PreCalcProcess(request); }

void VX_SourceOperator::NotifyChanged(Dovado::Input* input, Dovado::Parameter* parameter, double time,
                                      Dovado::TagList*) {
  Notify(input, parameter, CurrentTime(this));
  // Same order as the threaded base: KTool first with the document time, then the host base with
  // the time of the change.
  Dovado::SourceOperator::NotifyChanged(input, parameter, time, nullptr);
}

void VX_SourceOperator::AddControlPageTalvix() {
  hostOperator = this;
  AddControlPageVX();
}

void VX_SourceOperator::ProcessChunk(Dovado::Request*, int chunk) {
  // As on the threaded base, no runner means no work.
  if (runner) runner->DoThread(chunk, pass);
}

void AddIdentityInput(Dovado::ThreadedOperator*) {}

// ---- Registration ----
// The bases are never made by the host (no factory); tools name them as parents. Both are
// entered under the host's ThreadedOperator, whatever their host base class.

namespace {

// Init and Cleanup default to the host operator's own functions; only the transform-3-D base
// passes others.
template <class Init = decltype(Dovado::Operator::RegInit), class Cleanup = decltype(Dovado::Operator::RegCleanup)>
bool EnterOperatorBase(Dovado::Registry& reg, const Dovado::ID& id, const Dovado::ScriptInfo& scriptInfo,
                       const std::type_info& type, Init* init = &Dovado::Operator::RegInit,
                       Cleanup* cleanup = &Dovado::Operator::RegCleanup) {
  // The bool that KRegisterGuarded returns is what each static flag below stores.
  return KRegisterGuarded(id.Text(), [&] {
    Dovado::SetTypeInfo(type, typeid(Dovado::ThreadedOperator));
    KRegPairs pairs;
    // The entry has kind 0, the class name "ThisClass" and no factory tag, unlike the surface
    // types below.
    KAddHead(pairs, init, cleanup, 0, &Dovado::ThreadedOperator::ClassID, &scriptInfo, "ThisClass");
    pairs.Enter(reg, id);
  });
}

}  // namespace

// Each ClassID is defined before its script info, which reads ClassID.Text(), and before its
// entry. Statics within this file are initialised in order of definition, so that order matters.
Dovado::ID VX_ThreadedOperator::ClassID("VX_ThreadedOperator", true);
static Dovado::ScriptInfoT<VX_ThreadedOperator> __ScriptInfo_VX_ThreadedOperator(1, VX_ThreadedOperator::ClassID.Text(),
                                                                                  "", "");
// Reg is defined, and so constructed, before the entry that fills it.
Dovado::Registry VX_ThreadedOperator::Reg;
static const bool s_ThreadedOperatorEntered =
    EnterOperatorBase(VX_ThreadedOperator::Reg, VX_ThreadedOperator::ClassID, __ScriptInfo_VX_ThreadedOperator,
                      typeid(VX_ThreadedOperator));

Dovado::ID VX_SourceOperator::ClassID("VX_SourceOperator", true);
static Dovado::ScriptInfoT<VX_SourceOperator> __ScriptInfo_VX_SourceOperator(1, VX_SourceOperator::ClassID.Text(), "",
                                                                              "");
Dovado::Registry VX_SourceOperator::Reg;
static const bool s_SourceOperatorEntered =
    EnterOperatorBase(VX_SourceOperator::Reg, VX_SourceOperator::ClassID, __ScriptInfo_VX_SourceOperator,
                      typeid(VX_SourceOperator));

// The 3-D bases: two operator bases entered like the others, and the generic surface input set
// and surface data, which the host makes through their factories.

Dovado::ID VX_MaskOperator::ClassID("VX_MaskOperator", true);
static Dovado::ScriptInfoT<VX_MaskOperator> __ScriptInfo_VX_MaskOperator(1, VX_MaskOperator::ClassID.Text(), "", "");
Dovado::Registry VX_MaskOperator::Reg;
static const bool s_MaskOperatorEntered =
    EnterOperatorBase(VX_MaskOperator::Reg, VX_MaskOperator::ClassID, __ScriptInfo_VX_MaskOperator,
                      typeid(VX_MaskOperator));

Dovado::ID VX_SceneGeometryOperator3D::ClassID("VX_SceneGeometryOperator3D", true);
static Dovado::ScriptInfoT<VX_SceneGeometryOperator3D> __ScriptInfo_VX_SceneGeometryOperator3D(
    1, VX_SceneGeometryOperator3D::ClassID.Text(), "", "");
Dovado::Registry VX_SceneGeometryOperator3D::Reg;
static const bool s_SceneGeometryOperator3DEntered =
    EnterOperatorBase(VX_SceneGeometryOperator3D::Reg, VX_SceneGeometryOperator3D::ClassID,
                      __ScriptInfo_VX_SceneGeometryOperator3D, typeid(VX_SceneGeometryOperator3D));

// The duplicate base is entered with the default hooks, like the mask and scene-geometry bases.
Dovado::ID VX_DuplicateOperator3D::ClassID("VX_DuplicateOperator3D", true);
static Dovado::ScriptInfoT<VX_DuplicateOperator3D> __ScriptInfo_VX_DuplicateOperator3D(
    1, VX_DuplicateOperator3D::ClassID.Text(), "", "");
Dovado::Registry VX_DuplicateOperator3D::Reg;
static const bool s_DuplicateOperator3DEntered =
    EnterOperatorBase(VX_DuplicateOperator3D::Reg, VX_DuplicateOperator3D::ClassID, __ScriptInfo_VX_DuplicateOperator3D,
                      typeid(VX_DuplicateOperator3D));

namespace {

// Unlike the operator bases, the surface types take their type-info base, kind, parent, class
// name, factory and display name from the caller.
template <class Init, class Cleanup>
bool EnterSurfaceType(Dovado::Registry& reg, const Dovado::ID& id, const Dovado::ScriptInfo& scriptInfo,
                      const std::type_info& type, const std::type_info& base, Init* init, Cleanup* cleanup,
                      int64_t kind, const Dovado::ID* parent, const char* className, Dovado::NewFunc factory,
                      const char* name) {
  return KRegisterGuarded(id.Text(), [&] {
    Dovado::SetTypeInfo(type, base);
    KRegPairs pairs;
    KAddHead(pairs, init, cleanup, kind, parent, &scriptInfo, className);
    pairs.AddFunc(RegTag_Factory, factory);
    pairs.AddText(RegTag_Name, name);
    pairs.Enter(reg, id);
  });
}

}  // namespace

Dovado::ID VX_SurfaceInputs3D::ClassID("VessikLantry.VX_SurfaceInputs3D", true);
static Dovado::ScriptInfoT<VX_SurfaceInputs3D> __ScriptInfo_VX_SurfaceInputs3D(1, VX_SurfaceInputs3D::ClassID.Text(),
                                                                                "", "");
Dovado::Registry VX_SurfaceInputs3D::Reg;
// The input set takes SurfaceInputs3D's RegInit and RegCleanup and has SurfaceInputs3D as its
// parent.
static const bool s_SurfaceInputs3DEntered = EnterSurfaceType(
    VX_SurfaceInputs3D::Reg, VX_SurfaceInputs3D::ClassID, __ScriptInfo_VX_SurfaceInputs3D, typeid(VX_SurfaceInputs3D),
    typeid(Dovado::SurfaceInputs3D), &Dovado::SurfaceInputs3D::RegInit, &Dovado::SurfaceInputs3D::RegCleanup,
    0x311C00, &Dovado::SurfaceInputs3D::ClassID, "VX_SurfaceInputs3D", &KNewObject<VX_SurfaceInputs3D>,
    "VessikLantrySurfaceInputs3D");

Dovado::ID VX_SurfaceData3D::ClassID("VessikLantry.VX_SurfaceData3D", true);
static Dovado::ScriptInfoT<VX_SurfaceData3D> __ScriptInfo_VX_SurfaceData3D(1, VX_SurfaceData3D::ClassID.Text(), "",
                                                                            "");
Dovado::Registry VX_SurfaceData3D::Reg;
// The data takes Dovado::Object's hooks and has SurfaceData3D as its parent; its factory is
// KNewObject for the class.
static const bool s_SurfaceData3DEntered = EnterSurfaceType(
    VX_SurfaceData3D::Reg, VX_SurfaceData3D::ClassID, __ScriptInfo_VX_SurfaceData3D, typeid(VX_SurfaceData3D),
    typeid(Dovado::SurfaceData3D), &Dovado::Object::RegInit, &Dovado::Object::RegCleanup, 0x300800,
    &Dovado::SurfaceData3D::ClassID, "VX_SurfaceData3D", &KNewObject<VX_SurfaceData3D>,
    "VessikLantryVX_SurfaceData3D");

Dovado::ID VX_Transform3DOperator::ClassID("VX_Transform3DOperator", true);
static Dovado::ScriptInfoT<VX_Transform3DOperator> __ScriptInfo_VX_Transform3DOperator(
    1, VX_Transform3DOperator::ClassID.Text(), "", "");
Dovado::Registry VX_Transform3DOperator::Reg;
// This is the only base given hooks other than the defaults: Transform3DOperator's RegInit and
// RegCleanup.
static const bool s_Transform3DOperatorEntered =
    EnterOperatorBase(VX_Transform3DOperator::Reg, VX_Transform3DOperator::ClassID,
                      __ScriptInfo_VX_Transform3DOperator, typeid(VX_Transform3DOperator),
                      &Dovado::Transform3DOperator::RegInit, &Dovado::Transform3DOperator::RegCleanup);
