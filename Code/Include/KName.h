#pragma once
// One name of a choice, the label of a range's upper end or the filter of a file name.
#include "KList.h"
#include "KString.h"

class KName : public KListItem {
 public:
  KString name;

  explicit KName(const char* text) : name(text) {}
};

class KNameList : public KList {
 public:
  KName* First() const { return static_cast<KName*>(first); }
  static KName* Next(const KName* item) { return static_cast<KName*>(item->next); }
};
