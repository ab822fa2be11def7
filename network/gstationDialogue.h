#pragma once
// The dialogue a script or another computer holds with the user on behalf of a station: a
// message, a question and a text input, each modal. The station is null or localStation for
// this computer (allowed while script tasks may start) or a remote station (allowed while its
// link is connected and it has not withdrawn its user interface). When not allowed nothing is
// shown, and the question and the input answer 0. A box that shows closes itself within
// 500 ms once that is no longer so, or once the remote station's link was re-established
// meanwhile. Texts are Windows-1252.
#include <cstdint>

#include "base/gstr.h"

class gremoteStation;

// The icons of gshowMessage; another kind shows as information.
enum class gmessageKind : int32_t { information = 0, plain = 1, stop = 2 };

bool gdialogueAllowed(gremoteStation* station);
void gshowMessage(const gstr& caption, int32_t kind, const gstr& text, gremoteStation* station);
// yesNo: Yes and No, else OK and Cancel; 1 only for Yes or OK.
int gaskConfirmation(const gstr& caption, int32_t yesNo, const gstr& text, gremoteStation* station);
// 1 and the entered text in value on OK; 0 and value unchanged otherwise.
int gaskInput(const gstr& caption, const gstr& prompt, gstr& value, gremoteStation* station);
