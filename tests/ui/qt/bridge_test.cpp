#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <sys/stat.h>
#include <sys/time.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/messagebox.h"
#include "ui/qt/qtlayer.h"
#include "platform/uithread.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/waitUntil.h"

TEST(uiBridge, AWorkerAsksAQuestionAndGetsTheScriptedAnswer)
{
    scriptedAnswers answers;
    answers.answer(messageAnswer::yes);
    std::atomic<messageAnswer> answer{messageAnswer::none};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = showMessage("Appliquer les modifications ?", messageStyle::yesNo);
        done = true;
    });
    EXPECT_TRUE(guiThread::current().waitUntil([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_EQ(messageAnswer::yes, answer.load());
    auto asked = answers.questions();
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ("Appliquer les modifications ?", asked[0].text);
    EXPECT_EQ(messageStyle::yesNo | messageStyle::iconQuestion, asked[0].style);
    EXPECT_EQ(std::this_thread::get_id(), asked[0].thread) << "the box is shown on the user-interface thread";
}

// A box, a bound box and a text input that a program fills with a megabyte show what a person
// reads of them, with the count of what they leave out: the window library never gets the
// rest. The text offered for editing is the program's value, and stays whole.
TEST(uiBridge, BoxesShowALongTextShortenedWithItsMark)
{
    class recorder : public messagePresenter {
    public:
        messageAnswer show(const char* text, uint32_t) override
        {
            texts.emplace_back(text);
            return messageAnswer::ok;
        }
        messageAnswer showBound(const gboundMessage& box) override
        {
            texts.push_back(box.caption);
            texts.push_back(box.text);
            return messageAnswer::ok;
        }
        bool askText(const gtextInputRequest& request, std::string& text) override
        {
            texts.push_back(request.prompt);
            offered = text.size();
            return true;
        }
        std::vector<std::string> texts;
        size_t offered = 0;
    } boxes;
    messagePresenter* previous = messagePresenter::install(&boxes);
    const std::string longText(1u << 20, 'a');
    const std::string shown = std::string(4096, 'a') + " \x85 [texte coup\xE9, 1044480 octets]";

    showMessage(longText.c_str(), messageStyle::ok);
    gboundMessage box;
    box.caption = "Programme";
    box.text = longText;
    showBoundMessage(box);
    gtextInputRequest input;
    input.prompt = longText;
    std::string value = longText;
    askTextInput(input, value);
    showMessage("court", messageStyle::ok);
    messagePresenter::install(previous);

    ASSERT_EQ(5u, boxes.texts.size());
    EXPECT_TRUE(shown == boxes.texts[0]) << "a box";
    EXPECT_EQ("Programme", boxes.texts[1]);
    EXPECT_TRUE(shown == boxes.texts[2]) << "a program's box";
    EXPECT_TRUE(shown == boxes.texts[3]) << "a text input's prompt";
    EXPECT_EQ(longText.size(), boxes.offered);
    EXPECT_EQ("court", boxes.texts[4]);
}

TEST(uiBridge, MessageBoxStylesGetTheIconOfTheirButtons)
{
    using namespace messageStyle;
    struct {
        uint32_t style, expected;
    } cases[] = {
        {ok, ok | iconExclamation},
        {okCancel, okCancel | iconExclamation},
        {yesNoCancel, yesNoCancel | iconExclamation},
        {yesNo, yesNo | iconQuestion},
        {abortRetryIgnore, abortRetryIgnore},
        {retryCancel, retryCancel},
        {ok | iconStop, ok | iconStop},
        {yesNo | iconInformation | defaultButton2, yesNo | iconInformation | defaultButton2},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.expected, completeMessageStyle(c.style)) << c.style;
}

TEST(uiBridge, AUiWaitOnAWorkerThatIsInsideTheBridgeCompletes)
{
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        auto r = askUiThread([&] {
            ranOn = std::this_thread::get_id();
            return 7;
        });
        EXPECT_EQ(7, r.value_or(0));
        done = true;
    });
    // The user-interface thread waits for the worker, which waits for the user-interface thread.
    EXPECT_TRUE(guiThread::current().waitUntil([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_EQ(std::this_thread::get_id(), ranOn);
}

TEST(uiBridge, ACallOnTheUiThreadRunsInline)
{
    bool ran = false;
    EXPECT_TRUE(guiThread::current().call([&] { ran = true; }, nullptr));
    EXPECT_TRUE(ran) << "ran before call returned, without an event loop";
    EXPECT_EQ(5, askUiThread([] { return 5; }).value_or(0));
}

TEST(uiBridge, AnExceptionOfTheWorkReachesTheCaller)
{
    std::atomic<bool> done{false};
    std::string caught;
    std::thread worker([&] {
        try {
            guiThread::current().call([] { throw std::runtime_error("refused"); }, nullptr);
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
    });
    EXPECT_TRUE(guiThread::current().waitUntil([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_EQ("refused", caught);
}

TEST(uiBridge, ACancelReleasesTheWorkerAndTheWorkStillOwnsItsData)
{
    gcallCancel cancel;
    std::atomic<int> result{-1};
    auto counter = std::make_shared<std::atomic<int>>(0);
    std::thread worker([&] {
        // The user-interface thread is busy with the test: the call waits until cancelled.
        bool ran = guiThread::current().call([counter] { ++*counter; }, &cancel);
        result = ran ? 1 : 0;
    });
    EXPECT_TRUE(waitUntil([] { return gqtLayer::queuedCount() > 0; }));
    cancel.cancel();
    worker.join();
    EXPECT_EQ(0, result.load());
    EXPECT_TRUE(guiThread::current().waitUntil([&] { return counter->load() == 1; }, 20000))
        << "the abandoned work ran later with its own data";

    // Once cancelled, further calls return at once.
    EXPECT_FALSE(guiThread::current().call([] {}, &cancel));
}

TEST(uiBridge, AWaitWithATimeOutGivesUp)
{
    EXPECT_FALSE(guiThread::current().waitUntil([] { return false; }, 30));
}

TEST(uiBridge, TheQtPresenterShowsTheApplicationsCaptionAndReturnsThePressedButton)
{
    QString title, text;
    bool defaultIsNo = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                title = box->windowTitle();
                text = box->text();
                defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
                box->button(QMessageBox::No)->click();
            }
    });
    messageAnswer a = showMessage("Quitter ?", messageStyle::yesNo | messageStyle::defaultButton2);
    EXPECT_EQ(messageAnswer::no, a);
    EXPECT_EQ(QStringLiteral("M.O.R.V.I.K."), title);
    EXPECT_EQ(QStringLiteral("Quitter ?"), text);
    EXPECT_TRUE(defaultIsNo);
}

TEST(uiBridge, WithoutAPresenterNothingIsShownAndTheAnswerIsNone)
{
    messagePresenter* previous = messagePresenter::install(nullptr);
    EXPECT_EQ(messageAnswer::none, showMessage("x", messageStyle::ok));
    std::string path = "unchanged";
    EXPECT_FALSE(chooseFileName({}, path));
    EXPECT_EQ("unchanged", path);
    messagePresenter::install(previous);
}

TEST(uiBridge, AWorkerChoosesAFileThroughTheScriptedPresenter)
{
    scriptedAnswers answers;
    answers.answerFile("/tmp/station.stn");
    answers.answerFile("");
    std::string chosen, refused = "unchanged";
    std::atomic<int> done{0};
    std::thread worker([&] {
        gfileRequest request;
        request.title = "Ouvrir";
        request.filter = "Stations (*.stn)|*.stn|";
        EXPECT_TRUE(chooseFileName(request, chosen));
        EXPECT_FALSE(chooseFileName(request, refused));
        done = 1;
    });
    EXPECT_TRUE(guiThread::current().waitUntil([&] { return done == 1; }, 20000));
    worker.join();
    EXPECT_EQ("/tmp/station.stn", chosen);
    EXPECT_EQ("unchanged", refused);
}

TEST(uiBridge, TheQtChooserAsksBeforeNamingANewFile)
{
    tempDir dir;
    const std::string existing = dir.write("old.log", "");
    const std::string fresh = dir.file("new.log");
    // Plays the operator: the chooser gets a name, the creation prompt the next answer.
    std::vector<QMessageBox::StandardButton> prompts;
    std::vector<QString> promptTexts;
    std::string typed;
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            chooser->selectFile(QString::fromStdString(typed));
            QMetaObject::invokeMethod(chooser, "accept");
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            promptTexts.push_back(box->text());
            QMessageBox::StandardButton b = prompts.empty() ? QMessageBox::No : prompts.front();
            if (!prompts.empty())
                prompts.erase(prompts.begin());
            box->button(b)->click();
        }
    });
    operatorHand.start(5);

    gfileRequest request;
    request.title = "Choisir le fichier de journal";
    request.mayCreate = true;
    std::string path;
    typed = existing; // an existing file needs no question
    ASSERT_TRUE(chooseFileName(request, path));
    EXPECT_EQ(existing, path);
    EXPECT_TRUE(promptTexts.empty());

    typed = fresh; // No brings the chooser back, Yes takes the new name
    prompts = {QMessageBox::No, QMessageBox::Yes};
    ASSERT_TRUE(chooseFileName(request, path));
    EXPECT_EQ(fresh, path);
    ASSERT_EQ(2u, promptTexts.size());
    EXPECT_TRUE(promptTexts[0].contains(QStringLiteral("Voulez-vous le créer")));
    EXPECT_FALSE(std::filesystem::exists(fresh)) << "the chooser only names the file";
}

TEST(uiBridge, TheQtChoosersEveryFileFilterTakesNamesWithoutADot)
{
    gfileRequest request;
    request.title = "Choisir le fichier de journal";
    request.filter = "Fichiers de journal|*.log|Tous|*.*||";
    QStringList shown;
    std::vector<QStringList> filteredOn;
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        operatorHand.stop();
        for (QComboBox* combo : chooser->findChildren<QComboBox*>())
            if (combo->count() > 0 && combo->itemText(0).startsWith(QStringLiteral("Fichiers")))
                for (int i = 0; i < combo->count(); ++i)
                    shown.append(combo->itemText(i));
        auto* model = chooser->findChild<QFileSystemModel*>();
        for (const QString& filter : chooser->nameFilters()) {
            chooser->selectNameFilter(filter);
            filteredOn.push_back(model ? model->nameFilters() : QStringList());
        }
        chooser->reject();
    });
    operatorHand.start(5);
    std::string path;
    EXPECT_FALSE(chooseFileName(request, path));
    EXPECT_EQ((QStringList{QStringLiteral("Fichiers de journal (*.log)"), QStringLiteral("Tous (*.*)")}), shown);
    ASSERT_EQ(2u, filteredOn.size());
    EXPECT_EQ(QStringList{QStringLiteral("*.log")}, filteredOn[0]);
    EXPECT_EQ(QStringList{QStringLiteral("*")}, filteredOn[1]);
}

