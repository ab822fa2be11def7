/*
 * Moves the settings between the registry store and a text file, for a command line that ends with
 * the returned status. Both directions hand the work to the registry calls, which answer with
 * errno-style codes, and close the registry before reporting. An import first reads the whole file
 * into memory within a size bound, so a file that cannot be read or is too large never reaches the
 * store.
 */
#include "app/settingsCommands.h"

#include <cerrno>
#include <string>
#include <vector>

#include "network/guser.h"
#include "platform/errortext.h"
#include "platform/registry.h"
#include "platform/registryfile.h"
#include "platform/wholefile.h"

int exportSettingsToFile(const char* file, std::FILE* messages)
{
    int rc = registryExportFile(file);
    registryClose();
    if (rc != 0) {
        std::fprintf(messages, "morvik: impossible d'exporter les réglages dans %s\u00a0: %s\n", file,
                     systemErrorText(rc).c_str());
        return 1;
    }
    return 0;
}

int importSettingsFromFile(const char* file, std::FILE* messages)
{
    std::string text;
    const int readError = readWholeFile(file, text, settingsImportLimit);
    // EFBIG passes this test to get its own message below, which names the limit.
    if (readError != 0 && readError != EFBIG) {
        std::fprintf(messages, "morvik: impossible de lire %s\u00a0: %s\n", file, systemErrorText(readError).c_str());
        return 1;
    }
    // Refused from the file's size, or, for what its size does not tell (a pipe), once the read
    // passed the bound.
    if (readError == EFBIG || text.size() > settingsImportLimit) {
        // The shift turns bytes into the unit shown: 268435456 >> 20 prints 256.
        std::fprintf(messages, "morvik: %s dépasse %zu Mo\u00a0; les réglages n'ont pas été modifiés\n", file,
                     settingsImportLimit >> 20);
        return 1;
    }
    const gstr saltPath = userSaltKeyPath();
    // Values the import must leave as the store has them, whatever the text holds for them.
    const std::vector<registryValuePlace> kept = {
        {registryHive::machine, std::string(saltPath.c_str(), static_cast<size_t>(saltPath.length)), userSaltValueName}};
    registryParseError error;
    registryTextSummary summary;
    int rc = registryImportText(text, error, kept, &summary);
    registryClose();
    // The summary is read only after success. Zero takes the singular in French, as one does,
    // hence the tests for more than 1.
    if (rc == 0 && !summary.exported) {
        // Nothing tells whether such a text is whole: the person who imports it is told what it
        // held.
        std::fprintf(messages,
                     "morvik: %s n'est pas un export dont la dernière ligne compte les clés et les valeurs (texte écrit à la "
                     "main, ou exporté par une version antérieure)\u00a0: importé tel quel, %zu %s et %zu %s\u00a0; vérifiez "
                     "qu'il n'y manque rien\n",
                     file, summary.keys, summary.keys > 1 ? "clés" : "clé", summary.values,
                     summary.values > 1 ? "valeurs" : "valeur");
    } else if (rc == EINVAL) {
        std::fprintf(messages, "morvik: %s, ligne %d\u00a0: %s\u00a0; les réglages n'ont pas été modifiés\n", file, error.line,
                     error.reason.c_str());
    } else if (rc == EBUSY) {
        std::fprintf(messages, "morvik: une console utilise les réglages de %s\u00a0; fermez-la d'abord\n",
                     registryConfigFolder().c_str());
    } else if (rc != 0) {
        std::fprintf(messages, "morvik: impossible d'importer les réglages de %s\u00a0: %s\n", file, systemErrorText(rc).c_str());
    }
    // The note on an unmarked text still ends in 0; EINVAL, EBUSY and other codes all become 1.
    return rc == 0 ? 0 : 1;
}
