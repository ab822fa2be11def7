#pragma once
// The tool bar: a bar of command buttons and separators. A button runs its command through
// the bar's frame and takes its state from the command's update handlers at every idle
// moment; its tool tip is its id's string after the line break and what comes before goes to
// the frame's message line while the mouse is over it. A button shows its image from the
// bar's strip of images (the n-th button that is not a separator the n-th image), or its tool
// tip as its text while the bar has none.
#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>

#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "ui/qt/controlbar.h"

// Bar styles of tool bars.
constexpr uint32_t cbrsTooltips = 0x0010;
constexpr uint32_t cbrsFlyBy = 0x0020;

// Button styles.
constexpr uint32_t tbbsButton = 0x00;
constexpr uint32_t tbbsSeparator = 0x01;

constexpr uint32_t idwToolBar = 59392;

class gtoolBar : public gcontrolBar {
public:
    gtoolBar();
    ~gtoolBar() override;

    bool create(gwindow* parent, uint32_t style = wsChild | wsVisible | cbrsAlignTop, uint32_t id = idwToolBar);
    // A button per command id, in order; 0 makes a separator (8 pixels wide).
    bool setButtons(const uint32_t* ids, int count);
    // The buttons' images: a strip of images of that size side by side; its pixels of the
    // bitmap face colour show the button's face. False when the strip holds no image.
    bool setButtonImages(const gbitmapObject& strip, gsize imageSize, gcolour face);
    int buttonCount() const { return static_cast<int>(items.size()); }
    uint32_t itemId(int index) const;
    uint32_t buttonStyle(int index) const;
    // widthOrImage: a separator's width in pixels, a button's image.
    void setButtonInfo(int index, uint32_t id, uint32_t style, int32_t widthOrImage);
    // The item's rectangle in the bar's client area.
    grect itemRect(int index) const;
    // The button's widget; null for a separator.
    QAbstractButton* buttonWidget(int index) const;

    // The sides the bar may dock on.
    void EnableDocking(uint32_t sides);
    void updateButtons();

    gsize CalcFixedLayout(bool stretch, bool horz) override;
    gsize CalcDynamicLayout(int32_t length, uint32_t mode) override;
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;

private:
    struct item {
        uint32_t id = 0;
        uint32_t style = tbbsButton;
        int32_t width = 0;
        int image = -1;
        QPointer<QAbstractButton> button; // owned by the bar's window
    };
    void makeButton(item& it);
    void placeButtons();
    int32_t itemWidth(const item& it) const;
    int32_t buttonHeight() const;
    std::vector<item> items;
    std::vector<QPixmap> images;
    gsize imageSize;
    int idleTask = 0;
};
