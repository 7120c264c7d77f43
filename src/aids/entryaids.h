#pragma once

#include "store/records.h"

class QWidget;

namespace huji {

// Hints given before a person is saved. Each warns and lets the clerk decide: "仍然保存" goes on,
// "返回修改" (the default) stops the saving, writes nothing and puts the focus into the identity
// number box. They come after the screen's own checks and never refuse what those accept.
//
// The identity card number against the national standard and against the form's birth date and sex
// (unless the setting turns the check off), then, for a person not yet in the register, persons of
// the same name and birth date under another number. True when the saving goes on.
bool personHintsAccepted(QWidget* screen, const store::PersonRecord& person, QWidget* idNumberBox, bool newPerson);

}  // namespace huji
