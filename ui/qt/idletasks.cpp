// Work run each time the user-interface thread has nothing left to do.
#include <vector>

#include "ui/qt/layerqueue.h"
#include "ui/qt/qtlayer.h"

namespace qtlayer {
void runIdleTasks()
{
    layerState& s = state();
    if (!s.running)
        return;
    // A task may add or remove tasks.
    std::vector<int> ids;
    for (auto& t : s.idleTasks)
        ids.push_back(t.first);
    for (int id : ids) {
        auto it = s.idleTasks.find(id);
        if (it != s.idleTasks.end()) {
            auto task = it->second;
            task();
        }
    }
}
}

int gqtLayer::addIdleTask(std::function<void()> task)
{
    qtlayer::layerState& s = qtlayer::state();
    int id = s.nextIdleTask++;
    s.idleTasks.emplace(id, std::move(task));
    return id;
}

void gqtLayer::removeIdleTask(int id) { qtlayer::state().idleTasks.erase(id); }
