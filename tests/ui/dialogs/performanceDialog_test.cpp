// The performance dialog: its percentages and bars, the list of ports with its columns, the
// sorts and the refresh that keeps their order, on figures set by the test; then on a running
// station, whose close ends the dialog; and its picture.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/grequest.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "platform/locale.h"
#include "ui/qt/reportlist.h"
#include "registers/gregisterDialogs.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/qt/modalRun.h"
#include "support/qt/testOutput.h"
#include "ui/dialogs/performanceDialog.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
using dialog = CPerformanceDialog;

// Figures the test sets; 100 ns units for the times.
struct setFigures : gperformanceFigures {
    struct port {
        double share = 0;
        int64_t replyTime = 0;
    };
    std::vector<jserialPort*> serialPorts() override { return ports; }
    // A port the test gave no figures for is entered here with zeros, so it reads as a share of 0
    // and a reply time of 0 rather than failing.
    double portThreadShare(const jserialPort& p) override { return perPort[&p].share; }
    int64_t portReplyTime(const jserialPort& p) override { return perPort[&p].replyTime; }
    double requestQueueShare() override { return queueShare; }
    int64_t requestQueueElapsed() override { return elapsed; }
    double remoteCommandShare() override { return remoteShare; }

    std::vector<jserialPort*> ports;
    std::map<const jserialPort*, port> perPort;
    double queueShare = 0;
    int64_t elapsed = 0;
    double remoteShare = 0;
};

std::vector<std::string> column(const greportList& list, int32_t c)
{
    std::vector<std::string> texts;
    for (int32_t row = 0; row < list.rowCount(); ++row)
        texts.push_back(list.text(row, c).c_str());
    return texts;
}

std::string text(gdialog& d, uint32_t id) { return d.itemText(id).c_str(); }

// Three ports whose names differ in case from their order.
struct performanceDialog : ::testing::Test {
    performanceDialog()
    {
        // The order of insertion is beta, Alpha, Gamma. By plain bytes the capitals would come
        // first (Alpha, Gamma, beta), whereas a comparison that ignores case gives Alpha, beta,
        // Gamma, which the tests expect of the list.
        const char* names[] = {"beta", "Alpha", "Gamma"};
        for (const char* n : names) {
            ports.push_back(std::make_unique<jserialPort>());
            ports.back()->name = gstr(n);
            figures.ports.push_back(ports.back().get());
        }
        alpha = ports[1].get();
        beta = ports[0].get();
        gammaPort = ports[2].get();
    }
    // Owned through pointers, so that the raw ones kept in figures and in the three members stay
    // valid when the vector grows.
    std::vector<std::unique_ptr<jserialPort>> ports;
    jserialPort* alpha;
    jserialPort* beta;
    jserialPort* gammaPort;
    setFigures figures;
};
}

TEST(performanceFigures, SharesReadAsTheOperatorReadsNumbersAndBarsCountThousandthsUpToTheirEnd)
{
    // The text rounds to two decimals, the bar cuts down to whole thousandths: 99.9999 reads
    // 100,00 % but stands at 99999, and 0.0009 is 0.9 of a step and stays at 0. The bar is held
    // within 0 and 100000, the text is not, and both treat NaN and infinity as 0.
    const struct {
        double percent;
        const char* text;
        uint32_t bar;
    } rows[] = {
        {12.5, "12,50\xa0%", 12500},
        {0, "0,00\xa0%", 0},
        {0.0009, "0,00\xa0%", 0},
        {99.9999, "100,00\xa0%", 99999},
        {100, "100,00\xa0%", 100000},
        {250.126, "250,13\xa0%", 100000},
        {-3, "-3,00\xa0%", 0},
        {std::numeric_limits<double>::quiet_NaN(), "0,00\xa0%", 0},
        {std::numeric_limits<double>::infinity(), "0,00\xa0%", 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.text, std::string(dialog::formatShare(r.percent).c_str())) << r.percent;
        EXPECT_EQ(r.bar, dialog::barPosition(r.percent)) << r.percent;
    }
}

