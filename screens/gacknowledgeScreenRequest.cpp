#include "screens/gacknowledgeScreenRequest.h"

#include "registers/gactionAuthor.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"

void gacknowledgeScreenRequest::execute()
{
    gactionAuthor author(who);
    // Only alarm-capable indicators have an alarm to acknowledge; the others are skipped.
    for (auto& indicator : screen.indicators)
        if (indicator->isAlarmCapable())
            static_cast<gindBlinkableObject&>(*indicator).acknowledge();
}
