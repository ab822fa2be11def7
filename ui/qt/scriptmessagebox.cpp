#include "ui/qt/scriptmessagebox.h"

#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/modalGuard.h"
#include "ui/qt/window.h"
#include "platform/textcodec.h"

namespace {
constexpr int stayCheckMs = 500;

QString fromBytes(const std::string& cp1252) { return QString::fromStdString(cp1252ToUtf8(cp1252)); }

QMessageBox::Icon iconOf(uint32_t style)
{
    using namespace messageStyle;
    switch (style & iconMask) {
    case iconStop: return QMessageBox::Critical;
    case iconQuestion: return QMessageBox::Question;
    case iconExclamation: return QMessageBox::Warning;
    case iconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct choice {
    QMessageBox::StandardButton button;
    messageAnswer answer;
};

std::vector<choice> choicesOf(uint32_t style)
{
    using namespace messageStyle;
    using a = messageAnswer;
    switch (style & buttonsMask) {
    case okCancel: return {{QMessageBox::Ok, a::ok}, {QMessageBox::Cancel, a::cancel}};
    case abortRetryIgnore:
        return {{QMessageBox::Abort, a::abort}, {QMessageBox::Retry, a::retry}, {QMessageBox::Ignore, a::ignore}};
    case yesNoCancel: return {{QMessageBox::Yes, a::yes}, {QMessageBox::No, a::no}, {QMessageBox::Cancel, a::cancel}};
    case yesNo: return {{QMessageBox::Yes, a::yes}, {QMessageBox::No, a::no}};
    case retryCancel: return {{QMessageBox::Retry, a::retry}, {QMessageBox::Cancel, a::cancel}};
    default: return {{QMessageBox::Ok, a::ok}};
    }
}

// What a box closed without a button answers: the choice that changes nothing.
messageAnswer declined(uint32_t style)
{
    using namespace messageStyle;
    const uint32_t buttons = style & buttonsMask;
    return buttons == ok ? messageAnswer::ok : buttons == yesNo ? messageAnswer::no : messageAnswer::cancel;
}
}

QWidget* messageBoxOwner()
{
    gwindow* main = applicationMainWindow();
    QWidget* mainWidget = main ? main->qwidget() : nullptr;
    if (mainWindowOwnsMessageBoxes() && mainWidget)
        return mainWidget;
    // While another application is in front the console has no active window: a box made
    // without an owner would be centred on the desktop, away from the window it speaks of.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return mainWidget;
}

CScriptMessageBox::CScriptMessageBox(std::function<bool()> stay) : stay(std::move(stay)) {}

messageAnswer CScriptMessageBox::run(const std::string& text, const std::string& caption, uint32_t style)
{
    using namespace messageStyle;
    refuseModalUnderLock("a message box");
    if (stay && !stay())
        return declined(style);
    QMessageBox box(messageBoxOwner());
    shown = &box;
    box.setWindowTitle(caption.empty() ? QString::fromLatin1(applicationCaption) : fromBytes(caption));
    box.setText(fromBytes(text));
    box.setIcon(iconOf(style));
    const std::vector<choice> buttons = choicesOf(style);
    QMessageBox::StandardButtons all;
    for (const choice& c : buttons)
        all |= c.button;
    box.setStandardButtons(all);
    const size_t defaultIndex = (style & defaultMask) == defaultButton3 ? 2 : (style & defaultMask) == defaultButton2 ? 1 : 0;
    if (defaultIndex < buttons.size())
        box.setDefaultButton(buttons[defaultIndex].button);
    // Qt finds no escape button among Yes and No, nor among Abort, Retry and Ignore: Escape
    // answers what a box closed without a button answers, Abort where it is offered.
    const messageAnswer onEscape = (style & buttonsMask) == abortRetryIgnore ? messageAnswer::abort : declined(style);
    for (const choice& c : buttons)
        if (c.answer == onEscape)
            box.setEscapeButton(c.button);
    QTimer stayCheck;
    if (stay) {
        QObject::connect(&stayCheck, &QTimer::timeout, &box, [this, &box] {
            if (!stay())
                box.done(-1);
        });
        stayCheck.start(stayCheckMs);
    }
    box.exec();
    stayCheck.stop();
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    shown = nullptr;
    // A box closed by the check was not answered, whatever button it may report.
    if (stay && !stay())
        return declined(style);
    for (const choice& c : buttons)
        if (c.button == pressed)
            return c.answer;
    return declined(style);
}
