// Message boxes and file choosers shown with Qt.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/messagebox.h"
#include "platform/qt/dispatch.h"
#include "platform/qt/scriptmessagebox.h"
#include "platform/qt/textinput.h"
#include "platform/qt/translation.h"
#include "platform/textcodec.h"
#include "platform/uithread.h"

namespace {
QString fromBytes(const std::string& cp1252)
{
    return QString::fromStdString(cp1252ToUtf8(cp1252));
}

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
        QFileDialog dialog(QApplication::activeWindow(), fromBytes(request.title));
        makeFileDialogFrench(dialog);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save || request.mayCreate ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.filter.empty()) {
            dialog.setOption(QFileDialog::HideNameFilterDetails);
            dialog.setNameFilters(qtFilters(request.filter));
        }
        if (request.executables) {
            // The first filter lists the programs: the files the user may run. Folders are listed
            // whatever the filter, to go through them.
            const QDir::Filters all = dialog.filter() | QDir::AllDirs;
            const QString programs = dialog.nameFilters().value(0);
            dialog.setFilter(all | QDir::Executable);
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, all, programs](const QString& f) {
                dialog.setFilter(f == programs ? all | QDir::Executable : all);
            });
        }
        if (!request.defaultExtension.empty())
            dialog.setDefaultSuffix(fromBytes(request.defaultExtension));
        if (!request.initialPath.empty())
            dialog.selectFile(fromBytes(request.initialPath));
        for (;;) {
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return false;
            QString chosen = dialog.selectedFiles().front();
            // A new file is created only when the user says so; otherwise the chooser comes back.
            if (request.save || !request.mayCreate || QFileInfo::exists(chosen) ||
                QMessageBox::question(QApplication::activeWindow(), QString::fromLatin1(applicationCaption),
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
