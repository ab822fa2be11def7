/*
 * Shows a modal dialog with a prompt and an editable text, built from a template and laid out
 * again to fit the prompt. runTextInputDialog finds the template and runs the dialog; OnInitDialog
 * fills in the text, places the controls and starts the timer. The dialog ends with 1 from OnOK or
 * with 2 from OnTimer, and only 1 counts as success. The caller's string is held by reference and
 * is written in OnOK alone, so it is unchanged after a cancel.
 */
#include "ui/qt/textinput.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>

#include "ui/qt/dialog.h"
#include "ui/qt/qtext.h"
#include "ui/qt/qtlayer.h"
#include "platform/textcodec.h"
#include "resources/dialogs.h"

namespace {

constexpr uint32_t textInputDialog = 173;
constexpr uint32_t editField = 1136;
constexpr uint32_t stayTimer = 1;
constexpr uint32_t stayCheckMs = 500;

QString fromBytes(const std::string& cp1252) { return QString::fromStdString(cp1252ToUtf8(cp1252)); }

// Tabs to the next multiple of eight columns, as the prompt is drawn.
QString expandTabs(const QString& text)
{
    QString out;
    int column = 0;
    for (QChar c : text) {
        if (c == u'\t') {
            // A tab gives at least one space: at column 3 it adds five to reach 8, and at column 8
            // it adds eight to reach 16.
            do {
                out += u' ';
                ++column;
            } while (column % 8);
        } else {
            out += c;
            column = c == u'\n' ? 0 : column + 1;
        }
    }
    return out;
}

class CScriptInputDialog : public gdialog {
public:
    CScriptInputDialog(const gdialogTemplate& t, const gtextInputRequest& request, std::string& text)
        : gdialog(t), request(request), text(text)
    {}

    bool OnInitDialog() override
    {
        QWidget* dialog = qwidget();
        if (!request.caption.empty())
            dialog->setWindowTitle(fromBytes(request.caption));
        setItemText(editField, gstr(text.data(), static_cast<int32_t>(text.size())));
        layOut(dialog);
        setTimer(stayTimer, stayCheckMs);
        return true;
    }

    void OnTimer(uint32_t id) override
    {
        // A request without a stay function is never ended by the timer.
        if (id == stayTimer && request.stay && !request.stay())
            endDialog(2);
    }

    void OnOK() override
    {
        gstr edited = itemText(editField);
        text.assign(edited.c_str(), static_cast<size_t>(edited.length));
        endDialog(1);
    }

private:
    // The prompt above the edit field at the text's width, the buttons in a column to the
    // right, the dialog grown to hold them, never below the buttons.
    void layOut(QWidget* dialog)
    {
        int left = gqtLayer::mapDialogRect({0, 0, 7, 0}).width();
        int top = gqtLayer::mapDialogRect({0, 0, 0, 3}).height();
        int right = gqtLayer::mapDialogRect({0, 0, 10, 0}).width();
        int bottom = gqtLayer::mapDialogRect({0, 0, 0, 7}).height();
        QWidget* ok = item(1);
        QWidget* cancel = item(2);
        QWidget* edit = item(editField);
        int buttonWidth = ok->width();
        // The distance from the top of one button to the top of the other, read before the buttons
        // move so that the template's spacing is kept.
        int buttonGap = cancel->y() - ok->y();

        int width = std::max(1, static_cast<int>(QGuiApplication::primaryScreen()->geometry().width() * 0.6));
        // The second left is the gap between the text and the buttons. On a screen 1920 wide,
        // width is 1152; with left 10, right 15 and buttons of 75, the text may take 1152 - 10 -
        // 15 - 75 - 10 = 1042.
        int textWidth = std::max(1, width - left - right - buttonWidth - left);
        auto* prompt = new QLabel(dialog);
        prompt->setObjectName(QStringLiteral("prompt"));
        prompt->setTextFormat(Qt::PlainText);
        prompt->setWordWrap(true);
        prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        prompt->setFont(gqtLayer::defaultGuiFont());
        prompt->setText(expandTabs(fromBytes(request.prompt)));
        // The text takes the width it needs up to what the screen leaves it, and at least the
        // edit field's.
        int measured =
            prompt->fontMetrics().boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, prompt->text()).width();
        // With a limit of 1042 and an edit field of 250, a prompt measured at 180 gets 250, one at
        // 600 keeps 600 and one at 1500 wraps at 1042.
        textWidth = std::max(std::min(measured, textWidth), edit->width());
        // The height depends on the final width, so it is asked for only now. An empty prompt
        // takes none, and the edit field then moves up to the top margin without a second gap.
        int textHeight = request.prompt.empty() ? 0 : prompt->heightForWidth(textWidth);
        prompt->setGeometry(left, top, textWidth, textHeight);

        int buttonsX = left + textWidth + left;
        ok->move(buttonsX, top);
        cancel->move(buttonsX, top + buttonGap);
        edit->setGeometry(left, top + textHeight + (textHeight ? top : 0), textWidth, edit->height());
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. The lower of the
        // edit field and the Cancel button decides the height.
        int height = std::max(edit->geometry().bottom() + 1 + bottom, cancel->geometry().bottom() + 1 + bottom);
        dialog->setFixedSize(buttonsX + buttonWidth + right, height);
        edit->setFocus();
    }

    // Both references must outlive the dialog; runTextInputDialog ensures it by running the dialog
    // to its end before it returns.
    const gtextInputRequest& request;
    std::string& text;
};

}

bool runTextInputDialog(const gtextInputRequest& request, std::string& text)
{
    const gdialogTemplate* t = findDialogTemplate(textInputDialog);
    if (!t)
        return false;
    CScriptInputDialog dialog(*t, request, text);
    return dialog.doModal() == 1;
}
