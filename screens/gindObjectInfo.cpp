/*
 * Holds the styles a shape asks for when it draws one state. The base getters throw, so a question
 * a kind cannot answer fails at once instead of drawing with a made-up style. The line and
 * line-with-fill kinds fill the same fields from keywords or from a record.
 */
#include "screens/gindObjectInfo.h"

#include "base/gexception.h"
#include "definition/gkeywordTokens.h"

const glineStyle& gindObjectInfo::getLineInfo() const { throw gtextException("gindObjectInfo::getLineInfo() was called"); }

const gbrush& gindObjectInfo::getFillInfo() const { throw gtextException("gindObjectInfo::getFillInfo() was called"); }

const gstr& gindObjectInfo::getText() const { throw gtextException("gindObjectInfo::getText() was called"); }

const gfontStyle& gindObjectInfo::getTextInfo() const { throw gtextException("gindObjectInfo::getTextInfo() was called"); }

gbitmapEntry* gindObjectInfo::getBitmap() const { throw gtextException("gindObjectInfo::getBitmap() was called"); }

int gindLineInfo::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwLINE_STYLE)
        return line.parseOnce(value);
    return gindObjectInfo::setAttribute(token, value);
}

void gindLineInfo::writeTo(gbyteStream& stream) const { line.writeTo(stream); }

void gindLineInfo::readFrom(gbyteStream& stream) { line.readFrom(stream); }

int gindLineFillInfo::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwLINE_STYLE)
        return line.parseOnce(value);
    if (token == kwFILL_STYLE)
        return fill.parseOnce(value);
    return gindObjectInfo::setAttribute(token, value);
}

void gindLineFillInfo::writeTo(gbyteStream& stream) const
{
    line.writeTo(stream);
    fill.writeTo(stream);
}

void gindLineFillInfo::readFrom(gbyteStream& stream)
{
    // The order must match writeTo: nothing written between the two marks where the line ends, so
    // a swap would misread both.
    line.readFrom(stream);
    fill.readFrom(stream);
}
