#include "platform/qt/translation.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTreeView>

namespace {
QLocale french() { return QLocale(QLocale::French, QLocale::France); }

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
            {"Folder", "Dossier"},   {"Drive", "Lecteur"},      {"File", "Fichier"},
            {"%1 File", "Fichier %1"}, {"Alias", "Alias"}, {"Shortcut", "Raccourci"},
            {"Unknown", "Inconnu"},
        };
        for (const auto& t : texts)
            if (qstrcmp(source, t.english) == 0)
                return QString::fromUtf8(t.french);
        return {};
    }
};

// The chooser's list asks the machine's locale for its sizes and dates ("14 Dec 2026", "852
// bytes" under C): they are written again in French.
class frenchFileList : public QIdentityProxyModel {
public:
    explicit frenchFileList(QObject* parent) : QIdentityProxyModel(parent) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (files->isDir(source))
                return QString();
            return french().formattedDataSize(files->size(source));
        case 3:
            return french().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};
}

bool installFrenchQtTexts()
{
    // One translator for the program's life: the application keeps a pointer to it.
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    QLocale::setDefault(french());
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

void makeFileDialogFrench(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new frenchFileList(&dialog));
    // The name takes what the other columns leave; they fit their French headings.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 460)));
}
