#pragma once
// Dialog 1570 "Sons", from the general preferences' "&Sons...": the sound file of each of the
// console's six events (registers/gsoundEvents.h), chosen in the console itself. "Parcourir..."
// picks a file, "Écouter" plays the chosen one, "Aucun" leaves the event without a file (the
// alarm then rings the bell). OK stores the files of the events that changed in the user
// settings that the events read; Cancel changes nothing. User-interface thread.
#include <array>
#include <cstdint>

#include "base/gstr.h"
#include "ui/qt/dialog.h"
#include "registers/gsoundEvents.h"

constexpr uint32_t iddSounds = 1570;

class CSoundsDialog : public gdialog {
public:
    enum : uint32_t {
        idEvents = 1001,
        idFile = 1002,
        idBrowse = 1003,
        idPlay = 1004,
        idNone = 1005,
    };

    explicit CSoundsDialog(gwindow* parent = nullptr);
    ~CSoundsDialog() override;

    // The event selected in the list, or -1.
    int32_t selectedEvent() const;
    // The file the dialog holds for an event (stored or chosen since).
    const gstr& fileOf(int32_t event) const { return files[static_cast<size_t>(event)]; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void showSelected();
    void browse();
    void play();

    std::array<gstr, soundEventCount> files;
    std::array<gstr, soundEventCount> stored;
};
