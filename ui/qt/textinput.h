#pragma once
// The text input that programs ask of the user (dialog 173): the prompt over an edit field,
// OK and Annuler beside them. It is 0.6 of the screen wide and grows to show a prompt of any
// length. Every 500 ms it asks the request whether it may stay, and closes as cancelled once
// it may not (the program that asked is being ended).
#include <string>

#include "platform/messagebox.h"

// Runs the dialog on the user-interface thread; true and the edited text on OK.
bool runTextInputDialog(const gtextInputRequest& request, std::string& text);
