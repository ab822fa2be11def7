// A linked computer's dialog as the operator sees it: built from the computer's description
// (an edit, a list, a menu and three buttons), shown by the console's own window from the
// thread that runs it, its caption naming the station. The picture is left for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "base/gbyteStream.h"
#include "network/gremoteDialog.h"
#include "network/gremoteStation.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/runtimedialog.h"
#include "ui/qt/window.h"
#include "script/sclDialogList.h"
#include "support/peerBytes.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"

namespace {

constexpr char mainClass[] = "MORVIK_RemoteDialogTestMain";

// The computer's description: the program's title, its items and buttons, then the values (the
// menu's, the list's, the edit's: the last valued item first) and the end word.
void describe(gbyteStream& s)
{
    s.writeInt32(77);
    gstr("Choix de la pompe").writeTo(s);
    sclDialogEdit name;
    name.kind = sclDialogEdit::stringEdit;
    name.label = gstr("Rep\xe8re :");
    name.writeTo(s);
    sclDialogList pumps;
    pumps.label = gstr("Pompes en service :");
    pumps.lines.lines = {gstr("Pompe de relevage 1"), gstr("Pompe de relevage 2"), gstr("Pompe d'appoint")};
    pumps.writeTo(s);
    sclDialogMenu mode;
    mode.label = gstr("Mode :");
    mode.lines.lines = {gstr("Automatique"), gstr("Manuel"), gstr("Arr\xeat")};
    mode.writeTo(s);
    s.writeByte(0);
    for (auto [text, kind] : {std::pair{"D\xe9marrer", 0}, std::pair{"Arr\xeater", 0}, std::pair{"Fermer", 2}}) {
        gstr(text).writeTo(s);
        s.writeByte(static_cast<uint8_t>(kind));
    }
    gstr().writeTo(s);
    sclValue v;
    v.setNumber(2);
    v.writeTo(s);
    v.setNumber(2);
    v.writeTo(s);
    v.setString(gstr("Quai nord"));
    v.writeTo(s);
    s.writeInt32(0);
}

}

TEST(remoteDialogWindow, AListAMenuAndThreeButtonsUnderTheStationsCaption)
{
    gqtDialogPresenter presenter;
    dialogPresenter* previous = dialogPresenter::install(&presenter);
    if (!findWindowClass(mainClass)) {
        gwindowClassInfo info;
        info.name = mainClass;
        registerWindowClass(info);
    }
    gwindow mainWindow;
    ASSERT_TRUE(mainWindow.create(mainClass, "", 0, {0, 0, 640, 480}, nullptr));
    setApplicationMainWindow(&mainWindow);

    gremoteStation station;
    station.name = gstr("NORD");
    peerBytes in(describe);
    // The window deletes it when its run ends.
    auto* dialog = new gremoteDialog(&station);
    dialog->readFrom(in);
    EXPECT_EQ(0u, in.left());
    dialog->layOut(sclDialogMeasure());

    std::atomic<int32_t> result{1000};
    std::atomic<bool> ended{false};
    std::thread owner([&] {
        result = dialog->show(nullptr);
        ended = true;
    });
    CScriptDialogWindow* w = nullptr;
    for (int i = 0; i < 400 && !w; ++i) {
        processEventsFor(5);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CScriptDialogWindow*>(top); d && !d->finished())
                w = d;
    }
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(QString::fromUtf8("NORD - Choix de la pompe"), w->windowTitle());
    auto* edit = dynamic_cast<QLineEdit*>(w->control(gdialogRole::textField, 0));
    auto* list = dynamic_cast<QListWidget*>(w->control(gdialogRole::listBox, 256));
    auto* menu = dynamic_cast<QComboBox*>(w->control(gdialogRole::comboBox, 2 * 256));
    ASSERT_TRUE(edit && list && menu);
    EXPECT_EQ(QString("Quai nord"), edit->text());
    ASSERT_EQ(1, list->selectedItems().size());
    EXPECT_EQ(QString("Pompe de relevage 2"), list->selectedItems().front()->text());
    EXPECT_EQ(1, menu->currentIndex()) << "Manuel";

    const std::filesystem::path picture = testOutputPath("morvik-remote-dialog.png");
    EXPECT_TRUE(renderWidget(w).save(QString::fromStdString(picture.string())));
    std::printf("PNG: %s\n", picture.string().c_str());

    // Closed by the computer: the run ends with -1 and the dialog goes.
    dialog->close();
    for (int i = 0; i < 1000 && !ended; ++i)
        processEventsFor(5);
    owner.join();
    EXPECT_EQ(-1, result.load());
    EXPECT_EQ(0, station.useCount());
    setApplicationMainWindow(nullptr);
    dialogPresenter::install(previous);
}
