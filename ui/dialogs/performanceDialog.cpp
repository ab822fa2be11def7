/*
 * Gathers processor-time figures through an interface and shows them as three bars with texts and
 * a table of serial ports. Initialisation builds one row per port, with the port's pointer as row
 * data, then refresh runs at once and on each timer tick. Refresh also stores the unformatted
 * shares in a map keyed by port, and the column sorts compare those numbers, not the displayed
 * text. The port pointers must not outlive the station, so closing it stops the timer before the
 * rows and the map are cleared.
 */
#include "ui/dialogs/performanceDialog.h"

#include <cmath>
#include <string>

#include "base/grequest.h"
#include "base/jhash.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "platform/locale.h"
#include "ui/qt/reportlist.h"
#include "resources/dialogs.h"
#include "script/sclThreadTask.h"
#include "ui/windows/mainFrame.h"

namespace {
constexpr int textNameHeading = 41144;
constexpr int textPollingHeading = 41145;
constexpr int textEvaluationHeading = 41146;
constexpr int textTotalHeading = 41147;
}

// gstationPerformanceFigures ------------------------------------------------------------------

std::vector<jserialPort*> gstationPerformanceFigures::serialPorts()
{
    // The vector holds the table's own pointers, so it is good only as long as those ports exist.
    std::vector<jserialPort*> ports;
    jhashIterator it(gportTable);
    jserialPort* port = nullptr;
    while (it.get(port))
        ports.push_back(port);
    return ports;
}

double gstationPerformanceFigures::portThreadShare(const jserialPort& port) { return port.snapshot().threadCpuUsage; }

int64_t gstationPerformanceFigures::portReplyTime(const jserialPort& port) { return port.snapshot().replyCpuTime; }

double gstationPerformanceFigures::requestQueueShare() { return requestQueueCpuUsage(); }

int64_t gstationPerformanceFigures::requestQueueElapsed() { return requestQueueElapsedTime(); }

double gstationPerformanceFigures::remoteCommandShare() { return sclThreadTask::getCpuUsage(); }

// CPerformanceDialog --------------------------------------------------------------------------

CPerformanceDialog::CPerformanceDialog(gperformanceFigures& figures, gwindow* parent)
    : CRegisterDialog(dialogTemplateOrEmpty(iddPerformance), parent), source(figures)
{}

CPerformanceDialog::~CPerformanceDialog() = default;

gstr CPerformanceDialog::formatShare(double percent)
{
    // An infinity or a NaN becomes 0 here, before it can reach the number formatting.
    if (!std::isfinite(percent))
        percent = 0;
    // As the operator reads numbers, and with the no-break space of French before the sign.
    const std::string text = formatUserNumber("%.2f", percent) + "\xa0%";
    return gstr(text.c_str());
}

uint32_t CPerformanceDialog::barPosition(double percent)
{
    // 12.5 % gives 12500 and 150 % gives the full 100000. The range is tested before the cast
    // because converting a double that does not fit in a uint32_t is undefined.
    const double thousandths = percent * 1000;
    if (!std::isfinite(thousandths) || thousandths <= 0)
        return 0;
    if (thousandths >= barRange)
        return barRange;
    return static_cast<uint32_t>(thousandths);
}

const CProgressBar& CPerformanceDialog::bar(uint32_t barId) const
{
    // An id other than the polling and evaluation bars' yields the remote bar, so callers must
    // pass one of the three bar ids.
    return barId == idPollingBar ? pollingBar : barId == idEvaluationBar ? evaluationBar : remoteBar;
}

