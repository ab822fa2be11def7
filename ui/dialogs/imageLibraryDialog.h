#pragma once
// «&Options/Collection d'&images...»: the modal dialog "Collection d'images" (template 279)
// that chooses the image library file of this computer's screens, or none (the built-in
// pictures), and may have the open station's screens take up the new library at once.
//
// The recent libraries live in the profile section "Settings\ImageLibraries": "n" (0 to
// mostRecent) and "000", "001"... the full paths, the most recent first; a missing entry reads
// as defaultLibraryPath. OK moves the chosen path to the top of that list (an entry of the same
// path, wherever it was, goes: the list never names a file twice because of this dialog) and
// keeps mostRecent entries; a path that does not open as an image library is refused with the
// reason, and the dialog stays open. Annuler changes nothing. User-interface thread.
#include <cstdint>
#include <vector>

#include "base/gfileName.h"
#include "base/gstr.h"
#include "ui/qt/dialog.h"

constexpr uint32_t iddImageLibrary = 279;

class CImageLibraryDialog : public gdialog {
public:
    enum : uint32_t {
        idLibrary = 1188,
        idUpdateScreens = 1238,
        idBrowse = 1195,
        idNone = 1237,
    };
    static constexpr int32_t mostRecent = 20;
    static constexpr char recentSection[] = "Settings\\ImageLibraries";
    static constexpr char defaultLibraryPath[] = "C:\\ImageLib.morvik-images";

    explicit CImageLibraryDialog(gwindow* parent = nullptr);

    // The list as the profile holds it: "n" within 0 and mostRecent, empty entries left out.
    static std::vector<gstr> readRecentLibraries();
    static void writeRecentLibraries(const std::vector<gstr>& paths);
    // The check box is offered while a station is open whose screens draw from the library
    // file (not from pictures of their own).
    static bool screensFollowTheLibrary();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void browse();
    void chooseNone();

    gfileName chosen;
};

void showImageLibraryDialog(gwindow* parent);
