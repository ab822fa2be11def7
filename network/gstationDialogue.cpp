#include "network/gstationDialogue.h"

#include <string>

#include "network/gremoteStation.h"
#include "platform/messagebox.h"
#include "script/sclThreadTask.h"

namespace {
std::string bytesOf(const gstr& s)
{
    return std::string(s.data ? s.data : "", static_cast<size_t>(s.data ? s.length : 0));
}

// The box shows the caption above the text: the bridge's boxes all carry the program's own.
std::string withCaption(const gstr& caption, const gstr& text)
{
    if (caption.isNull() || caption.length == 0)
        return bytesOf(text);
    return bytesOf(caption) + "\n\n" + bytesOf(text);
}

bool isThisComputer(gremoteStation* station)
{
    return !station || station == localStation;
}
}

bool gdialogueAllowed(gremoteStation* station)
{
    if (isThisComputer(station))
        return sclThreadTask::mayStart() != 0;
    return station->connected.load();
}

void gshowMessage(const gstr& caption, int32_t kind, const gstr& text, gremoteStation* station)
{
    if (!gdialogueAllowed(station))
        return;
    uint32_t icon = messageStyle::iconInformation;
    if (kind == static_cast<int32_t>(gmessageKind::plain))
        icon = 0;
    else if (kind == static_cast<int32_t>(gmessageKind::stop))
        icon = messageStyle::iconStop;
    showMessage(withCaption(caption, text).c_str(), messageStyle::ok | icon);
}

int gaskConfirmation(const gstr& caption, int32_t yesNo, const gstr& text, gremoteStation* station)
{
    if (!gdialogueAllowed(station))
        return 0;
    const messageAnswer answer =
        showMessage(withCaption(caption, text).c_str(), yesNo ? messageStyle::yesNo : messageStyle::okCancel);
    return (yesNo ? answer == messageAnswer::yes : answer == messageAnswer::ok) ? 1 : 0;
}

int gaskInput(const gstr& caption, const gstr& prompt, gstr& value, gremoteStation* station)
{
    if (!gdialogueAllowed(station))
        return 0;
    gtextInputRequest request;
    request.caption = bytesOf(caption);
    request.prompt = bytesOf(prompt);
    // The box closes itself once the dialogue is no longer allowed (the link dropped, the
    // tasks were told to quit).
    request.stay = [station] { return gdialogueAllowed(station); };
    std::string text = bytesOf(value);
    if (!askTextInput(request, text))
        return 0;
    value.assign(text.data(), static_cast<int32_t>(text.size()));
    return 1;
}
