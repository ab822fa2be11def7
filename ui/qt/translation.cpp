#include "ui/qt/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of the file chooser that Qt's French translation leaves in English: the kinds of
// entries its list names.
class missingQtTexts : public QTranslator {
public:
    explicit missingQtTexts(QObject* parent) : QTranslator(parent) {}

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        (void)disambiguation;
        (void)n;
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char* english;
            const char* french;
        } texts[] = {
            {"Folder", "Dossier"}, {"Drive", "Lecteur"},      {"File", "Fichier"},    {"%1 File", "Fichier %1"},
            {"Alias", "Alias"},    {"Shortcut", "Raccourci"}, {"Unknown", "Inconnu"},
        };
        for (const auto& t : texts)
            if (qstrcmp(source, t.english) == 0)
                return QString::fromUtf8(t.french);
        return {};
    }
};
}

bool installFrenchQtTexts()
{
    // One translator for the program's life: the application keeps a pointer to it.
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    // Installed last, so asked first; it answers only what the translation lacks.
    QCoreApplication::installTranslator(new missingQtTexts(QCoreApplication::instance()));
    translator = loaded;
    return true;
}
