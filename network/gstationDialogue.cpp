#include "network/gstationDialogue.h"

#include <functional>
#include <string>

#include "base/gstrBytes.h"
#include "network/gremoteStation.h"
#include "platform/messagebox.h"
#include "script/sclThreadTask.h"

namespace {
bool isThisComputer(gremoteStation* station) { return !station || station == localStation; }

bool remoteAllows(const gremoteStation& station) { return station.link().isConnected() && station.allowsUserInterface(); }

// Whether a box opened now may stay open: for this computer while tasks may start; for a
// remote station while it lets this console's user be asked and the link that was up when the
// box opened is still the one up (a link that dropped and came back is another conversation).
std::function<bool()> stayWhileAllowed(gremoteStation* station)
{
    if (isThisComputer(station))
        return [] { return sclThreadTask::mayStart() != 0; };
    const int32_t serial = station->linkEstablishments();
    return [station, serial] { return remoteAllows(*station) && station->linkEstablishments() == serial; };
}

messageAnswer showBound(const gstr& caption, const gstr& text, uint32_t style, gremoteStation* station)
{
    gboundMessage box;
    box.caption = bytesOf(caption);
    box.text = bytesOf(text);
    box.style = style;
    box.stay = stayWhileAllowed(station);
    return showBoundMessage(box);
}
}

bool gdialogueAllowed(gremoteStation* station)
{
    if (isThisComputer(station))
        return sclThreadTask::mayStart() != 0;
    return remoteAllows(*station);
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
    showBound(caption, text, messageStyle::ok | icon, station);
}

int gaskConfirmation(const gstr& caption, int32_t yesNo, const gstr& text, gremoteStation* station)
{
    if (!gdialogueAllowed(station))
        return 0;
    const messageAnswer answer = showBound(caption, text, yesNo ? messageStyle::yesNo : messageStyle::okCancel, station);
    return (yesNo ? answer == messageAnswer::yes : answer == messageAnswer::ok) ? 1 : 0;
}

int gaskInput(const gstr& caption, const gstr& prompt, gstr& value, gremoteStation* station)
{
    if (!gdialogueAllowed(station))
        return 0;
    gtextInputRequest request;
    request.caption = bytesOf(caption);
    request.prompt = bytesOf(prompt);
    request.stay = stayWhileAllowed(station);
    std::string text = bytesOf(value);
    if (!askTextInput(request, text))
        return 0;
    value.assign(text.data(), static_cast<int32_t>(text.size()));
    return 1;
}
