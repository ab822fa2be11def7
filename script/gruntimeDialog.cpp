/*
 * Builds a dialog from items and buttons, lays it out as a form and runs that form between two
 * threads. layOut must come before show, because it makes the form that show opens. The window's
 * thread only queues events in the session and sets its ready event; the thread inside show takes
 * them off in order, calls the owner's operations and sends the changed form back. writeTo and
 * readFrom carry the description alone, so a dialog that was read still needs its layout.
 */
#include "script/gruntimeDialog.h"

#include <algorithm>

#include "base/gbyteStream.h"

namespace {

constexpr int okText = 59054;     // "OK"
constexpr int cancelText = 59055; // "Annuler"

gdialogRole buttonRole(int32_t kind)
{
    switch (kind) {
    case gruntimeDialog::normalButton: return gdialogRole::button;
    case gruntimeDialog::uncheckedButton: return gdialogRole::uncheckedButton;
    case gruntimeDialog::cancelButton: return gdialogRole::cancelButton;
    default: return gdialogRole::label;
    }
}

}

gruntimeDialog::gruntimeDialog() = default;

gruntimeDialog::~gruntimeDialog() = default;

// An item's number is its index, which lets findItem index directly. The last number is 253, whose
// control ids end at 253 * 256 + 255 = 65023, below buttonIdBase (65280). A refused item is
// destroyed with the argument.
int32_t gruntimeDialog::addItem(std::unique_ptr<sclDialogItem> item)
{
    if (itemCount() >= maximumItems)
        return -1;
    item->number = itemCount();
    items.push_back(std::move(item));
    return items.back()->number;
}

// The cancel button takes id 0 and uses up no number: a normal, a cancel and another normal button
// get the ids 1, 0 and 2. It does not count towards maximumButtons either.
int gruntimeDialog::addButton(const gstr& text, int32_t kind)
{
    if (kind == cancelButton) {
        if (hasCancelButton)
            return 0;
        hasCancelButton = true;
        buttons.push_back({text, kind, 0});
        return 1;
    }
    if (nextButtonId > maximumButtons)
        return 0;
    buttons.push_back({text, kind, nextButtonId++});
    return 1;
}

sclDialogItem* gruntimeDialog::findItem(int32_t number) const
{
    return number >= 0 && number < itemCount() ? items[static_cast<size_t>(number)].get() : nullptr;
}

// Items share one label column and one units column, so the widest of each must be known before an
// item can tell its content width. That is why the items are gone through once for the columns,
// once for the width and once for the places.
void gruntimeDialog::layOut(const sclDialogMeasure& measure)
{
    int32_t widestLabel = 0;
    int32_t widestUnits = 0;
    for (auto& item : items) {
        item->prepareTexts();
        widestLabel = std::max(widestLabel, item->labelWidth(measure));
        widestUnits = std::max(widestUnits, item->unitsWidth(measure));
    }
    itemWidth = measure.horizontal(110);
    for (auto& item : items)
        itemWidth = std::max(itemWidth, item->contentWidth(measure, widestLabel, widestUnits));
    itemHeight = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // Each item answers where it ends, which is where the next begins after a gap of 6 units;
        // no gap follows the last.
        itemHeight = items[i]->layOut(measure, itemHeight, itemWidth);
        if (i + 1 < items.size())
            itemHeight += measure.vertical(6);
    }
    if (buttons.empty()) {
        addButton(gstr::loaded(okText), normalButton);
        addButton(gstr::loaded(cancelText), cancelButton);
    }
    buttonWidth = measure.horizontal(50);
    int32_t buttonHeight = 0;
    // Buttons share the widest one's width. Three of them need 3 * 14 + 2 * 3 = 48 units of
    // height.
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i].text = convertMnemonics(buttons[i].text);
        buttonWidth = std::max(buttonWidth, measure.textWidth(buttons[i].text, true) + measure.horizontal(9));
        buttonHeight += measure.vertical(14);
        if (i + 1 < buttons.size())
            buttonHeight += measure.vertical(3);
    }

    form = gdialogForm();
    form.title.assign(title.c_str(), static_cast<size_t>(title.length));
    form.client = {measure.horizontal(29) + itemWidth + buttonWidth, measure.vertical(14) + std::max(itemHeight, buttonHeight)};
    sclDialogBuilder builder{form, measure, {measure.horizontal(7), measure.vertical(7)}};
    for (auto& item : items)
        item->createControls(builder);
    // The buttons start after the left margin of 7, the items and a gap of 15. With the right
    // margin of 7 this makes the 29 units added to the client width.
    int32_t x = measure.horizontal(22) + itemWidth;
    int32_t y = measure.vertical(7);
    for (const button& b : buttons) {
        gdialogControl control;
        control.id = buttonIdBase + b.id;
        control.role = buttonRole(b.kind);
        control.rect = {x, y, x + buttonWidth, y + measure.vertical(14)};
        control.text.assign(b.text.c_str(), static_cast<size_t>(b.text.length));
        form.controls.push_back(std::move(control));
        y += measure.vertical(14) + measure.vertical(3);
    }
}

