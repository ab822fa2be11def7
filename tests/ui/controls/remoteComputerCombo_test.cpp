// The computers remembered for the connection dialogs: what the profile gives (the count
// bounded, lines split at their line feed, a missing line's default, an empty one left out),
// and what a successful connection saves (most recent first, at most twenty, the selected line
// moved rather than repeated).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gregistryKey.h"
#include "platform/registry.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "ui/controls/remoteComputerCombo.h"

namespace {
gregistryKey remembered() { return gregistryKey::profileSection(gstr(CRemoteComputerCombo::section)); }

std::string value(int index)
{
    char name[8];
    std::snprintf(name, sizeof name, "%03d", index);
    return remembered().readString(gstr(name), gstr("<none>")).c_str();
}

// The count is written apart from the lines, so the two may disagree. A null line is counted but
// gets no value, which is how a missing line is made.
void writeLines(int32_t n, const std::vector<const char*>& lines)
{
    remembered().writeInt(gstr("n"), n);
    for (size_t i = 0; i < lines.size(); ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "%03d", static_cast<int>(i));
        if (lines[i])
            remembered().writeString(gstr(name), gstr(lines[i]));
    }
}

// Each line as "text|attached".
std::vector<std::string> lines(const CRemoteComputerCombo& combo)
{
    // The bar stays when nothing is attached: "beta" alone gives "beta|".
    std::vector<std::string> out;
    for (int i = 0; i < combo.entryCount(); ++i)
        out.push_back(std::string(combo.entryText(i).c_str()) + "|" + combo.attachedText(i).c_str());
    return out;
}

// The constructor body runs after env is built and the destructor body before env goes, so the
// registry is closed both times while the isolated environment stands.
struct remoteComputerCombo : ::testing::Test {
    remoteComputerCombo() { registryClose(); }
    ~remoteComputerCombo() override { registryClose(); }
    isolatedEnvironment env;
};
}

TEST_F(remoteComputerCombo, LoadsWhatTheProfileRemembers)
{
    const std::string builtIn = std::string(CRemoteComputerCombo::defaultLine);
    // The built-in line must hold a line feed. Without one, find() gives npos, npos + 1 wraps to 0
    // and the whole line would be expected as attached text too.
    const std::string builtInLine = builtIn.substr(0, builtIn.find('\n')) + "|" + builtIn.substr(builtIn.find('\n') + 1);
    struct row {
        const char* name;
        int32_t n;
        std::vector<const char*> values;
        std::vector<std::string> shown;
    } rows[] = {
        {"nothing remembered", 0, {}, {}},
        {"a negative count", -3, {"alpha"}, {}},
        {"split at the first line feed", 2, {"alpha\nAlpha\nbis", "10.0.0.7"}, {"alpha|Alpha\nbis", "10.0.0.7|"}},
        {"a missing line reads as the built-in one", 2, {"alpha", nullptr}, {"alpha|", builtInLine}},
        {"a line without text is left out", 3, {"alpha", "\nnom seul", "gamma"}, {"alpha|", "gamma|"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        registryClose();
        remembered().deleteKey();
        writeLines(r.n, r.values);
        CRemoteComputerCombo combo;
        combo.loadComputers();
        EXPECT_EQ(r.shown, lines(combo));
    }
}

TEST_F(remoteComputerCombo, AtMostTwentyAreReadAndSaved)
{
    std::vector<std::string> names;
    std::vector<const char*> values;
    for (int i = 0; i < 25; ++i)
        names.push_back("poste" + std::to_string(i));
    for (const std::string& n : names)
        values.push_back(n.c_str());
    // The stored count of 25 is cut to twenty on reading, so poste0 to poste19 are loaded.
    writeLines(25, values);

    CRemoteComputerCombo combo;
    combo.loadComputers();
    ASSERT_EQ(CRemoteComputerCombo::mostComputers, combo.entryCount());
    EXPECT_STREQ("poste19", combo.entryText(19).c_str());

    // With no line selected there is none to move, so the new one is added on top. The list is
    // full, so poste19 drops off and poste18 becomes the last, at index 19.
    combo.select(-1);
    combo.setEditText(gstr("nouveau"));
    combo.addComputer(gstr("Nouveau poste"));
    EXPECT_EQ(CRemoteComputerCombo::mostComputers, remembered().readInt(gstr("n"), -1));
    EXPECT_EQ("nouveau\nNouveau poste", value(0)) << "most recent first";
    EXPECT_EQ("poste0", value(1)) << "a line without attached text is saved back as it was";
    EXPECT_EQ("poste18", value(19));
}

TEST_F(remoteComputerCombo, TheSelectedLineMovesToTheTop)
{
    writeLines(3, {"alpha\nAlpha", "beta", "gamma\nGamma"});
    CRemoteComputerCombo combo;
    combo.loadComputers();
    // Selecting also fills the edit field, so addComputer() finds the text "gamma" there. The old
    // line is taken out before the new one goes on top, and the count stays 3.
    combo.select(2);
    EXPECT_STREQ("gamma", combo.editText().c_str());
    combo.addComputer(gstr("Gamma"));
    EXPECT_EQ((std::vector<std::string>{"gamma|Gamma", "alpha|Alpha", "beta|"}), lines(combo));
    EXPECT_EQ(3, remembered().readInt(gstr("n"), -1));
    EXPECT_EQ("gamma\nGamma", value(0));
    EXPECT_EQ("beta", value(2));

    // An empty edit field removes the selected line and adds nothing.
    combo.select(1);
    combo.setEditText(gstr(""));
    combo.addComputer(gstr(""));
    EXPECT_EQ((std::vector<std::string>{"gamma|Gamma", "beta|"}), lines(combo));
    EXPECT_EQ(2, remembered().readInt(gstr("n"), -1));
}