TEST_F(performanceDialog, TheFiguresShowInTheirRowsTextsAndBars)
{
    // Evaluation is the reply time over the elapsed time: 2,000,000 of 40,000,000 is 5 % for Alpha
    // and 6,000,000 is 15 % for Gamma. The total adds the polling share, so Alpha has 10 + 5 and
    // Gamma 0 + 15.
    figures.perPort[alpha] = {10.0, 2'000'000};
    figures.perPort[beta] = {2.5, 0};
    figures.perPort[gammaPort] = {0, 6'000'000};
    figures.elapsed = 40'000'000;
    figures.queueShare = 12.5;
    figures.remoteShare = 150;
    dialog d(figures);
    runModal(d, [&](gdialog&) {
        greportList* list = d.portList();
        ASSERT_NE(nullptr, list);
        // Three columns get a fifth of the width, rounded down, and the name column takes what
        // remains, so no pixel is lost: a width of 403 gives 80, 80, 80 and 163.
        const int32_t w = list->clientWidth();
        EXPECT_GT(w, 200);
        for (int32_t c = 1; c <= 3; ++c)
            EXPECT_EQ(w / 5, list->columnWidth(c)) << c;
        EXPECT_EQ(w - 3 * (w / 5), list->columnWidth(0));
        EXPECT_EQ("Nom", std::string(list->heading(0).c_str()));
        EXPECT_EQ("Total", std::string(list->heading(3).c_str()));

        EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "Gamma"}), column(*list, 0));
        EXPECT_EQ((std::vector<std::string>{"10,00\xa0%", "2,50\xa0%", "0,00\xa0%"}), column(*list, 1));
        EXPECT_EQ((std::vector<std::string>{"5,00\xa0%", "0,00\xa0%", "15,00\xa0%"}), column(*list, 2));
        EXPECT_EQ((std::vector<std::string>{"15,00\xa0%", "2,50\xa0%", "15,00\xa0%"}), column(*list, 3));
        // The row carries its port as data, which ties it to the port itself whatever its position
        // or text.
        EXPECT_EQ(alpha, list->rowData(0));

        EXPECT_EQ("12,50\xa0%", text(d, dialog::idPollingText)) << "the ports' shares added up";
        EXPECT_EQ(12500u, d.bar(dialog::idPollingBar).pos());
        EXPECT_EQ("12,50\xa0%", text(d, dialog::idEvaluationText));
        EXPECT_EQ(12500u, d.bar(dialog::idEvaluationBar).pos());
        EXPECT_EQ(dialog::barRange, d.bar(dialog::idEvaluationBar).range());
        EXPECT_EQ("150,00\xa0%", text(d, dialog::idRemoteText)) << "above 100 % as it is";
        EXPECT_EQ(dialog::barRange, d.bar(dialog::idRemoteBar).pos()) << "with a full bar";
        EXPECT_EQ(d.bar(dialog::idRemoteBar).clientRect().width() - 2, d.bar(dialog::idRemoteBar).fillLength());
        savePicture(d, "morvik-performance-293.png");
    });
}

TEST_F(performanceDialog, SortsHappenOnClicksAndARefreshKeepsTheOrder)
{
    // beta and Gamma tie at 30, so the test pins down only who is last and remembers the rest as
    // it came.
    figures.perPort[alpha] = {1, 0};
    figures.perPort[beta] = {30, 0};
    figures.perPort[gammaPort] = {30, 0};
    figures.elapsed = 1000;
    dialog d(figures);
    runModal(d, [&](gdialog&) {
        greportList& list = *d.portList();
        list.clickHeading(dialog::columnTotal);
        const std::vector<std::string> byTotal = column(list, 0);
        EXPECT_EQ("Alpha", byTotal.back()) << "largest first";
        list.clickHeading(dialog::columnTotal);
        EXPECT_EQ(byTotal, column(list, 0)) << "a second click leaves the order";

        // Alpha goes from the smallest total to the largest, and Gamma from 30 to 0 + 500 / 1000 =
        // 50 %. The figures are changed in place: the dialog reads the same object at refresh, and
        // Alpha stays in the last row with its new text.
        figures.perPort[alpha] = {80, 0};
        figures.perPort[gammaPort] = {0, 500};
        d.refresh();
        EXPECT_EQ(byTotal, column(list, 0)) << "a refresh does not sort";
        EXPECT_EQ("80,00\xa0%", column(list, 1).back());

        // Gamma alone has a reply time, so it leads; by polling, next, the shares are 80, 30 and
        // 0.
        list.clickHeading(dialog::columnEvaluation);
        EXPECT_EQ("Gamma", column(list, 0).front());
        list.clickHeading(dialog::columnPolling);
        EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "Gamma"}), column(list, 0));
        list.clickHeading(dialog::columnName);
        EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "Gamma"}), column(list, 0));
    });
}

