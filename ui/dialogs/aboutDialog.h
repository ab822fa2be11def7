#pragma once
// «À &propos de M.O.R.V.I.K...»: the modal box "À propos de M.O.R.V.I.K." (dialog 100) with the
// version line, the maker's notice, the contact and the credits, and the logo drawn over the
// box's face at its top left (where the mask is set, the face shows through).
#include <cstdint>

#include "base/gstr.h"
#include "ui/qt/dialog.h"

constexpr uint32_t iddAbout = 100;

class CAboutDialog : public gdialog {
public:
    enum : uint32_t { idVersion = 1235 };
    static constexpr int logoImage = 159;
    static constexpr int logoMask = 160;
    // Where the logo sits in the box, in pixels.
    static constexpr int32_t logoX = 10;
    static constexpr int32_t logoY = 10;
    // What the version line says when the build gave none.
    static constexpr char unknownVersion[] = "5.5.??";

    // version: the build's; null or empty for none.
    explicit CAboutDialog(const char* version, gwindow* parent = nullptr);

    // The line's template with the version in place of its "%s".
    static gstr versionLine(const gstr& lineTemplate, const char* version);

protected:
    bool OnInitDialog() override;
    void OnPaint(gdeviceContext& dc, const grect& area) override;

private:
    const char* version;
};

// The box for this build, over the parent.
void showAboutDialog(gwindow* parent);