// Runs on the window's thread. The lock is released before ready is set, so the woken thread does
// not run into it.
void gruntimeDialog::session::pressed(int32_t buttonId, const gdialogForm& values)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        events.push_back({buttonId, values});
    }
    ready.set();
}

void gruntimeDialog::session::cancelled() { ask(cancelledByWindow); }

void gruntimeDialog::session::ask(int32_t what)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        events.push_back({what, {}});
    }
    ready.set();
}

void gruntimeDialog::update()
{
    if (windowOpen)
        hand.ask(session::updateAsked);
}

void gruntimeDialog::close()
{
    if (windowOpen)
        hand.ask(session::closeAsked);
}

// Matches controls by id and takes only value and state, so the texts and places the owner set
// remain. Reported ids the form does not have are ignored.
void gruntimeDialog::takeValues(const gdialogForm& values)
{
    for (const gdialogControl& reported : values.controls)
        if (gdialogControl* own = form.find(reported.id); own && own->id != sclDialogItem::labelId) {
            own->value = reported.value;
            own->state = reported.state;
        }
}

// A refused onInit leaves the result at -2 and a window that does not open leaves it at 0; onEnd
// follows in both cases.
int32_t gruntimeDialog::show(gevent* stop)
{
    int32_t result = -2;
    if (onInit()) {
        form.focusId = focusItem ? focusItem->mainId() : -1;
        result = 0;
        {
            // What was asked of an earlier showing is not this one's.
            std::lock_guard<std::mutex> hold(hand.lock);
            hand.events.clear();
        }
        // Open before the window shows: a close asked as soon as it shows is not lost.
        windowOpen = true;
        if (!openDialogWindow(form, hand)) {
            windowOpen = false;
        } else {
            try {
                result = waitForEnd(stop);
            } catch (...) {
                // The window must not outlive the session it reports to.
                closeWindow();
                throw;
            }
        }
    }
    onEnd();
    return result;
}

// The flag keeps a window that closed itself from being closed again, and makes a second call
// harmless.
void gruntimeDialog::closeWindow()
{
    if (windowOpen)
        closeDialogWindow(hand);
    windowOpen = false;
}

int32_t gruntimeDialog::waitForEnd(gevent* stop)
{
    for (;;) {
        gevent* waits[] = {stop, &hand.ready};
        // stop stands first in the list, so the answer 0 means that it was set. Without a stop
        // event, a wait on ready that fails ends the dialog the same way.
        if (stop ? gevent::waitAny(waits, 2) == 0 : !hand.ready.wait()) {
            closeWindow();
            return -1;
        }
        // Several events may be queued by the time this thread wakes, so the queue is emptied
        // before the next wait. A wake that finds nothing simply waits again.
        for (;;) {
            session::event next;
            {
                // Held only while one event is taken: the owner's operations run without the lock,
                // and the window can report meanwhile.
                std::lock_guard<std::mutex> hold(hand.lock);
                if (hand.events.empty())
                    break;
                next = std::move(hand.events.front());
                hand.events.pop_front();
            }
            if (next.buttonId == session::cancelledByWindow) {
                windowOpen = false; // it closed itself
                onAbort();
                return 0;
            }
            if (next.buttonId == session::closeAsked) {
                closeWindow();
                return -1;
            }
            if (next.buttonId != session::updateAsked) {
                takeValues(next.values);
                // The focus is cleared for each press, so only an item the owner chooses in
                // onButton, or before calling update, is given it.
                form.focusId = -1;
                focusItem = nullptr;
                int32_t answer = onButton(next.buttonId);
                // Skipping the update below leaves the window held and the form untouched by this
                // thread until an updateAsked or closeAsked event arrives.
                if (answer == holdOpen)
                    continue;
                if (answer != 0) {
                    closeWindow();
                    return answer;
                }
            }
            if (focusItem)
                form.focusId = focusItem->mainId();
            updateDialogWindow(hand, form);
        }
    }
}

void gruntimeDialog::writeTo(gbyteStream& stream) const
{
    title.writeTo(stream);
    for (const auto& item : items)
        item->writeTo(stream);
    stream.writeByte(0);
    // A null text ends the list, so a button whose own text is null is written with an empty one;
    // otherwise the reader would stop there.
    for (const button& b : buttons) {
        (b.text.isNull() ? gstr("") : b.text).writeTo(stream);
        stream.writeByte(static_cast<uint8_t>(b.kind));
    }
    gstr().writeTo(stream);
}

void gruntimeDialog::readFrom(gbyteStream& stream)
{
    title.readFrom(stream, gbadData::throws);
    for (;;) {
        uint8_t type = stream.readByte();
        if (type == 0)
            break;
        std::unique_ptr<sclDialogItem> item = sclDialogItem::create(type);
        // The limit is tested before the item is read, so addItem below cannot refuse it.
        if (!item || itemCount() >= maximumItems)
            throw fsocketError::badData;
        item->readFrom(stream);
        addItem(std::move(item));
    }
    for (;;) {
        gstr text;
        text.readFrom(stream, gbadData::throws);
        if (text.isNull())
            break;
        uint8_t kind = stream.readByte();
        // addButton also refuses a second cancel button, which makes the data bad just as a kind
        // above 2 does.
        if (kind > cancelButton || !addButton(text, kind))
            throw fsocketError::badData;
    }
}
