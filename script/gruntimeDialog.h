#pragma once
// A dialog described at run time: a title, a column of items and a column of buttons. The
// description is built on any thread, laid out in dialog units, and shown by the window of the
// user interface while its owner waits on its own thread (platform/dialogpresenter.h).
//
// The owner derives from it and answers its four operations: onInit when the controls exist
// (0 ends the dialog with -2 before it shows), onButton for a pressed button (0 keeps the
// dialog open; any other answer ends it with that result), onAbort when the window closed
// itself (the dialog then ends with 0), onEnd after the run, on the owner's thread.
//
// Results of show: a button's id (1 ...), 0 cancelled (the cancel button, the close box, the
// owner gone, or nothing could be shown), -1 closed by the owner (the task told to end), -2 an
// error.
//
// Ids: item n owns the control ids n * 256 .. n * 256 + 255 and the buttons have 0xFF00 + their
// id, so at most 254 items and 254 buttons: more are refused rather than given colliding ids.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "platform/dialogpresenter.h"
#include "script/sclDialogItem.h"

class gbyteStream;

class gruntimeDialog {
public:
    static constexpr int32_t maximumItems = 254;
    static constexpr int32_t maximumButtons = 254;
    static constexpr int32_t buttonIdBase = 0xFF00;

    enum buttonKind_t : int32_t { normalButton = 0, uncheckedButton = 1, cancelButton = 2 };
    struct button {
        gstr text;
        int32_t kind = normalButton;
        int32_t id = 0; // 0 for the cancel button, else 1, 2, 3 ... in order
    };

    gruntimeDialog();
    virtual ~gruntimeDialog();
    gruntimeDialog(const gruntimeDialog&) = delete;
    gruntimeDialog& operator=(const gruntimeDialog&) = delete;

    // The item's number, or -1 when the dialog holds maximumItems already.
    int32_t addItem(std::unique_ptr<sclDialogItem> item);
    // 1 when added; 0 for a second cancel button or past maximumButtons.
    int addButton(const gstr& text, int32_t kind);
    sclDialogItem* findItem(int32_t number) const;
    sclDialogItem* lastItem() const { return items.empty() ? nullptr : items.back().get(); }
    int32_t itemCount() const { return static_cast<int32_t>(items.size()); }
    const std::vector<button>& buttonList() const { return buttons; }

    // Lays the items and buttons out (adding "OK" and "Annuler" when no button was given) and
    // makes the form that the window shows.
    void layOut(const sclDialogMeasure& measure);
    // Shows the laid-out dialog and waits for its end on the calling thread; stop (may be null)
    // ends the wait, closes the window and gives -1.
    int32_t show(gevent* stop);
    // onButton's answer that keeps the window disabled under the wait cursor until the owner
    // calls update or close.
    static constexpr int32_t holdOpen = 0x7FFFFFFF;
    // From any thread while show waits (nothing otherwise); show's thread does the work. update:
    // the window shows the form as it stands and takes input again, the focus on the focus
    // item. The caller changes the form only while the window is held (after holdOpen), when
    // show's thread does not touch it. close: the window goes and show returns -1.
    void update();
    void close();

    // The title, the items (type first), a byte 0, each button's text and kind, a null text.
    void writeTo(gbyteStream& stream) const;
    // Reads that form into an empty dialog. An unknown item type, a bad text header, a kind
    // byte out of range or more items or buttons than the dialog holds throw
    // fsocketError::badData; a short stream throws what it throws.
    void readFrom(gbyteStream& stream);

    virtual int onInit() = 0;
    virtual int32_t onButton(int32_t id) = 0;
    virtual void onAbort() {}
    virtual void onEnd() {}
    // Asked by the window every 500 ms (on the user-interface thread).
    virtual bool isOwnerAlive() { return true; }

    gstr title;
    sclDialogItem* focusItem = nullptr;
    // What the window shows: made by layOut, kept up to date by the items.
    gdialogForm form;
    // Layout results: the item column's width and height, the button column's width.
    int32_t itemWidth = 0;
    int32_t itemHeight = 0;
    int32_t buttonWidth = 0;

private:
    // The window's hand-over: what the user-interface thread reported, in order.
    class session : public gdialogSession {
    public:
        explicit session(gruntimeDialog& dialog) : dialog(dialog) {}
        void pressed(int32_t buttonId, const gdialogForm& values) override;
        void cancelled() override;
        bool ownerAlive() override { return dialog.isOwnerAlive(); }

        // What an event asks for besides a button (buttonId >= 0).
        static constexpr int32_t cancelledByWindow = -1;
        static constexpr int32_t updateAsked = -2;
        static constexpr int32_t closeAsked = -3;
        struct event {
            int32_t buttonId;
            gdialogForm values;
        };
        void ask(int32_t what);
        std::mutex lock;
        std::deque<event> events;
        gevent ready{false, true};

    private:
        gruntimeDialog& dialog;
    };
    // Takes the controls' contents the window reported; the window changes nothing else.
    void takeValues(const gdialogForm& values);
    // Serves the shown window's reports until the dialog ends; answers the result.
    int32_t waitForEnd(gevent* stop);
    void closeWindow();

    std::vector<std::unique_ptr<sclDialogItem>> items;
    std::vector<button> buttons;
    int32_t nextButtonId = 1;
    bool hasCancelButton = false;
    session hand{*this};
    std::atomic<bool> windowOpen{false};
};
