// Message boxes and file choosers shown with Qt.
#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTreeView>

#include "platform/modalGuard.h"
#include "platform/messagebox.h"
#include "ui/qt/dispatch.h"
#include "ui/qt/scriptmessagebox.h"
#include "ui/qt/textinput.h"
#include "platform/textcodec.h"
#include "platform/uithread.h"

namespace {
QString fromBytes(const std::string& cp1252) { return QString::fromStdString(cp1252ToUtf8(cp1252)); }

// "Stations|*.stn;*.morvik-station|Tous|*.*||" becomes the Qt filters "Stations (*.stn
// *.morvik-station) (*.stn *.morvik-station)" and "Tous (*.*) (*)": the operator reads the
// patterns of the pair, Qt filters on the last group (the dialog hides it). "*.*" meant every
// file where the filters come from; here it would leave out the names without a dot.
QStringList qtFilters(const std::string& filter)
{
    QStringList parts = fromBytes(filter).split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        QStringList matched;
        for (const QString& p : patterns)
            matched.append(p == QStringLiteral("*.*") ? QStringLiteral("*") : p);
        // A description may name its patterns itself: "Stations (*.stn)".
        QString shown = parts[i].endsWith(u')') ? parts[i] : parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
        out.append(shown + QStringLiteral(" (") + matched.join(u' ') + u')');
    }
    return out;
}

// The chooser's list as the console shows it. Qt's list asks the machine's locale for its sizes
// and dates ("14 Dec 2026", "852 bytes" under C): they are written again in French. While only
// programs are asked for, it lists the files the user may run, and the folders to go through.
// Its order stays the file system model's own (folders first).
class chooserList : public QSortFilterProxyModel {
public:
    explicit chooserList(QObject* parent) : QSortFilterProxyModel(parent) {}

    void listOnlyPrograms(bool only)
    {
        programsOnly = only;
        invalidateFilter();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const QFileSystemModel* files = fileModel();
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QSortFilterProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale french(QLocale::French, QLocale::France);
        switch (index.column()) {
        case 1: return files->isDir(source) ? QString() : french.formattedDataSize(files->size(source));
        case 3: return french.toString(files->lastModified(source), QLocale::ShortFormat);
        default: return QSortFilterProxyModel::data(index, role);
        }
    }

    void sort(int column, Qt::SortOrder order) override
    {
        if (sourceModel())
            sourceModel()->sort(column, order);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QFileSystemModel* files = fileModel();
        if (!programsOnly || !files)
            return true;
        const QModelIndex entry = files->index(row, 0, parent);
        return files->isDir(entry) || files->fileInfo(entry).isExecutable();
    }

private:
    const QFileSystemModel* fileModel() const { return qobject_cast<const QFileSystemModel*>(sourceModel()); }

    bool programsOnly = false;
};

// A chooser of Qt's own (the desktop's would not speak the console's language), its list written
// in French and its columns wide enough for their French headings; the name takes what is left.
// A name the operator types and enters whole is taken as typed when it names something that is
// there and no folder, whatever the filter lists: Qt's chooser, which lists only what its filter
// shows, gave /dev/zero the default extension and said "zero.morvik-station Fichier
// introuvable". Whoever asked then judges it (a station file is refused with its reason). A
// folder, or a name that is not there, is left to the chooser.
class typedName : public QObject {
public:
    typedName(QFileDialog& dialog, QLineEdit& edit) : QObject(&dialog), dialog(dialog), edit(edit)
    {
        edit.installEventFilter(this);
    }
    // The name entered, once the chooser ended on it; empty otherwise.
    QString taken;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &edit || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        const QString text = edit.text();
        if (text.isEmpty() || dialog.acceptMode() != QFileDialog::AcceptOpen)
            return false;
        const QFileInfo named(QDir::isAbsolutePath(text) ? text : dialog.directory().absoluteFilePath(text));
        if (!named.exists() || named.isDir())
            return false;
        taken = named.absoluteFilePath();
        static_cast<QDialog&>(dialog).done(QDialog::Accepted);
        return true;
    }

