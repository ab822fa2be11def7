/*
 * Keeps a list of items and gives each one that is not a separator a QToolButton. setButtons,
 * setButtonInfo and setButtonImages change the items or their images, make the affected widgets
 * anew in makeButton and then have placeButtons set their rectangles. Those rectangles and the
 * bar's own size both come from itemWidth and buttonHeight, so they agree. An idle task runs
 * updateButtons, which copies each command's state to its button, and a click goes to runCommand.
 * The window must exist before setButtons: called earlier, it keeps the items but makes no widgets
 * and returns false.
 */
#include "ui/qt/toolbar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QToolButton>

#include <algorithm>
#include <string>

#include "ui/qt/qtext.h"
#include "ui/qt/qtlayer.h"
#include "resources/stringIds.h"
#include "resources/stringtable.h"

namespace {
constexpr int32_t separatorWidth = 8;
constexpr int32_t barMargin = 2;  // around the buttons
constexpr int32_t faceMargin = 6; // between a button's text and its edge

// The parts of a command's string: what the message line shows, and the tool tip.
gstr statusPart(uint32_t id)
{
    const char* text = stringTableText(static_cast<int>(id));
    if (!text)
        return gstr("");
    std::string s(text);
    // Without a line break find gives npos and the whole string is taken: "Open a file\nOpen"
    // gives "Open a file", and "Open" gives "Open".
    return gstr(s.substr(0, s.find('\n')).c_str());
}

gstr tipPart(uint32_t id)
{
    const char* text = stringTableText(static_cast<int>(id));
    if (!text)
        return gstr("");
    std::string s(text);
    size_t n = s.find('\n');
    // A string without a line break has no tip, so its button has an empty text too.
    return gstr(n == std::string::npos ? "" : s.substr(n + 1).c_str());
}

// Hovering a button shows its text in the frame's message line, and leaving it the idle text.
class flyBy : public QObject {
public:
    // The button is the filter's parent and deletes it, so a button made anew for another id gets
    // a new filter with that id.
    flyBy(gtoolBar* bar, uint32_t id, QObject* parent) : QObject(parent), bar(bar), id(id) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if ((e->type() != QEvent::Enter && e->type() != QEvent::Leave) || !bar->exists())
            return false;
        if (gframeWindow* frame = bar->parentFrame())
            frame->SetMessageText(statusPart(e->type() == QEvent::Enter ? id : stringId::idleMessage));
        // The event is only watched: returning false lets the button handle it too, as its own
        // hover drawing needs.
        return false;
    }

private:
    gtoolBar* bar;
    uint32_t id;
};
}

gtoolBar::gtoolBar() : idleTask(gqtLayer::addIdleTask([this] { updateButtons(); })) {}

gtoolBar::~gtoolBar()
{
    // Removed first, so that no idle pass can run updateButtons on a bar whose buttons are going.
    gqtLayer::removeIdleTask(idleTask);
    // The buttons go while the bar is whole: their last events may still reach it.
    for (item& it : items)
        delete it.button.data();
}

bool gtoolBar::create(gwindow* parent, uint32_t style, uint32_t id) { return createBar(parent, gstr(""), style, {}, id); }

