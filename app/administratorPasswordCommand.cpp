#include "app/administratorPasswordCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/gdigest.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "platform/errortext.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/terminal.h"
#include "platform/textcodec.h"

namespace {
constexpr int attempts = 3;

// What the accounts' load and save would show in a box goes to the terminal.
class terminalMessages : public messagePresenter {
public:
    // Answers ok at once, so a message never waits for a reply; null text prints as an empty line.
    messageAnswer show(const char* text, uint32_t) override
    {
        std::fprintf(stderr, "morvik : %s\n", cp1252ToUtf8(text ? text : "").c_str());
        return messageAnswer::ok;
    }
};

void say(const char* utf8) { std::fprintf(stderr, "%s\n", utf8); }

void wipe(std::string& text)
{
    // Overwritten before clear(), which resets the length but need not erase the bytes.
    secureWipe(text.data(), text.size());
    text.clear();
}

// Why the password cannot be the administrator's, or null when it can (Windows-1252 bytes).
const char* refusalOf(const std::string& password)
{
    // The size is in Windows-1252 bytes, one per character: "abcdé" counts 5 here, though it is 6
    // bytes in UTF-8.
    if (password.size() < static_cast<size_t>(shortestUserPassword))
        return "Ce mot de passe est trop court\u00a0: il lui faut au moins cinq caractères.";
    // Unsigned matters: é is 0xE9, 233 here, but -23 as a signed char, which would pass for a
    // control character.
    for (unsigned char c : password)
        if (c < 32 || c == 127)
            return "Un mot de passe ne peut pas contenir de caractère de contrôle\u00a0: aucune fenêtre ne le taperait.";
    return nullptr;
}

// Asks twice; the password in the system's code page, or false after the last refusal or at the
// end of the input.
bool askPassword(std::string& password)
{
    // A mismatch and a refused password each use up an attempt; the end of the input leaves at
    // once, without the closing message.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string first, second;
        if (!readHiddenLine("Nouveau mot de passe\u00a0: ", first))
            return false;
        if (!readHiddenLine("Vérifier nouveau mot de passe\u00a0: ", second)) {
            wipe(first);
            return false;
        }
        const bool same = first == second;
        wipe(second);
        if (!same) {
            wipe(first);
            say("Les deux mots de passe ne sont pas les mêmes.");
            continue;
        }
        password = utf8ToCp1252(first);
        wipe(first);
        if (const char* refusal = refusalOf(password)) {
            wipe(password);
            say(refusal);
            continue;
        }
        return true;
    }
    say("Trop d'essais\u00a0: le mot de passe n'a pas été donné.");
    return false;
}
}

int setAdministratorPasswordOnTerminal()
{
    const std::string folder = registryConfigFolder();
    // Held before the accounts are read, so that they are loaded and saved under the same hold. A
    // failure returns before the presenter is swapped, leaving nothing to restore.
    if (int rc = registryHoldAlone(); rc != 0) {
        if (rc == EBUSY)
            std::fprintf(stderr, "morvik: une console utilise les réglages de %s\u00a0; fermez-la d'abord.\n", folder.c_str());
        else
            std::fprintf(stderr, "morvik: les réglages de %s ne s'ouvrent pas\u00a0: %s\n", folder.c_str(),
                         systemErrorText(rc).c_str());
        return 1;
    }
    terminalMessages messages;
    messagePresenter* previous = messagePresenter::install(&messages);
    int status = 1;
    loadUsers();
    if (!builtInUserNeedsPassword()) {
        say("L'administrateur du système a déjà un mot de passe. Il le change dans la console, une fois entré\u00a0: "
            "Options/Sécurité/Changer mot de passe...");
    } else {
        std::fprintf(
            stderr,
            "Mot de passe de l'administrateur du système (réglages de %s).\n"
            "Il entrera dans la console sous le nom «\u00a0Administrateur du système\u00a0». Au moins cinq caractères.\n",
            folder.c_str());
        std::string password;
        if (askPassword(password)) {
            // The status stays 1 unless the result is set; alreadySet is handled even though the
            // check above passed.
            switch (setBuiltInUserFirstPassword(gstr(password.data(), static_cast<int32_t>(password.size())))) {
            case firstPasswordResult::set:
                say("Le mot de passe est donné\u00a0: l'administrateur du système peut entrer (Fichier/Entrer...).");
                status = 0;
                break;
            case firstPasswordResult::alreadySet:
                say("L'administrateur du système a déjà un mot de passe\u00a0: celui-ci n'a pas été pris.");
                break;
            case firstPasswordResult::tooShort:
            case firstPasswordResult::notSaved: // the reason was shown
                break;
            }
            wipe(password);
        }
    }
    // The presenter is a local object: it must be uninstalled before this function returns, or
    // later messages would go through a dangling pointer.
    messagePresenter::install(previous);
    registryClose();
    return status;
}
