#pragma once
// The report of a script error (dialog 271): the stop icon, the message naming the program and
// the error, and the program text as a listing scrolled to the error, its line red and a bar
// before the error's column. Tabs of the program are expanded to every fourth column, and the
// error's place moves with them; a place past the end of the text stands at the end of the
// last line. The dialog may be made on any thread and handed to the user-interface thread,
// which runs it and deletes it; its windows are made only there.
#include <cstdint>
#include <functional>

#include "base/gstr.h"
#include "ui/qt/dialog.h"

class COwnerDrawListBox;

constexpr uint32_t iddProgramError = 271;

class CProgramErrorDialog : public gdialog {
public:
    // errorPosition counts characters of programText from its start; a null message leaves
    // the message empty.
    CProgramErrorDialog(const gstr& message, const gstr& programText, int32_t errorPosition, gwindow* parent = nullptr);
    ~CProgramErrorDialog() override;

    // Asked every 500 ms while the report shows: false closes it. Set before it runs.
    void setStayCheck(std::function<bool()> stay) { stayCheck = std::move(stay); }

    const gstr& message() const { return messageText; }
    // The program text as listed, and the error's place in it.
    const gstr& displayText() const { return shown; }
    int32_t mark() const { return markAt; }
    // The listing, while the dialog shows.
    COwnerDrawListBox* listing() const { return list; }

    // The program text with its tabs expanded; mark becomes errorPosition moved by the blanks
    // that tabs before it gained.
    static gstr expandTabs(const gstr& programText, int32_t errorPosition, int32_t& mark);

protected:
    bool OnInitDialog() override;
    void OnTimer(uint32_t timerId) override;
    void OnDestroy() override { list = nullptr; }

private:
    gstr messageText;
    gstr shown;
    int32_t markAt = 0;
    std::function<bool()> stayCheck;
    COwnerDrawListBox* list = nullptr; // a child of the dialog's window, which deletes it
};
