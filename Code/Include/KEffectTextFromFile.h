#pragma once
// From file: a text file or the text box as one line per frame (held, optionally looping), the
// text of the latest start-frame entry, or one fixed line.
#include <Dovado/StringT.h>

#include <string>

#include "KEffectText.h"
#include "KMessage.h"
#include "KProcessNameType.h"

class KEffectTextFromFile : public KEffectText {
 public:
  enum Source { kFile = 0, kTextbox = 1 };
  enum Format { kEachLine = 0, kStartFrame = 1, kLineOnFrame = 2 };

  Dovado::StringT<char> fileName;
  Dovado::StringT<char> box;
  int source = kFile;
  int format = kStartFrame;
  int line = 0;
  int hold = 1;
  bool loop = false;

  KEffectTextFromFile();

  static const char* Category() { return "Talvix"; }
  static const char* Name(KProcessNameType which);
  void ProcessData() override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;

  // Lines are separated by line feeds: 0 for an empty text, else the line feeds + 1.
  static int GetLineCount(const std::string& text);
  // Line k (the first for k <= 0), without its line feed; empty past the end.
  static std::string GetLine(const std::string& text, int k);
  // The result for frame f from the text t, by the effect's format and settings.
  std::string ResultFor(const std::string& t, int f) const;
  // A frame number read as atoi reads it (blanks, sign, digits), saturating at the int limits.
  static int ReadFrame(const std::string& text);
};