// The chooser is Qt's own and speaks French whatever the machine's locale: the kind of a folder,
// sizes and dates in its list, columns wide enough for their French headings; asked for a
// program, its first filter shows only what may run.
TEST(uiBridge, TheQtChooserSpeaksFrenchAndItsFirstFilterOfProgramsShowsWhatMayRun)
{
    EXPECT_EQ(QStringLiteral("Dossier"), QCoreApplication::translate("QAbstractFileIconProvider", "Folder"));
    EXPECT_EQ(QLocale::French, QLocale().language());
    tempDir dir;
    const std::string notes = dir.write("notes.txt", std::string(852, 'x'));
    const std::string program = dir.write("lanceur", "#!/bin/sh\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(dir.file("sous-dossier"));
    tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 14;
    local.tm_hour = 8;
    local.tm_min = 5;
    local.tm_isdst = -1;
    const time_t stamp = mktime(&local);
    const timeval times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(0, utimes(notes.c_str(), times));

    std::map<QString, QStringList> rows; // name: size, kind, date
    QStringList listedForPrograms, listedForAll;
    bool headingsFit = false, nativeAvoided = false, placesFit = true;
    QStringList placeNames;
    const char* picture = nullptr; // where the chooser, once filled, is saved for a person to look at
    QElapsedTimer waited;
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        QAbstractProxyModel* list = chooser->proxyModel();
        auto* files = chooser->findChild<QFileSystemModel*>();
        if (!list || !files)
            return;
        // Asked again after every turn of events: a change of filter or a sort rebuilds the
        // proxy's mapping, and an index kept across it points at freed memory.
        auto folderIndex = [&] { return list->mapFromSource(files->index(QString::fromStdString(dir.path()))); };
        const QModelIndex folder = folderIndex();
        // The folder is read in the background, a few entries at a time: both the chooser's
        // filters leave two of them, once all are read (the bound only keeps a chooser that
        // never lists them from hanging the test).
        if (list->rowCount(folder) < 2 && (list->rowCount(folder) == 0 || !waited.hasExpired(30000)))
            return;
        operatorHand.stop();
        nativeAvoided = chooser->testOption(QFileDialog::DontUseNativeDialog);
        auto listed = [&] {
            const QModelIndex now = folderIndex();
            QStringList names;
            for (int r = 0; r < list->rowCount(now); ++r)
                names.append(list->index(r, 0, now).data().toString());
            names.sort();
            return names;
        };
        for (int r = 0; r < list->rowCount(folder); ++r)
            rows[list->index(r, 0, folder).data().toString()] = {list->index(r, 1, folder).data().toString(),
                                                                 list->index(r, 2, folder).data().toString(),
                                                                 list->index(r, 3, folder).data().toString()};
        listedForPrograms = listed();
        if (picture) {
            processEventsFor(300); // the list is sorted a moment after it is filled
            const std::filesystem::path saved = testOutputPath(picture);
            EXPECT_TRUE(chooser->grab().save(QString::fromStdString(saved.string())));
            std::printf("PNG: %s\n", saved.string().c_str());
        }
        if (auto* view = chooser->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            const QFontMetrics metrics(view->header()->font());
            headingsFit = view->header()->sectionSize(3) >= metrics.horizontalAdvance(QStringLiteral("Dernière modification"));
        }
        if (auto* places = chooser->findChild<QListView*>(QStringLiteral("sidebar"))) {
            for (int row = 0; row < places->model()->rowCount(); ++row) {
                const QModelIndex place = places->model()->index(row, 0);
                placeNames.append(place.data().toString());
                placesFit = placesFit && places->sizeHintForIndex(place).width() <= places->viewport()->width();
            }
        }
        // The operator picks the second filter.
        if (auto* types = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            types->setCurrentIndex(1);
            Q_EMIT types->textActivated(types->itemText(1));
        }
        for (int i = 0; i < 200 && listed().contains(QStringLiteral("notes.txt")) == false; ++i)
            processEventsFor(10);
        listedForAll = listed();
        chooser->reject();
    });
    operatorHand.start(5);

    gfileRequest request;
    request.title = "Choisir l'afficheur de journal";
    request.filter = "Programmes|*|Tous|*.*||";
    request.executables = true;
    request.initialPath = dir.file("lanceur");
    std::string path;
    waited.start();
    EXPECT_FALSE(chooseFileName(request, path));
    EXPECT_TRUE(nativeAvoided);
    EXPECT_EQ((QStringList{QStringLiteral("lanceur"), QStringLiteral("sous-dossier")}), listedForPrograms);
    EXPECT_TRUE(listedForAll.contains(QStringLiteral("notes.txt"))) << listedForAll.join(u',').toStdString();
    EXPECT_EQ(QStringLiteral("Dossier"), rows[QStringLiteral("sous-dossier")].value(1));
    EXPECT_EQ(QStringLiteral(""), rows[QStringLiteral("sous-dossier")].value(0));
    EXPECT_TRUE(headingsFit);
    EXPECT_TRUE(placeNames.contains(QStringLiteral("Ordinateur"))) << placeNames.join(u',').toStdString();
    EXPECT_TRUE(placesFit) << "the places' names show whole: " << placeNames.join(u',').toStdString();

    // The sizes and dates of an ordinary chooser's list.
    rows.clear();
    request.filter = "Fichiers de texte|*.txt|Tous|*.*||";
    request.executables = false;
    request.initialPath = notes;
    picture = "fileChooser.png";
    waited.start();
    operatorHand.start(5);
    EXPECT_FALSE(chooseFileName(request, path));
    EXPECT_EQ(QStringLiteral("852 octets"), rows[QStringLiteral("notes.txt")].value(0));
    EXPECT_EQ(QStringLiteral("14/12/2026 08:05"), rows[QStringLiteral("notes.txt")].value(2));
}

