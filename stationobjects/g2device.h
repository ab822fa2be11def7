#pragma once
// A G2DEVICE of a port: a device driven by a structured driver. When the station opens it makes
// one command instance per command of its driver and one data object per data object, copies
// the driver's default initialisation lists, and prepares every command; the port thread then
// runs its initialisation whenever one is due, and its commands in the port's polling sequence.
//
// Initialisation: the lists run in the order driver first-time (or driver re-initialisation),
// driver common, own first-time (or own re-initialisation), own common. A first initialisation
// is due when a first-time or common list holds a command; a re-initialisation when a command
// exhausts its retries or the driver's error handling asks for one, provided a
// re-initialisation or common list exists. A failing chain step leaves the initialisation due,
// and the next attempt starts from the first list again.
//
// The enabled flag is kept with the device settings, under "Devices\<station file>\<port>".
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gsyncObjects.h"
#include "drivers/gdevice.h"
#include "stationobjects/g2deviceCommand.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/g2driverParameterValueHashtable.h"
#include "stationobjects/gcommandList.h"

class gdriver;

class g2device : public gdevice {
public:
    gdriver* driver = nullptr; // not owned; none until DRIVER or a COMMAND that names the device
    int32_t driverGiven = 0;   // DRIVER was accepted and the PARAMETER types fit the driver's
    g2driverParameterValueHashtable parameters{5};
    jhashTypedTable<g2deviceCommand> commands{20};
    jhashTypedTable<g2deviceDataObject> dataObjects{50};
    int32_t retries = 0; // 0: the driver's count applies
    // DEFAULT_INIT: YES runs the driver's initialisation lists for the device, NO leaves them out.
    // The numbers are not those of a YES/NO: the field has always held 0 for YES.
    enum class defaultInitMode : int32_t {
        notGiven = -1,
        driverListsRun = 0,
        driverListsSkipped = 1,
    };
    defaultInitMode defaultInit = defaultInitMode::notGiven;
    // 1 while the device's last command ended without a reply. Port thread.
    int32_t timedOut = 0;
    // Run-time copies of the driver's default lists, then the device's own INIT_SEQUENCE lists.
    // Declared after the tables, so that their requests go before the instances they run.
    gcommandList driverFirstTime{gcommandList::deviceMode, nullptr};
    gcommandList driverReinit{gcommandList::deviceMode, nullptr};
    gcommandList driverCommon{gcommandList::deviceMode, nullptr};
    gcommandList firstTime{gcommandList::deviceMode, nullptr};
    gcommandList reinit{gcommandList::deviceMode, nullptr};
    gcommandList common{gcommandList::deviceMode, nullptr};

    g2device();
    ~g2device() override;

    // DEFAULT_INIT, DRIVER, INIT_SEQUENCE (COMMON, FIRST TIME or REINIT), PARAMETER and RETRIES;
    // then the device's own keywords.
    int setAttribute(int32_t token, const gstr& value) override;
    // The PARAMETER types are checked against the driver's declarations (a clash leaves the
    // device incomplete); DEFAULT_INIT YES when not given.
    void setDefaults() override;
    // Complete only with its DRIVER.
    int isComplete() override;

    // Takes the driver named by DRIVER or by a COMMAND entry: 0 when the device already has
    // another one.
    int takeDriver(gdriver& named);

    int isFailing() const override { return timedOut; }
    // 0 when the driver was never defined.
    int bindDriver() override;
    void prepareInitialisation(int32_t& firstCounter, int32_t& reinitCounter) override;
    void runInitialisation() override;
    // The TITLE, else the name.
    gstr fullName() const override;
    void notifyActivity(int32_t flag) override;
    void loadEnableState() override;
    bool saveEnableState() const override;

    // Whether a failure can be answered by a re-initialisation: a re-initialisation or common
    // list, of the driver's or the device's own, holds a command.
    bool canReinitialise() const;
    // A command of the device exhausted its retries, or the driver's error handling asked: a
    // re-initialisation becomes due unless one is already pending or there is nothing to run.
    void requestReinitialisation();
};
