#pragma once
// The question the operator's dialogs ask when the operator leaves an entry whose changes are
// not applied: "Appliquer les modifications à <entry> ?" with Yes, No and Cancel. No answer
// (no one to ask) counts as Cancel, which changes nothing.
#include "base/gstr.h"
#include "platform/messagebox.h"

messageAnswer askToApplyChanges(const gstr& entryText);