bool CPerformanceDialog::OnInitRegisterDialog()
{
    list = new greportList();
    // If the list cannot be placed it is deleted and the pointer cleared; the dialog then works
    // with its bars and texts alone, which is why the other methods test list.
    if (!replaceItem(idPorts, list)) {
        delete list;
        list = nullptr;
    } else {
        const int32_t w = list->clientWidth();
        // The name column takes what the integer division leaves over: a width of 403 gives three
        // columns of 80 and a name column of 163.
        const int32_t fifth = w / 5;
        const struct {
            int text;
            int32_t width;
            greportList::alignment align;
        } columns[] = {
            {textNameHeading, w - 3 * fifth, greportList::alignment::left},
            {textPollingHeading, fifth, greportList::alignment::right},
            {textEvaluationHeading, fifth, greportList::alignment::right},
            {textTotalHeading, fifth, greportList::alignment::right},
        };
        for (const auto& c : columns)
            list->addColumn(gstr::loaded(c.text), c.width, c.align);
        const gstr none = formatShare(0);
        for (jserialPort* port : source.serialPorts()) {
            // The row carries its port as data, so refresh and the sorts find the right port
            // wherever sorting has moved the row.
            const int32_t row = list->addRow(port->displayName(), port);
            for (int32_t column : {columnPolling, columnEvaluation, columnTotal})
                list->setText(row, column, none);
            shown[port] = portShares{};
        }
        list->sortByText(columnName);
        list->onHeadingClick = [this](int32_t column) { sortBy(column); };
    }
    pollingBar.subclassDlgItem(idPollingBar, *this);
    evaluationBar.subclassDlgItem(idEvaluationBar, *this);
    remoteBar.subclassDlgItem(idRemoteBar, *this);
    for (CProgressBar* b : {&pollingBar, &evaluationBar, &remoteBar})
        b->setRange(barRange);
    setTimer(refreshTimer, refreshInterval);
    // Called directly so that the first figures do not wait for the first tick; the bars must
    // already have their range.
    refresh();
    return true;
}

void CPerformanceDialog::show(uint32_t textId, CProgressBar& bar, double percent)
{
    setItemText(textId, formatShare(percent));
    if (bar.exists())
        bar.setPos(barPosition(percent));
}

void CPerformanceDialog::refresh()
{
    // The shares are added up over the rows, so without a list the polling total stays 0. Ports at
    // 60 % and 50 % read as 110 % in the text, while the bar stops at full.
    double polling = 0;
    if (list)
        for (int32_t row = 0; row < list->rowCount(); ++row)
            polling += source.portThreadShare(*static_cast<jserialPort*>(list->rowData(row)));
    show(idPollingText, pollingBar, polling);
    show(idEvaluationText, evaluationBar, source.requestQueueShare());
    show(idRemoteText, remoteBar, source.remoteCommandShare());
    if (!list)
        return;
    // Read once before the loop, so that each row is divided by the same time.
    const double elapsed = static_cast<double>(source.requestQueueElapsed());
    list->freeze(true);
    for (int32_t row = list->rowCount() - 1; row >= 0; --row) {
        const auto* port = static_cast<const jserialPort*>(list->rowData(row));
        portShares& s = shown[port];
        // With 2000000 units elapsed and 500000 spent on this port's replies, the evaluation share
        // is 25 %.
        s.polling = source.portThreadShare(*port);
        // Before the request-queue thread has run there is no time to share.
        s.evaluation = elapsed > 0 ? 100.0 * static_cast<double>(source.portReplyTime(*port)) / elapsed : 0;
        list->setText(row, columnPolling, formatShare(s.polling));
        list->setText(row, columnEvaluation, formatShare(s.evaluation));
        list->setText(row, columnTotal, formatShare(s.total()));
    }
    list->freeze(false);
}

void CPerformanceDialog::sortBy(int32_t column)
{
    if (!list)
        return;
    if (column == columnName) {
        list->sortByText(columnName);
        return;
    }
    auto figure = [this, column](const void* port) {
        const portShares& s = shown[port];
        return column == columnPolling ? s.polling : column == columnEvaluation ? s.evaluation : s.total();
    };
    // The comparison is strict, as a sort requires: of two equal figures neither comes before the
    // other.
    list->sortBy([&](void* a, void* b) { return figure(a) > figure(b); });
}

void CPerformanceDialog::OnTimer(uint32_t timerId)
{
    if (timerId == refreshTimer)
        refresh();
}

void CPerformanceDialog::OnStationClosing()
{
    // The timer stops first, so that no later tick asks for the figures of a port that is going
    // away.
    killTimer(refreshTimer);
    shown.clear();
    if (list)
        list->clear();
}

// Once list is null, refresh, sortBy and OnStationClosing no longer touch the rows.
void CPerformanceDialog::OnDestroy()
{
    // The timer goes with the window.
    list = nullptr;
    CRegisterDialog::OnDestroy();
}

void showPerformanceDialog(gwindow* parent)
{
    // Declared before the dialog, which keeps a reference to it and so must be destroyed first.
    gstationPerformanceFigures figures;
    CPerformanceDialog dialog(figures, parent ? parent : CMainFrame::getMainFrame());
    dialog.doModal();
}
