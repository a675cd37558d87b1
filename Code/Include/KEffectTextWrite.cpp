/*
 * Writes a text out a fraction at a time. ProcessData clamps the Write fraction and keeps that
 * share of the source's bytes. It then appends the cursor when it is shown and puts the prefix in
 * front when that is shown, giving prefix, text part, cursor.
 */
#include "KEffectTextWrite.h"

#include <algorithm>
#include <cmath>
#include <string>

KEffectTextWrite::KEffectTextWrite() {
  parameters.AddChapter("Text Write");
  parameters.AddText(&source, "", "Text", KId("Text"), 0, 5);
  parameters.AddSlider(&write, 1.0f, "Write", KId("TxWr"), 0, 0, 1);
  cursor = "_";
  parameters.AddText(&cursor, "_", "Cursor", KId("CuTx"), 0, 2);
  parameters.AddCheckbox(&cursorShow, true, "Cursor show", KId("CuSh"), 0, 1);
  prefix = "//";
  parameters.AddText(&prefix, "//", "Prefix", KId("PrTx"), 0, 2);
  parameters.AddCheckbox(&prefixShow, false, "Prefix show", KId("PrSh"), 0, 1);
}

const char* KEffectTextWrite::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Wri";
    case KPN_Help: return "Easy writing of text";
    default: return "Write";
  }
}

void KEffectTextWrite::ProcessData() {
  const std::string& all = source.str();
  // A connected "Write" outside 0 to 1 (or not a number) asks for no more and no less than the text.
  const float w = std::isnan(write) ? 0.0f : std::max(0.0f, std::min(write, 1.0f));
  // The extra 0.5 lets a fraction of 1 reach the whole text: 5 bytes at w 1 give trunc(5.5) = 5,
  // at w 0.5 trunc(2.75) = 2, and min caps the rest.
  const size_t n = std::min(all.size(), size_t(std::trunc((double(all.size()) + 0.5) * double(w))));
  std::string s = all.substr(0, n);
  if (cursorShow) s += cursor.str();
  // The prefix is added after the cursor, so it always comes first.
  if (prefixShow) s = prefix.str() + s;
  text = Dovado::StringT<char>(std::move(s));
}
