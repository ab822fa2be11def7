// Message boxes and file choosers shown with Qt.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/messagebox.h"
#include "platform/qt/dispatch.h"
#include "platform/qt/textinput.h"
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

constexpr int stayCheckMs = 500;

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
        using namespace messageStyle;
        if (!isUiThread())
            return askUiThread([this, request] { return showBound(request); }).value_or(messageAnswer::none);
        const uint32_t style = request.style;
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(request.caption.empty() ? QString::fromLatin1(applicationCaption) : fromBytes(request.caption));
        box.setText(fromBytes(request.text));
        switch (style & iconMask) {
        case iconStop:
            box.setIcon(QMessageBox::Critical);
            break;
        case iconQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case iconExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case iconInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
        }
        struct choice {
            QMessageBox::StandardButton button;
            messageAnswer answer;
        };
        using a = messageAnswer;
        std::vector<choice> buttons;
        switch (style & buttonsMask) {
        case okCancel:
            buttons = {{QMessageBox::Ok, a::ok}, {QMessageBox::Cancel, a::cancel}};
            break;
        case abortRetryIgnore:
            buttons = {{QMessageBox::Abort, a::abort}, {QMessageBox::Retry, a::retry}, {QMessageBox::Ignore, a::ignore}};
            break;
        case yesNoCancel:
            buttons = {{QMessageBox::Yes, a::yes}, {QMessageBox::No, a::no}, {QMessageBox::Cancel, a::cancel}};
            break;
        case yesNo:
            buttons = {{QMessageBox::Yes, a::yes}, {QMessageBox::No, a::no}};
            break;
        case retryCancel:
            buttons = {{QMessageBox::Retry, a::retry}, {QMessageBox::Cancel, a::cancel}};
            break;
        default:
            buttons = {{QMessageBox::Ok, a::ok}};
        }
        QMessageBox::StandardButtons all;
        for (const choice& c : buttons)
            all |= c.button;
        box.setStandardButtons(all);
        size_t defaultIndex = (style & defaultMask) == defaultButton3 ? 2 : (style & defaultMask) == defaultButton2 ? 1 : 0;
        if (defaultIndex < buttons.size())
            box.setDefaultButton(buttons[defaultIndex].button);
        // Whatever the box belongs to is asked every 500 ms whether it is still there; once it
        // is not, the box goes as if closed without a button.
        QTimer stayCheck;
        if (request.stay) {
            QObject::connect(&stayCheck, &QTimer::timeout, &box, [&box, &request] {
                if (!request.stay())
                    box.done(-1);
            });
            stayCheck.start(stayCheckMs);
        }
        box.exec();
        auto pressed = box.standardButton(box.clickedButton());
        for (const choice& c : buttons)
            if (c.button == pressed)
                return c.answer;
        // Closed without a button: the answer that changes nothing.
        return (style & buttonsMask) == ok ? a::ok : (style & buttonsMask) == yesNo ? a::no : a::cancel;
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
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save || request.mayCreate ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.filter.empty()) {
            dialog.setOption(QFileDialog::HideNameFilterDetails);
            dialog.setNameFilters(qtFilters(request.filter));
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
                                      chosen + QStringLiteral("\nCe fichier n'existe pas.\nVoulez-vous le créer ?")) ==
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