TEST_F(performanceDialog, NoPortsAndNoQueueTimeShowNothing)
{
    figures.perPort[alpha] = {7, 123456};
    // A reply time over an elapsed time of 0 would divide by zero; the column is to show 0,00 %
    // instead. Alpha comes first in the list, so its cell is the one read from the front.
    figures.elapsed = 0;
    {
        dialog d(figures);
        runModal(d, [&](gdialog&) { EXPECT_EQ("0,00\xa0%", column(*d.portList(), 2).front()) << "no time shared yet"; });
    }
    setFigures none;
    dialog d(none);
    runModal(d, [&](gdialog&) {
        EXPECT_EQ(0, d.portList()->rowCount());
        EXPECT_EQ("0,00\xa0%", text(d, dialog::idPollingText));
        EXPECT_EQ(0u, d.bar(dialog::idPollingBar).pos());
    });
}

namespace {
struct stationPerformance : registerDialogFixture {
    deviceSimulator pump;
    deviceSimulator listener;
};
}

// The open station's own ports, by their titles, with the figures their workers keep; the
// station's close ends the dialog before its ports go.
TEST_F(stationPerformance, TheOpenStationsPortsAreListedUntilItCloses)
{
    pump.respond("S?\r", "S=00\r");
    pump.respond("N?\r", "N=45.5\r");
    pump.respond("T?\r", "T=En service\r");
    pump.respond("M?\r", "M=1\r");
    // The example station brings one port and this text adds the second, so two rows are expected.
    // The title is written in UTF-8 here and comes back below in Windows-1252.
    open(exampleStation(pump.devicePath()) + R"(
PORT ECOUTE
    TITLE "Écoute"
    DEVICE_PATH ")" +
         listener.devicePath() + R"("
    SETTINGS 19200,7,EVEN,2
    FLOW_CONTROL RTS/CTS
    LINE_TERM CR
    WAIT_FOR_DATA YES
    DEVICE POMPE
    END
END
)");
    gstationPerformanceFigures station;
    ASSERT_EQ(2u, station.serialPorts().size());
    dialog d(station);
    const int64_t result = runModal(d, [&](gdialog&) {
        greportList& list = *d.portList();
        ASSERT_EQ(2, list.rowCount());
        // Their order is the user's collation's, which places an accented letter as it will.
        for (int32_t row = 0; row < 2; ++row) {
            const auto* port = static_cast<const jserialPort*>(list.rowData(row));
            ASSERT_NE(nullptr, port);
            EXPECT_EQ(std::string(port->displayName().c_str()), list.text(row, 0).c_str()) << row;
            EXPECT_EQ(gportTable.findElement(port->name), port);
        }
        std::vector<std::string> names = column(list, 0);
        std::sort(names.begin(), names.end());
        // Sorting compares bytes as unsigned, so L (0x4C) comes before É (0xC9). The literal is
        // split because c is a hex digit and would otherwise be read as part of the escape \xC9.
        EXPECT_EQ((std::vector<std::string>{"Ligne de la pompe", "\xC9"
                                                                 "coute"}),
                  names)
            << "their titles";
        // The close is asked for from inside the dialog's own loop; one dialog is closed and the
        // run then ends with 2, as if cancelled.
        EXPECT_EQ(1, closeRegisterDialogs());
    });
    EXPECT_EQ(2, result);
}
