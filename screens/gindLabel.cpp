/*
 * Shows a register's title inside a text pattern, where "%" stands for the title and "%%" for a
 * percent sign. setDefaults folds PREFIX and SUFFIX into such a pattern, so later steps know only
 * text and the finished string in shown. Because the title can change, update makes shown again
 * and queues a redraw; shown is written and, for a bound label, drawn under the register's
 * dataMutex. Older peers get the pattern split back into prefix and suffix.
 */
#include "screens/gindLabel.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "screens/gdrawContext.h"
#include "screens/gindRegisterQueries.h"
#include "screens/gscreenKeywordValues.h"

namespace {
// The text with every "%" doubled: shown as written once the title is put in.
gstr literal(const gstr& text)
{
    // "50%" becomes "50%%". A null text becomes an empty one, so either side of the title may be
    // left out.
    gstr out = text.isNull() ? gstr::emptyString : text;
    out.replaceCharacter('%', gstr("%%"));
    return out;
}

// The pattern made of what stands before the title and what stands after it.
gstr patternOf(const gstr& before, const gstr& after)
{
    // "Tank " and " 5%" give "Tank % 5%%".
    gstr out = literal(before);
    out.append("%");
    out.append(literal(after));
    return out;
}

// An older peer's prefix and suffix: the pattern up to its first placeholder (each "%%" made
// one "%"), then the rest with the title put in. A pattern without a placeholder is all prefix.
void splitForOldPeer(const gstr& pattern, const gstr& title, gstr& prefix, gstr& suffix)
{
    std::string before;
    const char* p = pattern.c_str();
    const char* end = p + (pattern.isNull() ? 0 : pattern.length);
    while (p < end) {
        // Pairs are taken from the left, so "%%%" is a percent sign followed by a placeholder, and
        // a single "%" at the very end is a placeholder too.
        if (*p == '%') {
            if (p + 1 < end && p[1] == '%') {
                before.push_back('%');
                p += 2;
                continue;
            }
            ++p;
            prefix = gstr(before.data(), static_cast<int32_t>(before.size()));
            gstr rest(p, static_cast<int32_t>(end - p));
            suffix = gstr::emptyString;
            // With the pattern "Tank %: 50%%" and the title "A", the prefix is "Tank " and the
            // suffix ": 50%". A second placeholder is filled in here, so the old peer receives
            // that title as fixed text.
            suffix.substitutePercent(rest, title);
            return;
        }
        before.push_back(*p++);
    }
    prefix = gstr(before.data(), static_cast<int32_t>(before.size()));
    suffix = gstr::emptyString;
}
}

bool gindLabel::bind(const gstr& registerName)
{
    // An empty name is refused before the register is looked up or the label attached.
    if (registerName.isEmpty())
        return false;
    reg = owner.crossReferenceRegister(registerName);
    reg->attachIndicator(this);
    return true;
}

int gindLabel::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwREGISTER: {
        if (reg)
            return setter::givenTwice;
        gstr registerName;
        if (!registerName.interpret(value.c_str()) || !bind(registerName))
            return setter::badValue;
        return setter::accepted;
    }
    case kwTEXT:
        // TEXT excludes PREFIX and SUFFIX in whichever order they come, since both sides would
        // define the same pattern.
        if (!prefix.isNull() || !suffix.isNull())
            return setter::givenTwice;
        return parseTextOnce(value, text);
    case kwPREFIX:
        if (!text.isNull())
            return setter::givenTwice;
        return parseTextOnce(value, prefix);
    case kwSUFFIX:
        if (!text.isNull())
            return setter::givenTwice;
        return parseTextOnce(value, suffix);
    case kwSTYLE: return style.parseOnce(value);
    case kwBOUNDS: return parseBoundsOnce(value, bounds, true);
    default: return gindObject::setAttribute(token, value);
    }
}

void gindLabel::setDefaults()
{
    gindObject::setDefaults();
    // With none of the three keywords given the pattern is "%", which shows the title alone.
    if (text.isNull())
        text = patternOf(prefix, suffix);
    prefix = gstr();
    suffix = gstr();
    if (reg) {
        gmutexLock lock(reg->dataMutex);
        shown.substitutePercent(text, reg->getDisplayName());
    }
}

int gindLabel::isComplete() { return !bounds.isNull() && reg && style.isGiven() && gindObject::isComplete(); }

int gindLabel::isVisible() { return registerShown(reg); }

int gindLabel::isTransmitted() { return registerTransmitted(reg); }

gregister* gindLabel::getCapabilities(int32_t& bits)
{
    bits = 0;
    if (!reg || isYes(reg->hidden))
        return nullptr;
    if (isYes(reg->keepSettings))
        bits = capability::configure;
    return reg;
}

void gindLabel::draw(gdrawContext& context)
{
    style.select(context);
    // Without a register there is no mutex to take, and update leaves shown alone in that case.
    if (!reg) {
        context.drawText(shown.c_str(), shown.length, bounds.toRect());
        return;
    }
    gmutexLock lock(reg->dataMutex);
    context.drawText(shown.c_str(), shown.length, bounds.toRect());
}

int gindLabel::update()
{
    if (!reg)
        return 0;
    int replaced = 0;
    {
        gmutexLock lock(reg->dataMutex);
        replaced = shown.substitutePercent(text, reg->getDisplayName());
    }
    if (replaced)
        owner.queueChangedArea(bounds);
    return replaced;
}

void updateRegisterLabels(gregister& reg)
{
    // Other kinds of indicator on the register are passed over by the cast. Each update takes the
    // dataMutex for itself.
    for (gregisterIndicator* indicator : reg.indicators)
        if (auto* label = dynamic_cast<gindLabel*>(indicator))
            label->update();
}

void gindLabel::transmitState(gbyteStream& stream)
{
    if (!reg || !isTransmitted())
        return;
    stream.writeByte(recordTag);
    gindObject::transmitState(stream);
    reg->name.writeTo(stream);
    if (stream.version > lastPrefixVersion) {
        text.writeTo(stream);
    } else {
        gstr before, after;
        {
            // Locked because the title is read for the suffix; the writing to the stream happens
            // after the lock is released.
            gmutexLock lock(reg->dataMutex);
            splitForOldPeer(text, reg->getDisplayName(), before, after);
        }
        before.writeTo(stream);
        after.writeTo(stream);
    }
    style.writeTo(stream);
}

void gindLabel::receiveState(gbyteStream& stream)
{
    gindObject::receiveState(stream);
    gstr registerName;
    registerName.readFrom(stream, gbadData::throws);
    gstr pattern;
    if (stream.version > lastPrefixVersion) {
        pattern.readFrom(stream, gbadData::throws);
    } else {
        gstr before, after;
        before.readFrom(stream, gbadData::throws);
        after.readFrom(stream, gbadData::throws);
        // The old peer's strings are plain text, so their percent signs are doubled before they
        // join a pattern.
        pattern = patternOf(before, after);
    }
    style.readFrom(stream);
    // A null text means "not given", and setDefaults would replace it with "%"; an empty one stays
    // empty.
    if (pattern.isNull())
        pattern = gstr::emptyString;
    text = std::move(pattern);
    // Bound last: a record cut short leaves no register pointing at a half-read label.
    if (!bind(registerName))
        throw fsocketError::badData;
}