// A name the operator enters whole in the chooser is taken as entered when it names something
// that is there and no folder, whatever the filter lists and whatever its extension: the
// station chooser added its default extension to /dev/zero and said "zero.morvik-station
// Fichier introuvable", where the command line refuses the device with its reason. Whoever
// asked judges it. A folder is still the chooser's to open.
TEST(uiBridge, TheQtChooserTakesANameEnteredWhole)
{
    tempDir dir;
    const std::string other = dir.write("notes.txt", "x");
    const std::string pipe = dir.file("tube");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    std::string entered;
    bool folderTried = false;
    bool listed = false;
    std::vector<std::string> chooserSaid;
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        // The chooser's own box says the name is not there: noted, and closed.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            chooserSaid.push_back(box->text().toStdString());
            box->reject();
            return;
        }
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* edit = chooser ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        auto* files = chooser ? chooser->findChild<QFileSystemModel*>() : nullptr;
        if (!edit || !files)
            return;
        // The hand's steps with this chooser: its folder asked for, then its name entered.
        const int step = chooser->property("handStep").toInt();
        // A chooser still there once its name was entered took nothing: it is given up.
        if (folderTried || step == 2) {
            chooser->reject();
            return;
        }
        if (step == 0) {
            const QString folder = QFileInfo(QString::fromStdString(entered)).absolutePath();
            // A chooser that opens on the folder lists it already.
            listed = chooser->directory().absolutePath() == folder;
            QObject::connect(files, &QFileSystemModel::directoryLoaded, chooser,
                             [&listed, folder](const QString& loaded) { listed = listed || loaded == folder; });
            chooser->setProperty("handStep", 1);
            chooser->setDirectory(folder);
            return;
        }
        if (!listed)
            return;
        // Typed as the operator types it, each key handled before the next.
        edit->clear();
        for (const QChar c : QString::fromStdString(entered)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QCoreApplication::processEvents();
        }
        chooser->setProperty("handStep", 2);
        folderTried = entered == dir.path();
        // Pressed once this hand is done, so that a box the key opens finds it ready.
        QMetaObject::invokeMethod(
            edit,
            [edit] {
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(edit, &enter);
            },
            Qt::QueuedConnection);
    });
    operatorHand.start(5);
    gfileRequest request;
    request.title = "Ouvrir station";
    request.filter = "Fichiers de station (*.stn)|*.stn|Tous les fichiers (*.*)|*.*||";
    request.defaultExtension = "morvik-station";
    for (const std::string& name : {std::string("/dev/zero"), pipe, other}) {
        SCOPED_TRACE(name);
        entered = name;
        std::string path;
        EXPECT_TRUE(chooseFileName(request, path));
        EXPECT_EQ(name, path);
    }
    entered = dir.path();
    std::string path = "unchanged";
    EXPECT_FALSE(chooseFileName(request, path));
    EXPECT_EQ("unchanged", path);
    EXPECT_EQ(std::vector<std::string>{}, chooserSaid);
}
