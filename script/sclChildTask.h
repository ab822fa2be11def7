#pragma once
// The task of a program called by CALL: it runs on its caller's thread and lends the caller's
// ways of talking to the user, the devices and whoever started the caller. Only its variables
// and its read position are its own; SETPVAR and PVAR reach the caller's variables.
#include "script/sclTask.h"

class sclChildTask : public sclTask {
public:
    // driver: the caller's for CALL, the device named for DRVCALL.
    sclChildTask(sclSource& program, const gptrArray<gargument>* arguments, sclTask& parent, g2device* driver);

    // The caller's variables always, every other as the caller answers.
    int allows(sclCategory category) override;
    gstr getProgramName() override { return parent.getProgramName(); }
    int wait(gtimeout timeout) override { return parent.wait(timeout); }
    int32_t defaultInstructionLimit() override { return parent.defaultInstructionLimit(); }
    int isStopRequested(gtimeout timeout) override { return parent.isStopRequested(timeout); }
    void reportError(const sclError& error, sclSource& erring) override { parent.reportError(error, erring); }
    sclTask& rootTask() override { return parent.rootTask(); }
    int doPrint(int32_t kind, const gstr& text) override { return parent.doPrint(kind, text); }
    int doConfirm(int32_t kind, const gstr& text) override { return parent.doConfirm(kind, text); }
    int doInput(const gstr& prompt, gstr& text) override { return parent.doInput(prompt, text); }
    int32_t doDialog(sclDialog& dialog) override { return parent.doDialog(dialog); }
    int writeQlbusData(int32_t kind, const gstr& data) override { return parent.writeQlbusData(kind, data); }
    int hasReplied() override { return parent.hasReplied(); }
    int doRtsMessage(const gstr& text, int32_t error) override { return parent.doRtsMessage(text, error); }
    const gstr& getBuffer() override { return parent.getBuffer(); }
    gstr getTriggerName() override { return parent.getTriggerName(); }
    gstr getTriggerDriverName() override { return parent.getTriggerDriverName(); }
    gstr getTriggerMessageName() override { return parent.getTriggerMessageName(); }
    gparameterDeclaration* findTriggerParameter(const gstr& name) override { return parent.findTriggerParameter(name); }
    gtypedValue* findTriggerParameterValue(const gstr& name) override { return parent.findTriggerParameterValue(name); }
    gstr getRtsParameter(int32_t index) override { return parent.getRtsParameter(index); }
    gevent* getForceEvent() override { return parent.getForceEvent(); }
    // The called program's exchanges are its caller's: they go out under the caller's name, and
    // the caller's status functions read them once it returns.
    gcustomPollInfo& getCustomPollInfo() override { return parent.getCustomPollInfo(); }
    // The caller's GRAB covers the called program's exchanges too.
    gportHold* getPortHold() const override
    {
        gportHold* own = sclTask::getPortHold();
        return own ? own : parent.getPortHold();
    }
    // The caller's variable of that name, made when it has none.
    sclVariable* getParentVariable(const gstr& name) override { return parent.getVariable(name); }

    sclTask& parent;
};
