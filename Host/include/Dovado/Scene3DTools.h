#pragma once
// The host's own 3-D tools and scene files.
// - Import3D ("Import3D", a Transform3DOperator): reads an OBJ file (input "File") into one
//   surface node holding the file's geometry: faces as triangles (3), quads (4) or, when sizes
//   mix, polygons (5) with their corner counts; `p` points as a second geometry of points (0).
//   Positions keep their own index list, normals and texture coordinates (type 23) theirs; vertex
//   colours (`v x y z r g b`) share the position indices; `usemtl` names become material ids
//   (names all of the form m<n> keep n, others number in order of first use). A malformed file
//   fails the step with the file name and line number.
// - Merge3D ("Merge3D"): inputs "Scene1" to "Scene4"; a copy of each incoming scene's root, in
//   input order, under one new root.
// - Scene text: a dump of the node tree (types, names, sub IDs, local and world matrices,
//   materials) with each surface node's geometry (type, counts, streams and, when asked,
//   elements and indices); and OBJ in world space.
// Geometry is built from each surface node's data when the text is made, after the request that
// made the scene has ended. The texts are made a line at a time through a fixed buffer, so that
// writing a scene to a file or a stream takes no memory in proportion to its text.
#include <iosfwd>
#include <string>

#include "Operator3D.h"

namespace Dovado {

class Import3D : public Transform3DOperator {
 public:
  Import3D(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~Import3D() override;
  uint32_t SizeOf() override { return sizeof(Import3D); }

  Node3D* CreateScene(Request* req, TagList* tags) override;

  static ID ClassID;

 private:
  Input* m_File = nullptr;
};

class Merge3D : public ThreadedOperator {
 public:
  Merge3D(const Registry* reg, const ScriptVal& table, const TagList& tags);
  ~Merge3D() override;
  uint32_t SizeOf() override { return sizeof(Merge3D); }

  void Process(Request* req) override;

  static constexpr int kInputs = 4;
  // The most nodes a merged scene may hold: merging a scene with itself, tool after tool,
  // reaches it within a few steps; past it the step fails.
  static constexpr int64_t kMaxNodes = int64_t(1) << 18;
  static ID ClassID;

 private:
  Input* m_Scenes[kInputs] = {};
  Output* m_Output = nullptr;
};

// The geometry an OBJ text describes, as a surface node made by op (one reference each in its
// data); null with "name:line: why" in error. Never throws on bad text; memory shortage throws.
Node3D* ParseObjText(const std::string& text, const std::string& name, Operator* op, DovadoDoc* doc,
                     std::string& error);
// One geometry as text (its type, counts, streams and, with elements, their elements, indices
// and per-face arrays), as the scene dump writes it.
std::string GeometryToText(const Geometry3D& geometry, bool elements);
// The scene as text; elements false leaves out stream elements, indices and per-face arrays.
// These three throw std::bad_alloc when memory runs short, never return a text cut short.
std::string SceneToText(Scene3D* scene, bool elements);
// The scene's surface geometry as OBJ text in world space.
std::string SceneToObj(Scene3D* scene);
// Writes SceneToText's text into out as it is made; the stream's state tells whether it took it
// all. Throws std::bad_alloc when memory runs short, after writing part of the text.
void WriteSceneText(std::ostream& out, Scene3D* scene, bool elements);
// Writes the text of SceneToObj (".obj") or SceneToText with elements (".txt") as it is made
// into a temporary file in path's folder, renamed to path once all is written; false with error
// otherwise ("PATH: cannot write: why", or running out of memory), the temporary file removed
// and a file already at path as it was.
bool WriteSceneFile(Scene3D* scene, const std::string& path, std::string& error);

}  // namespace Dovado
