#include "network/glinkAnswer.h"

#include <deque>
#include <unordered_map>

#include "base/glockOrder.h"
#include "base/gthread.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"

namespace {
struct pendingAnswer {
    int32_t linkGeneration = 0;
    std::unique_ptr<glinkAnswer> answer;
};

// A station is in the table exactly while its writer runs: the one that adds a station starts
// its writer, and the writer removes the station when it found nothing more to write.
struct answerTable {
    gmutex lock{glockRank::answerWriters};
    std::unordered_map<gremoteStation*, std::deque<pendingAnswer>> waiting;
};

answerTable& answers()
{
    // Never destroyed: a writer may finish while static objects go.
    static answerTable& table = *new answerTable;
    return table;
}

void write(gremoteStation& station, pendingAnswer& pending)
{
    station.post([&](gbyteStream& link) { pending.answer->writeTo(link); }, pending.linkGeneration);
}

void runWriter(void* argument)
{
    std::unique_ptr<gremoteStationRef> reference(static_cast<gremoteStationRef*>(argument));
    gremoteStation& station = *reference->station;
    answerTable& table = answers();
    for (;;) {
        pendingAnswer next;
        {
            gmutexLock hold(table.lock);
            auto entry = table.waiting.find(&station);
            if (entry->second.empty()) {
                table.waiting.erase(entry);
                break;
            }
            next = std::move(entry->second.front());
            entry->second.pop_front();
        }
        write(station, next);
    }
    // The station may go once the last writer let it go.
    reference.reset();
    --linkAnswerWriters();
}
}

gthreadSynchCounter& linkAnswerWriters()
{
    static gthreadSynchCounter& count = *new gthreadSynchCounter;
    return count;
}

void handLinkAnswer(const gremoteStationRef& question, std::unique_ptr<glinkAnswer> answer)
{
    if (!question.isRemote() || !answer)
        return;
    gremoteStation* station = question.station;
    answerTable& table = answers();
    {
        gmutexLock hold(table.lock);
        auto [entry, added] = table.waiting.try_emplace(station);
        entry->second.push_back({question.linkGeneration, std::move(answer)});
        if (!added)
            return;
        ++linkAnswerWriters();
    }
    auto* reference = new gremoteStationRef(station);
    const gstr stationName = station->name;
    if (gthread().start(runWriter, reference)) {
        threadStarted(threadUse::linkAnswers, stationName);
        return;
    }
    delete reference;
    {
        gmutexLock hold(table.lock);
        table.waiting.erase(station);
    }
    --linkAnswerWriters();
    // The peer may wait for what will never come: the link goes, as after a failed write.
    station->shutLink();
    journalRefusedThread(threadUse::linkAnswers, stationName);
}
