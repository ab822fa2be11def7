#pragma once
// The question a computer asks before it hands out its station: a user name and password for
// it. The link thread asks through here and does the sign-on itself; the user interface
// installs the presenter that shows the dialog ("<station> - Vérification d'usager"), and
// tests install one that answers from a script. Texts are Windows-1252.
#include <string>

struct guserVerificationRequest {
    std::string title;   // the station's name and " - Vérification d'usager"
    std::string prompt;  // names the computer being reached
};

class userVerificationPresenter {
public:
    virtual ~userVerificationPresenter() = default;
    // True with both fields filled on OK; false on Cancel.
    virtual bool askUser(const guserVerificationRequest& request, std::string& name, std::string& password) = 0;

    // Installs the presenter in force (null: none); returns the previous one.
    static userVerificationPresenter* install(userVerificationPresenter* presenter);
    static userVerificationPresenter* current();
};

// Asks through the installed presenter on the user-interface thread (any thread may ask; it
// waits for the answer). False when the user cancels, and when nobody can be asked, which the
// link takes as a cancel.
bool askUserVerification(const guserVerificationRequest& request, std::string& name, std::string& password);
