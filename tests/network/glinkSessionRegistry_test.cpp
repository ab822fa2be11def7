/*
 * Checks that sessions put in the shared registry are visited by the right kinds, in listing
 * order, and drop out when destroyed. The helpers each run one registry traversal and collect the
 * addresses it hands out, which the test compares with exact expected lists. Because the registry
 * is shared, those comparisons hold only if no other session is listed when the test starts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/gbyteStream.h"
#include "network/glinkSession.h"
#include "network/glinkSessionRegistry.h"

namespace {

using kind = glinkSessionRegistry::kind;

// Addresses are kept as base pointers so that traversals handing out different session types yield
// comparable vectors.
std::vector<glinkConnection*> visited(kind which)
{
    std::vector<glinkConnection*> seen;
    linkSessions().forEach(which, [&](glinkSession& session) { seen.push_back(&session); });
    return seen;
}

std::vector<glinkConnection*> toldBySignOn()
{
    std::vector<glinkConnection*> seen;
    linkSessions().forEachSignOnListener([&](gsignOnSession& session) { seen.push_back(&session); });
    return seen;
}

std::vector<glinkConnection*> seenByRegisters()
{
    std::vector<glinkConnection*> seen;
    linkSessions().forEachSession([&](gregisterLinkSession& session) { seen.push_back(&session); });
    return seen;
}

}

TEST(linkSessionRegistry, eachKindVisitsItsOwnInListOrderAndAnEndedSessionIsInNoneOfThem)
{
    // Declared before the sessions, so the streams are destroyed after them.
    gmemoryStream first, second, third;
    auto watcher = std::make_unique<glinkSession>(first);
    auto viewer = std::make_unique<glinkSession>(second);
    // A remote command's session is never listed: nothing but its own tasks posts to it.
    auto command = std::make_unique<glinkSession>(third);
    glinkSessionRegistry& sessions = linkSessions();
    sessions.list(*watcher, kind::remoteValues);
    sessions.list(*viewer, kind::viewer);
    glinkConnection* w = watcher.get();
    glinkConnection* v = viewer.get();

    using seen = std::vector<glinkConnection*>;
    EXPECT_EQ((seen{w, v}), visited(kind::listed));
    EXPECT_EQ((seen{w, v}), seenByRegisters()) << "the registers and the journal post to the listed";
    EXPECT_EQ((seen{v}), visited(kind::viewer));
    EXPECT_EQ((seen{w}), visited(kind::remoteValues));
    EXPECT_EQ((seen{v}), toldBySignOn()) << "a remote-value peer hears nothing of sign-ons";
    // This kind is no union of the others: two sessions are listed here, yet it visits none.
    EXPECT_TRUE(visited(kind::all).empty()) << "only admitted connections hold a place";
    EXPECT_FALSE(sessions.waitUntilNoneListed(gtimeout(0)));

    // A session ends with nothing of it left where another thread would post to it.
    viewer.reset();
    // The viewer's pointer now dangles, so only the watcher's is expected.
    EXPECT_EQ((seen{w}), visited(kind::listed));
    EXPECT_TRUE(toldBySignOn().empty());
    watcher.reset();
    EXPECT_TRUE(seenByRegisters().empty());
    // The command session is still alive here, so an unlisted session does not hold up the wait.
    EXPECT_TRUE(sessions.waitUntilNoneListed(gtimeout(0)));
}