void gtoolBar::makeButton(item& it)
{
    // The QPointer turns null when the bar's window has already deleted the button, and deleting
    // null does nothing, so a button is never deleted twice.
    delete it.button.data();
    it.button = nullptr;
    // Separators, and items added before the window exists, keep a null button; the code that
    // walks the items tests for it.
    if ((it.style & tbbsSeparator) || !exists())
        return;
    auto* b = new QToolButton(qwidget());
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    gstr tip = tipPart(it.id);
    b->setText(toQString(tip));
    // An image number beyond the strip falls back to text, as does a bar without images.
    if (it.image >= 0 && it.image < static_cast<int>(images.size())) {
        b->setIcon(QIcon(images[static_cast<size_t>(it.image)]));
        b->setIconSize(QSize(imageSize.cx, imageSize.cy));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    if (barStyle() & cbrsTooltips)
        b->setToolTip(toQString(tip));
    if (barStyle() & cbrsFlyBy)
        b->installEventFilter(new flyBy(this, it.id, b));
    // The handler captures the id by value, because the item itself is moved into the vector and
    // may move again as that grows.
    uint32_t command = it.id;
    QObject::connect(b, &QToolButton::clicked, b, [this, command] { runCommand(command); });
    b->show();
    it.button = b;
}

bool gtoolBar::setButtons(const uint32_t* ids, int count)
{
    for (item& it : items)
        delete it.button.data();
    items.clear();
    int nextImage = 0;
    for (int i = 0; i < count; ++i) {
        item it;
        it.id = ids[i];
        it.style = ids[i] == 0 ? tbbsSeparator : tbbsButton;
        it.width = ids[i] == 0 ? separatorWidth : 0;
        // Separators use up no image: the ids 10, 0, 11 get the images 0, -1 and 1.
        it.image = ids[i] == 0 ? -1 : nextImage++;
        makeButton(it);
        items.push_back(std::move(it));
    }
    placeButtons();
    return exists();
}

uint32_t gtoolBar::itemId(int index) const
{
    return index >= 0 && index < buttonCount() ? items[static_cast<size_t>(index)].id : 0;
}

uint32_t gtoolBar::buttonStyle(int index) const
{
    return index >= 0 && index < buttonCount() ? items[static_cast<size_t>(index)].style : 0;
}

bool gtoolBar::setButtonImages(const gbitmapObject& strip, gsize size, gcolour face)
{
    // All checks come before any change, so a refused strip leaves the present images and buttons
    // as they are.
    if (size.cx <= 0 || size.cy <= 0 || strip.height < size.cy || strip.width < size.cx || strip.monochrome ||
        strip.pixels.size() < static_cast<size_t>(strip.width) * strip.height)
        return false;
    images.clear();
    imageSize = size;
    // Only whole images are cut: a strip 50 wide with images of 16 gives three, at 0, 16 and 32,
    // and the last 2 columns are ignored.
    for (int32_t left = 0; left + size.cx <= strip.width; left += size.cx) {
        QImage picture(size.cx, size.cy, QImage::Format_ARGB32);
        for (int32_t y = 0; y < size.cy; ++y)
            for (int32_t x = 0; x < size.cx; ++x) {
                // The mask leaves the three colour bytes, so a difference in the top byte does not
                // keep a pixel from matching the face colour, which becomes transparent.
                gcolour c = strip.at(left + x, y) & 0xffffff;
                picture.setPixel(x, y,
                                 c == (face & 0xffffff) ? qRgba(0, 0, 0, 0) : qRgb(colourRed(c), colourGreen(c), colourBlue(c)));
            }
        images.push_back(QPixmap::fromImage(picture));
    }
    // The buttons are made anew because their icon, and whether they show an icon or text, is set
    // only in makeButton.
    for (item& it : items)
        makeButton(it);
    placeButtons();
    return true;
}

void gtoolBar::setButtonInfo(int index, uint32_t id, uint32_t style, int32_t widthOrImage)
{
    if (index < 0 || index >= buttonCount())
        return;
    item& it = items[static_cast<size_t>(index)];
    bool separator = (style & tbbsSeparator) != 0;
    // A separator whose width alone changes needs no new widget; placing the items again is
    // enough.
    bool remake = it.id != id || it.style != style || (!separator && it.image != widthOrImage);
    it.id = id;
    it.style = style;
    it.width = separator ? std::max(0, widthOrImage) : 0;
    it.image = separator ? -1 : widthOrImage;
    if (remake)
        makeButton(it);
    placeButtons();
}

QAbstractButton* gtoolBar::buttonWidget(int index) const
{
    return index >= 0 && index < buttonCount() ? items[static_cast<size_t>(index)].button.data() : nullptr;
}

int32_t gtoolBar::buttonHeight() const
{
    // Once there are images every button takes this height, even one that falls back to text.
    if (!images.empty())
        return imageSize.cy + 7;
    return QFontMetrics(gqtLayer::defaultGuiFont()).height() + 2 * faceMargin;
}

int32_t gtoolBar::itemWidth(const item& it) const
{
    if (it.style & tbbsSeparator)
        return it.width;
    if (it.image >= 0 && it.image < static_cast<int>(images.size()))
        return imageSize.cx + 7;
    QFontMetrics m(gqtLayer::defaultGuiFont());
    return m.horizontalAdvance(toQString(tipPart(it.id))) + 2 * faceMargin;
}

grect gtoolBar::itemRect(int index) const
{
    if (index < 0 || index >= buttonCount())
        return {};
    int32_t x = barMargin;
    // Items stand edge to edge. Two buttons with images 16 wide around a separator of 8 span 2 to
    // 25, 25 to 33 and 33 to 56; CalcFixedLayout gives 4 + 23 + 8 + 23 = 58, which leaves the same
    // margin of 2 on the right.
    for (int i = 0; i < index; ++i)
        x += itemWidth(items[static_cast<size_t>(i)]);
    return {x, barMargin, x + itemWidth(items[static_cast<size_t>(index)]), barMargin + buttonHeight()};
}

void gtoolBar::placeButtons()
{
    for (int i = 0; i < buttonCount(); ++i)
        if (QAbstractButton* b = items[static_cast<size_t>(i)].button) {
            grect r = itemRect(i);
            b->setGeometry(r.left, r.top, r.width(), r.height());
        }
}

// Bits of sides other than the alignment and multiple-float ones are dropped.
void gtoolBar::EnableDocking(uint32_t sides) { setDockStyle(sides & (cbrsAlignAny | cbrsFloatMulti)); }

void gtoolBar::updateButtons()
{
    if (!exists())
        return;
    for (item& it : items) {
        if (!it.button)
            continue;
        gcommandUi ui = queryCommand(it.id);
        it.button->setEnabled(ui.enabled);
        // Any value other than 0 shows as checked; the button has no third state.
        const bool checked = ui.checked != 0;
        // Unchecked while it may still be checked: a button made uncheckable drops its check
        // without being drawn again.
        if (!checked)
            it.button->setChecked(false);
        it.button->setCheckable(checked);
        it.button->setChecked(checked);
    }
}

gsize gtoolBar::CalcFixedLayout(bool, bool)
{
    int32_t width = 2 * barMargin;
    for (const item& it : items)
        width += itemWidth(it);
    return {width, buttonHeight() + 2 * barMargin};
}

// CalcFixedLayout ignores both its arguments, so the bar stays one row of the same size whatever
// length or mode is asked for.
gsize gtoolBar::CalcDynamicLayout(int32_t, uint32_t mode) { return CalcFixedLayout((mode & lmStretch) != 0, true); }

void gtoolBar::OnSize(uint32_t type, int32_t cx, int32_t cy)
{
    gcontrolBar::OnSize(type, cx, cy);
    placeButtons();
}
