// The network security dialog: the boxes that depend on accepting connections, the four
// values written in order and applied at once, and the link hardening left as it was.
#include <QAbstractButton>

#include "base/gregistryKey.h"
#include "network/gnetworkSecurity.h"
#include "ui/dialogs/networkSecurityDialog.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
using D = CNetworkSecurityDialog;

// The switches are shared by the whole test program, so each test saves them, starts from 1, 1, 0,
// 1 and puts them back. With one value differing from the rest, a sign-on box tied to another
// switch would show.
struct networkSecurityDialog : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        // Both saves come before the assignments below; later they would keep the test's values.
        saved = currentNetworkSecurity();
        savedAllKinds = AuthenticateAllKinds.load();
        AllowConnect = 1;
        ConnectAuthentication = 1;
        AllowSignOn = 0;
        AllowRtsRequests = 1;
    }
    void TearDown() override
    {
        AllowConnect = saved.allowConnect;
        ConnectAuthentication = saved.connectAuthentication;
        AllowSignOn = saved.allowSignOn;
        AllowRtsRequests = saved.allowRtsRequests;
        AuthenticateAllKinds = savedAllKinds;
        registryClose();
    }
    // A click goes the way of the user's: it toggles the mark and sends the signal the dependent
    // boxes follow. Qt ignores it on a disabled button.
    static void click(gdialog& d, uint32_t id) { qobject_cast<QAbstractButton*>(d.item(id))->click(); }
    // -1 is neither of the stored values, so it tells a value never written from a stored 0.
    static int32_t stored(const char* name) { return gregistryKey(gstr("Security")).readInt(gstr(name), -1); }

    isolatedEnvironment env;
    gnetworkSecuritySwitches saved;
    int32_t savedAllKinds = 0;
};
}

TEST_F(networkSecurityDialog, TheConnectionBoxesFollowAcceptingConnections)
{
    D dialog;
    runModal(dialog, [&](gdialog& d) {
        EXPECT_TRUE(d.isChecked(D::idAllowConnect));
        EXPECT_TRUE(d.isChecked(D::idConnectAuthentication));
        EXPECT_FALSE(d.isChecked(D::idAllowSignOn));
        EXPECT_TRUE(d.isChecked(D::idAllowRtsRequests));
        EXPECT_TRUE(enabled(d, D::idConnectAuthentication));
        EXPECT_TRUE(enabled(d, D::idAllowSignOn));
        // The box starts checked, so this click clears it. Only the authentication and sign-on
        // boxes follow; the fourth stays enabled.
        click(d, D::idAllowConnect);
        EXPECT_FALSE(enabled(d, D::idConnectAuthentication));
        EXPECT_FALSE(enabled(d, D::idAllowSignOn));
        EXPECT_TRUE(enabled(d, D::idAllowRtsRequests));
        EXPECT_TRUE(d.isChecked(D::idConnectAuthentication)) << "marks kept while disabled";
        // Accepting again gives both boxes back with the marks they had, 1 and 0.
        click(d, D::idAllowConnect);
        EXPECT_TRUE(enabled(d, D::idConnectAuthentication));
        EXPECT_TRUE(enabled(d, D::idAllowSignOn));
        EXPECT_TRUE(d.isChecked(D::idConnectAuthentication));
        EXPECT_FALSE(d.isChecked(D::idAllowSignOn));
    });
    // The function ends with no command run, so the dialog closes as cancelled and the value was
    // never written.
    EXPECT_EQ(-1, stored("AllowConnect")) << "Cancel stores nothing";
    EXPECT_EQ(1, ConnectAuthentication.load());
}

// The disabled boxes' marks are written too; the link server and the sign-on read the new
// values at once; the hardening settings are not the dialog's.
TEST_F(networkSecurityDialog, OkStoresAndAppliesTheFourAtOnce)
{
    gregistryKey security(gstr("Security"));
    // Both hardening settings are stored as 1, so a dialog that cleared either while saving its
    // own four would be noticed below.
    ASSERT_TRUE(security.writeInt(gstr("AllowClearTextSignOn"), 1));
    ASSERT_TRUE(security.writeInt(gstr("AuthenticateAllKinds"), 1));
    AuthenticateAllKinds = 1;
    D dialog;
    const int64_t result = runModal(dialog, [&](gdialog& d) {
        // Two clicks turn 1, 1, 0, 1 into 0, 1, 0, 0. ConnectAuthentication is expected as 1
        // although its box is disabled by then.
        click(d, D::idAllowConnect);
        click(d, D::idAllowRtsRequests);
        d.runCommand(1);
    });
    EXPECT_EQ(1, result);
    EXPECT_EQ(0, stored("AllowConnect"));
    EXPECT_EQ(1, stored("ConnectAuthentication"));
    EXPECT_EQ(0, stored("AllowSignOn"));
    EXPECT_EQ(0, stored("AllowRtsRequests"));
    EXPECT_EQ(0, AllowConnect.load());
    EXPECT_EQ(1, ConnectAuthentication.load());
    EXPECT_EQ(0, AllowSignOn.load());
    EXPECT_EQ(0, AllowRtsRequests.load());
    EXPECT_EQ(1, stored("AllowClearTextSignOn"));
    EXPECT_EQ(1, stored("AuthenticateAllKinds"));
    EXPECT_EQ(1, AuthenticateAllKinds.load());

    // What the next start reads.
    AllowConnect = 1;
    // The switch in memory was just set to 1, so the 0 read next can only come from the stored
    // value.
    loadNetworkSecuritySettings();
    EXPECT_EQ(0, AllowConnect.load());
}

TEST_F(networkSecurityDialog, Pictures)
{
    D dialog;
    runModal(dialog, [&](gdialog& d) {
        savePicture(d, "morvik-network-security-207.png");
        // The second picture shows the dependent boxes disabled with their marks kept.
        click(d, D::idAllowConnect);
        savePicture(d, "morvik-network-security-207-off.png");
    });
}