private:
    QFileDialog& dialog;
    QLineEdit& edit;
};

chooserList* makeFrenchChooser(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* list = new chooserList(&dialog);
    dialog.setProxyModel(list);
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // The places beside the list («Ordinateur» and the folders') show their names whole.
    if (auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
        int widest = 0;
        for (int row = 0; row < places->model()->rowCount(); ++row)
            widest = std::max(widest, places->sizeHintForIndex(places->model()->index(row, 0)).width());
        places->setMinimumWidth(widest + 2 * places->frameWidth() +
                                places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places) + 4);
    }
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 460)));
    return list;
}

class qtPresenter : public messagePresenter {
public:
    messageAnswer show(const char* text, uint32_t style) override
    {
        gboundMessage box;
        box.text = text ? text : "";
        box.style = style;
        return showBound(box);
    }

    messageAnswer showBound(const gboundMessage& request) override
    {
        if (!isUiThread())
            return askUiThread([this, request] { return showBound(request); }).value_or(messageAnswer::none);
        return CScriptMessageBox(request.stay).run(request.text, request.caption, request.style);
    }

    bool askText(const gtextInputRequest& request, std::string& text) override
    {
        if (!isUiThread())
            return askTextInput(request, text);
        return runTextInputDialog(request, text);
    }

    bool chooseFile(const gfileRequest& request, std::string& path) override
    {
        if (!isUiThread())
            return chooseFileName(request, path);
        refuseModalUnderLock("the file chooser");
        QFileDialog dialog(messageBoxOwner(), fromBytes(request.title));
        chooserList* list = makeFrenchChooser(dialog);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save || request.mayCreate ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.filter.empty()) {
            dialog.setOption(QFileDialog::HideNameFilterDetails);
            dialog.setNameFilters(qtFilters(request.filter));
        }
        if (request.executables) {
            // The first filter lists the programs. The chooser names the filter chosen as it shows
            // it, without its hidden patterns: the descriptions tell them apart.
            const QString programs = dialog.nameFilters().value(0).section(QStringLiteral(" ("), 0, 0);
            list->listOnlyPrograms(true);
            QObject::connect(&dialog, &QFileDialog::filterSelected, list, [list, programs](const QString& f) {
                list->listOnlyPrograms(f.section(QStringLiteral(" ("), 0, 0) == programs);
            });
        }
        if (!request.defaultExtension.empty())
            dialog.setDefaultSuffix(fromBytes(request.defaultExtension));
        if (!request.initialPath.empty())
            dialog.selectFile(fromBytes(request.initialPath));
        typedName* typed = nullptr;
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            typed = new typedName(dialog, *edit);
        for (;;) {
            if (typed)
                typed->taken.clear();
            if (dialog.exec() != QDialog::Accepted)
                return false;
            if (typed && !typed->taken.isEmpty()) {
                path = utf8ToCp1252(typed->taken.toStdString());
                return true;
            }
            if (dialog.selectedFiles().isEmpty())
                return false;
            QString chosen = dialog.selectedFiles().front();
            // A new file is created only when the user says so; otherwise the chooser comes back.
            if (request.save || !request.mayCreate || QFileInfo::exists(chosen) ||
                QMessageBox::question(messageBoxOwner(), QString::fromLatin1(applicationCaption),
                                      chosen + QStringLiteral("\nCe fichier n'existe pas.\nVoulez-vous le créer\u00a0?")) ==
                    QMessageBox::Yes) {
                path = utf8ToCp1252(chosen.toStdString());
                return true;
            }
        }
    }
};

qtPresenter presenter;
}

void installQtUserDialogs()
{
    // A presenter installed before the layer started (a test's) stays in force.
    messagePresenter* previous = messagePresenter::install(&presenter);
    if (previous && previous != &presenter)
        messagePresenter::install(previous);
}

void removeQtUserDialogs()
{
    if (messagePresenter::current() == &presenter)
        messagePresenter::install(nullptr);
}
