#pragma once
// "Perfor&mance..." of the main window: the modal dialog "Performance" (template 293), which
// shows once a second how much processor time the console spends polling the serial ports
// (the sum of the port threads' shares), evaluating their replies (the request-queue thread)
// and running remote commands (the script tasks), each as a percentage and a bar, and for each
// serial port of the open station its thread's share, the share of its replies' evaluation in
// the request-queue thread's time, and their sum. It changes nothing.
//
// Percentages read "12,50 %" as the operator reads numbers (platform/locale.h); a bar counts thousandths of a percent
// up to 100 %, full beyond. The rows are sorted by name at first and then only by a click on
// a heading: the name in the user's collation whatever the letter case, a figure largest
// first; a sort keeps the order of equal rows. The list holds the station's ports, so the
// station's close ends the dialog first. User-interface thread.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/gstr.h"
#include "base/gwindowMessages.h"
#include "ui/controls/progressBar.h"
#include "ui/dialogs/registerDialog.h"

class greportList;
class gwindow;
class jserialPort;

constexpr uint32_t iddPerformance = 293;

// The figures the dialog reads at each refresh.
class gperformanceFigures {
public:
    virtual ~gperformanceFigures() = default;
    virtual std::vector<jserialPort*> serialPorts() = 0;
    // Percent of the time since it started that the port's thread spent on the processor.
    virtual double portThreadShare(const jserialPort& port) = 0;
    // Processor time (100 ns units) the request-queue thread spent on the port's replies.
    virtual int64_t portReplyTime(const jserialPort& port) = 0;
    virtual double requestQueueShare() = 0;
    // Time (100 ns units) since the request-queue thread started; 0 before.
    virtual int64_t requestQueueElapsed() = 0;
    virtual double remoteCommandShare() = 0;
};

// The open station's figures, as its workers keep them.
class gstationPerformanceFigures : public gperformanceFigures {
public:
    std::vector<jserialPort*> serialPorts() override;
    double portThreadShare(const jserialPort& port) override;
    int64_t portReplyTime(const jserialPort& port) override;
    double requestQueueShare() override;
    int64_t requestQueueElapsed() override;
    double remoteCommandShare() override;
};

class CPerformanceDialog : public CRegisterDialog {
public:
    enum : uint32_t {
        idPollingText = 1297,
        idPollingBar = 1296,
        idEvaluationText = 1300,
        idEvaluationBar = 1298,
        idRemoteText = 1301,
        idRemoteBar = 1148,
        idPorts = 1073,
    };
    enum column : int32_t {
        columnName = 0,
        columnPolling = 1,
        columnEvaluation = 2,
        columnTotal = 3,
    };
    static constexpr uint32_t refreshTimer = timerPerformanceRefresh;
    static constexpr uint32_t refreshInterval = 1000;
    // Thousandths of a percent.
    static constexpr uint32_t barRange = 100000;

    explicit CPerformanceDialog(gperformanceFigures& figures, gwindow* parent = nullptr);
    ~CPerformanceDialog() override;

    // "12,50 %": two decimals and the decimal separator, a no-break space, the sign. A figure that is no number (a
    // worker's division by a time of 0) shows as 0, in the text and on the bar.
    static gstr formatShare(double percent);
    // The bar's position for a share: thousandths of a percent, truncated, within the range.
    static uint32_t barPosition(double percent);

    // Reads the figures and shows them (what the timer does each second).
    void refresh();
    // What a click on the column's heading does.
    void sortBy(int32_t column);

    greportList* portList() const { return list; }
    const CProgressBar& bar(uint32_t barId) const;

protected:
    bool OnInitRegisterDialog() override;
    void OnStationClosing() override;
    void OnTimer(uint32_t timerId) override;
    void OnDestroy() override;

private:
    struct portShares {
        double polling = 0;
        double evaluation = 0;
        double total() const { return polling + evaluation; }
    };
    void show(uint32_t textId, CProgressBar& bar, double percent);

    gperformanceFigures& source;
    greportList* list = nullptr;
    CProgressBar pollingBar;
    CProgressBar evaluationBar;
    CProgressBar remoteBar;
    // What each row shows now, which the figures' sorts compare.
    std::unordered_map<const void*, portShares> shown;
};

// Runs the dialog over the main window on the open station's figures.
void showPerformanceDialog(gwindow* parent);
