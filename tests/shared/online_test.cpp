// The online client through its transport hook: every reply rule and message,
// the chunking of the input log, progress, the cached ticket, the refusals of
// share, jobs refused while one runs, destruction during a request, and the
// exact request bytes. The hook plays a small scoreboard service that replays
// the checkpoints with the game core; each case bends one of its replies.
// Built into native-tests and into arcade-tests.exe (run under Wine).
#include "bwk/arcade/game_online.h"
#include "online_protocol.h"
#include "online_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>


namespace {

using namespace bwk::arcade;
using namespace std::chrono_literals;
namespace command = bwk::arcade::command;
using namespace onlinetest;

//==============================================================================
// Reply check and WORLD list

struct WorldCase {
    // Goes into SCOPED_TRACE, so a failed check inside the shared loop names its row.
    const char* name;
    HttpResponse reply;
    // The worldText expected once the job is idle. For a row that fails, the same text is expected
    // in statusText.
    const char* text;
    std::size_t entries = 0; // the list that a good reply gives
};

// Each row gets its own client and a hook that returns one canned reply, so the text can only come
// from that reply. The rows with a wrong status mostly carry the valid body, which shows that the
// status alone decides their message.
TEST(OnlineWorld, EveryReplyRuleEndsTheFetchWithItsMessage)
{
    const std::string ok = withGame("nuvoma-memory", ",\"protocol\":1,\"scores\":[]");
    std::string exact = ok;
    // The spaces go in right after the opening brace, where JSON allows white space, so the reply
    // means the same as ok. The padding is 16384 minus the size of ok, which makes the total 16384
    // bytes whatever the length of ok is.
    exact.insert(1, 16384 - ok.size(), ' ');
    std::string over = ok;
    // One space more than the accepted body above. It is still valid JSON for the right game, so
    // nothing but its size of 16385 bytes can make it fail.
    over.insert(1, 16385 - ok.size(), ' ');
    // One valid entry, repeated to fill the lists below. Ten identical copies are expected to give
    // ten entries, so the client must not drop duplicates.
    const std::string entry = R"({"nick":"Ann","date":"2026-01-02","score":5,"level":1,"seconds":3})";
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += (i ? "," : "") + entry;
    // One entry above the limit of ten. All eleven are valid by themselves, so the number of
    // entries is the one reason for the refusal.
    const std::string eleven = ten + "," + entry;

    // Three groups of outcome: a wrong status gives the limit or unavailable text, a body that is
    // too large, not strict JSON or for another game gives the invalid response text, and a wrong
    // protocol or shape of scores gives the unsupported format text. A missing or null list counts
    // as an empty one and is no error, while an empty string or an object in its place is refused.
    // Protocol has to be the integer 1: 1.0, true and "1" all fail.
    const WorldCase cases[] = {
        {"status 429", {429, ok}, "Online limit reached. Try again later."},
        {"status 500", {500, ok}, "Online ranking unavailable. Your local result is kept."},
        {"status 301", {301, ok}, "Online ranking unavailable. Your local result is kept."},
        {"status 201", {201, ok}, "Online ranking unavailable. Your local result is kept."},
        {"status 204", {204, ""}, "Online ranking unavailable. Your local result is kept."},
        {"no response", {0, ""}, "Online ranking unavailable. Your local result is kept."},
        {"body of 16385 bytes", {200, over}, "The online service returned an invalid response."},
        {"body of 16384 bytes", {200, exact}, "The first place awaits you."},
        {"other game", {200, withGame("nuvoma2-lander", ",\"protocol\":1")}, "The online service returned an invalid response."},
        {"game a number", {200, R"({"game":5,"protocol":1})"}, "The online service returned an invalid response."},
        {"game with a byte more", {200, withGame("nuvoma-memory2", ",\"protocol\":1")},
         "The online service returned an invalid response."},
        {"game a prefix of the identifier", {200, withGame("nuvoma-mem", ",\"protocol\":1")},
         "The online service returned an invalid response."},
        {"game in capitals", {200, withGame("NUVOMA-MEMORY", ",\"protocol\":1")},
         "The online service returned an invalid response."},
        {"game an array", {200, R"({"game":["nuvoma-memory"],"protocol":1})"},
         "The online service returned an invalid response."},
        {"game missing", {200, R"({"protocol":1})"}, "The online service returned an invalid response."},
        {"root an array", {200, R"([{"game":"nuvoma-memory"}])"}, "The online service returned an invalid response."},
        {"single quotes", {200, R"({'game':'nuvoma-memory','protocol':1})"}, "The online service returned an invalid response."},
        {"cut short", {200, ok.substr(0, ok.size() - 1)}, "The online service returned an invalid response."},
        {"not JSON", {200, "<html>"}, "The online service returned an invalid response."},
        {"a comment", {200, "{\"game\":\"nuvoma-memory\", /* note */ \"protocol\":1}"},
         "The online service returned an invalid response."},
        {"a line comment", {200, "{\"game\":\"nuvoma-memory\", // note\n\"protocol\":1}"},
         "The online service returned an invalid response."},
        {"too deep", {200, "{\"game\":\"nuvoma-memory\",\"x\":" + std::string(5000, '[') + std::string(5000, ']') + "}"},
         "The online service returned an invalid response."},
        {"scores missing", {200, withGame("nuvoma-memory", ",\"protocol\":1")}, "The first place awaits you."},
        {"scores null", {200, withGame("nuvoma-memory", ",\"protocol\":1,\"scores\":null")}, "The first place awaits you."},
        {"ten entries", {200, withGame("nuvoma-memory", ",\"protocol\":1,\"scores\":[" + ten + "]")},
         "Verified online results", 10},
        {"eleven entries", {200, withGame("nuvoma-memory", ",\"protocol\":1,\"scores\":[" + eleven + "]")},
         "The online scoreboard format is not supported."},
        {"scores a string", {200, withGame("nuvoma-memory", ",\"protocol\":1,\"scores\":\"\"")},
         "The online scoreboard format is not supported."},
        {"scores an object", {200, withGame("nuvoma-memory", ",\"protocol\":1,\"scores\":{}")},
         "The online scoreboard format is not supported."},
        {"protocol 2", {200, withGame("nuvoma-memory", ",\"protocol\":2,\"scores\":[]")},
         "The online scoreboard format is not supported."},
        {"protocol 1.0", {200, withGame("nuvoma-memory", ",\"protocol\":1.0,\"scores\":[]")},
         "The online scoreboard format is not supported."},
        {"protocol missing", {200, withGame("nuvoma-memory", ",\"scores\":[]")},
         "The online scoreboard format is not supported."},
        {"protocol 0", {200, withGame("nuvoma-memory", ",\"protocol\":0,\"scores\":[]")},
         "The online scoreboard format is not supported."},
        {"protocol a string", {200, withGame("nuvoma-memory", ",\"protocol\":\"1\",\"scores\":[]")},
         "The online scoreboard format is not supported."},
        {"protocol true", {200, withGame("nuvoma-memory", ",\"protocol\":true,\"scores\":[]")},
         "The online scoreboard format is not supported."},
    };
    for (const WorldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the client and therefore destroyed after it, because the hook holds a
        // reference to the vector.
        std::vector<Request> seen;
        // The first argument selects the game: 0 is expected to ask for the memory paths and 1 for
        // the lander paths.
        GameOnline online(0, [&](const std::string& path, const std::string& body) {
            seen.push_back({path, body});
            return c.reply;
        });
        ASSERT_TRUE(online.fetchWorld());
        // The hook runs during the job, so the vector is read only after the job has become idle.
        const OnlineStatus status = waitIdle(online);
        // Exactly one request in each row: a failed fetch is not tried again. The ASSERT also
        // protects the seen[0] below from an empty vector.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].path, "/memory/v1/scores");
        EXPECT_EQ(seen[0].body, "");
        EXPECT_EQ(status.worldText, c.text);
        EXPECT_FALSE(status.loadingWorld);
        // The two texts of a successful fetch, for an empty and a filled list. Any other text in
        // the table is an error.
        const bool failed = std::string(c.text) != "The first place awaits you." &&
                            std::string(c.text) != "Verified online results";
        // An error shows in both texts, but a success sets only worldText and leaves statusText
        // empty.
        EXPECT_EQ(status.statusText, failed ? c.text : "");
        EXPECT_EQ(status.world.size(), c.entries);
    }
}

struct EntryCase {
    const char* name;
    // The raw JSON of the list element, so that a row can also hold something that is no object at
    // all.
    std::string entry;
    bool accepted;
};

// Each row fetches twice with one client: first a list with one good entry, then the same list
// with the row's element added. An accepted element makes the list two long. A refused one fails
// the whole reply, and the list from the first fetch stays in place next to the error text.
TEST(OnlineWorld, EntriesFollowTheirRulesAndABadOneKeepsThePreviousList)
{
    // The numbers are passed as text and pasted in without quotes, so that a row decides how they
    // are written: 5.0, 1e0 and a quoted "3" would be lost if they went through a number type.
    auto entry = [](const std::string& nick, const std::string& date, const std::string& score,
                    const std::string& level, const std::string& seconds) {
        return "{\"nick\":\"" + nick + "\",\"date\":\"" + date + "\",\"score\":" + score + ",\"level\":" + level +
               ",\"seconds\":" + seconds + "}";
    };
    // The accepted rows lie on the limits: a nickname of 128 bytes, score 2000000000, level 99999,
    // and seconds 0 and 3600. The refused ones are one step outside or of the wrong type. Score
    // 4294967301 is 2^32 + 5, which would pass as 5 if it were cut to 32 bits before the check. A
    // date is judged by its type and its length of 10 bytes, not by its form, so 02/01/2026
    // passes.
    const EntryCase cases[] = {
        {"seconds 3600", entry("Ann", "2026-01-02", "5", "1", "3600"), true},
        {"limits", entry(std::string(128, 'a'), "2026-01-02", "2000000000", "99999", "0"), true},
        {"seconds 3601", entry("Ann", "2026-01-02", "5", "1", "3601"), false},
        {"score 0", entry("Ann", "2026-01-02", "0", "1", "3"), false},
        {"score 2000000001", entry("Ann", "2026-01-02", "2000000001", "1", "3"), false},
        {"score 5.0", entry("Ann", "2026-01-02", "5.0", "1", "3"), false},
        {"level 100000", entry("Ann", "2026-01-02", "5", "100000", "3"), false},
        {"nick of 129 bytes", entry(std::string(129, 'a'), "2026-01-02", "5", "1", "3"), false},
        {"date of 9 bytes", entry("Ann", "2026-01-0", "5", "1", "3"), false},
        {"seconds a string", entry("Ann", "2026-01-02", "5", "1", "\"3\""), false},
        {"seconds -1", entry("Ann", "2026-01-02", "5", "1", "-1"), false},
        {"seconds 3.0", entry("Ann", "2026-01-02", "5", "1", "3.0"), false},
        {"level 0", entry("Ann", "2026-01-02", "5", "0", "3"), false},
        {"level 1.0", entry("Ann", "2026-01-02", "5", "1.0", "3"), false},
        {"level 1e0", entry("Ann", "2026-01-02", "5", "1e0", "3"), false},
        {"score 4294967301", entry("Ann", "2026-01-02", "4294967301", "1", "3"), false},
        {"date of 11 bytes", entry("Ann", "2026-01-02x", "5", "1", "3"), false},
        {"date of 10 bytes in any form", entry("Ann", "02/01/2026", "5", "1", "3"), true},
        {"date a number", R"({"nick":"Ann","date":2026010200,"score":5,"level":1,"seconds":3})", false},
        {"nick a number", R"({"nick":5,"date":"2026-01-02","score":5,"level":1,"seconds":3})", false},
        {"an array element", "[]", false},
        {"a string element", "\"Ann\"", false},
        {"null element", "null", false},
        {"nick missing", R"({"date":"2026-01-02","score":5,"level":1,"seconds":3})", false},
    };
    // The nickname holds a letter of two UTF-8 bytes, so the checks at the end of the loop also
    // show that text outside ASCII comes through unchanged.
    const std::string good = entry("Zo\xC3\xAB", "2025-12-31", "900", "3", "61");
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The hook reads this string by reference, which lets one client receive two different
        // replies. It is changed only while no job runs.
        std::string scores = good;
        GameOnline online(1, [&](const std::string&, const std::string&) {
            return HttpResponse{200, withGame("nuvoma2-lander", ",\"protocol\":1,\"scores\":[" + scores + "]")};
        });
        ASSERT_TRUE(online.fetchWorld());
        ASSERT_EQ(waitIdle(online).world.size(), 1u);

        // The good entry stays in front, so world[0] is expected to be the same whether the row is
        // accepted or refused.
        scores = good + "," + c.entry;
        ASSERT_TRUE(online.fetchWorld());
        const OnlineStatus status = waitIdle(online);
        if (c.accepted) {
            EXPECT_EQ(status.worldText, "Verified online results");
            EXPECT_EQ(status.world.size(), 2u);
        } else {
            EXPECT_EQ(status.worldText, "The online scoreboard is invalid.");
            EXPECT_EQ(status.statusText, "The online scoreboard is invalid.");
            EXPECT_EQ(status.world.size(), 1u); // the previous list stays
        }
        // The size checks above are EXPECTs and let the loop go on, so an empty list has to be
        // caught before world[0] is read.
        if (status.world.empty())
            continue;
        EXPECT_EQ(status.world[0].nick, "Zo\xC3\xAB");
        EXPECT_EQ(status.world[0].date, "2025-12-31");
        EXPECT_EQ(status.world[0].score, 900);
        EXPECT_EQ(status.world[0].level, 3);
        EXPECT_EQ(status.world[0].seconds, 61);
    }
}

// The reply is a raw string, so \t and \" reach the client as JSON escapes and turn into a tab and
// a quote only when it parses them.
TEST(OnlineWorld, NicknamesAreCleanedAndTheListKeepsTheReplyOrder)
{
    GameOnline online(0, [](const std::string&, const std::string&) {
        return HttpResponse{200, withGame("nuvoma-memory", R"(,"protocol":1,"scores":[
            {"nick":"***","date":"2026-01-01","score":30,"level":2,"seconds":5},
            {"nick":"  Star-Pilot_99.  ","date":"2026-01-02","score":20,"level":1,"seconds":6},
            {"nick":"A\tB\"C","date":"2026-01-03","score":10,"level":1,"seconds":7}])")};
    });
    ASSERT_TRUE(online.fetchWorld());
    const OnlineStatus status = waitIdle(online);
    ASSERT_EQ(status.world.size(), 3u);
    // None of the three asterisks is kept, and a nickname with nothing left becomes PLAYER.
    EXPECT_EQ(status.world[0].nick, "PLAYER");
    // The outer spaces go, while the hyphen, underscore, digits and full stop stay.
    EXPECT_EQ(status.world[1].nick, "Star-Pilot_99.");
    // The tab and the quote are taken out and the letters around them close up.
    EXPECT_EQ(status.world[2].nick, "ABC");
    EXPECT_EQ(status.world[2].date, "2026-01-03");
    EXPECT_EQ(status.worldText, "Verified online results");
}

TEST(OnlineWorld, TheHookGetsTheGamesPathAndTheLoadingTextShowsWhileItRuns)
{
    // Holds the request in the hook while the test looks at the client, so the state during a
    // fetch can be checked without relying on timing.
    Gate gate;
    std::string path;
    GameOnline online(1, [&](const std::string& p, const std::string&) {
        // Written during the job and compared only after waitIdle, so the two accesses cannot
        // overlap.
        path = p;
        gate.arrive();
        return HttpResponse{500, ""};
    });
    ASSERT_TRUE(online.fetchWorld());
    ASSERT_TRUE(gate.waitArrived());
    // Taken between the arrival of the request and the opening of the gate, which is when the job
    // must still be running.
    const OnlineStatus during = online.status();
    EXPECT_TRUE(during.busy);
    EXPECT_TRUE(during.loadingWorld);
    EXPECT_EQ(during.worldText, "Loading online scores...");
    EXPECT_FALSE(online.fetchWorld()); // one job at a time
    // Has to come before waitIdle: the job cannot end while its request is held.
    gate.open();
    const OnlineStatus after = waitIdle(online);
    EXPECT_EQ(path, "/lander/v1/scores");
    EXPECT_FALSE(after.loadingWorld);
}

//==============================================================================
// Share: refusals

TEST(OnlineShare, RefusesRunsThatCannotBeShared)
{
    const GameRun good = finishedRun();
    // Copies the good run and changes one thing in the copy, so a refusal can be traced to that
    // single change.
    auto with = [&](const std::function<void(GameRun&)>& change) {
        GameRun run = good;
        change(run);
        return run;
    };
    // Never started, so its log is empty and its status is still the initial one.
    GameRun idle(GameRun::memoryGame, 5);
    GameRun playing(GameRun::memoryGame, 5);
    append(playing, command::start, 0);
    GameRun paused = playing;
    // The status is set by hand; the rest of the run is the same as in the playing one.
    paused.memory.status = 2;
    GameRun tooLong = good;
    // 131072 records of 3 bytes are 393216 bytes. This is one record more, so the length is still
    // a multiple of 3 and only the number of records breaks a rule.
    tooLong.inputLog.resize(393219, 5);

    const struct {
        const char* name;
        GameRun run;
    } cases[] = {
        {"other kind", GameRun(GameRun::landerGame, 5)},
        {"replay not valid", with([](GameRun& r) { r.replayValid = false; })},
        {"seed 0", with([](GameRun& r) { r.seed = 0; })},
        {"idle", idle},
        {"playing", playing},
        {"paused", paused},
        {"score 0", with([](GameRun& r) { r.memory.score = 0; })},
        {"empty log", with([](GameRun& r) { r.inputLog.clear(); })},
        {"log not whole records", with([](GameRun& r) { r.inputLog.push_back(0); })},
        {"more than 131072 records", tooLong},
    };
    // A new client for each row, so that no text or state from an earlier refusal can hide what
    // this one does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        GameOnline online(0, [&](const std::string&, const std::string&) {
            ++calls;
            return HttpResponse{};
        });
        // The nickname is valid, which leaves the run as the one cause of the refusal.
        EXPECT_FALSE(online.share(c.run, "Ann"));
        const OnlineStatus status = online.status();
        EXPECT_FALSE(status.busy);
        EXPECT_EQ(status.statusText, "");
        EXPECT_EQ(calls, 0);
    }
}

// Follows one share from the start request to the reloaded world list, then checks what the client
// remembers of it: the same run is refused, another is accepted, and only the last one counts as
// shared.
TEST(OnlineShare, PublishesAVerifiedRunOnceAndLoadsTheWorldList)
{
    FakeService service(0);
    GameOnline online(0, service.hook());
    // The chunks hold at most 1920 frames. Three advances make 1800 and the fourth would make
    // 2400, so it begins a second chunk, which is why two checkpoints are expected below.
    const GameRun run = memoryRun(1234, {600, 600, 600, 600});
    // Status 3 is the end state that share asks for in the memory game. Checking it here separates
    // a wrongly built run from a failing share.
    ASSERT_EQ(run.gameStatus(), 3);

    ASSERT_TRUE(online.share(run, "  Zo\xC3\xAB* "));
    const OnlineStatus status = waitIdle(online);
    EXPECT_EQ(status.statusText, "Published as Zo\xC3\xAB");
    EXPECT_TRUE(status.shared);
    EXPECT_EQ(status.progress, 100u);
    // The fingerprint covers the input log together with the seed, so equal inputs under another
    // seed are another run.
    EXPECT_EQ(status.sharedHash, runFingerprint(run.inputLog.data(), run.inputLog.size(), 1234));
    EXPECT_EQ(status.worldText, "Verified online results");
    ASSERT_EQ(status.world.size(), 1u);
    EXPECT_EQ(status.world[0].nick, "Zo\xC3\xAB");
    EXPECT_EQ(status.world[0].score, run.memory.score);
    // One start, a checkpoint per chunk and one finish, after which the client loads the world
    // list by itself in the same job.
    EXPECT_EQ(service.paths(), (std::vector<std::string>{"/memory/v1/start", "/memory/v1/checkpoint",
                                                          "/memory/v1/checkpoint", "/memory/v1/finish",
                                                          "/memory/v1/scores"}));
    // The nickname rule applies to the input: the service gets the cleaned name.
    EXPECT_EQ(service.requests()[3].body, "{\"nick\":\"Zo\xC3\xAB\",\"ticket\":\"" + ticketText(3) + "\"}\n");
    // The answer comes from the run last published, not from a mark in the run, which is passed as
    // const.
    EXPECT_TRUE(online.isShared(run));

    // The same run again is refused; another run is not.
    EXPECT_FALSE(online.share(run, "Ann"));
    // The refused share has left the text of the earlier success alone.
    EXPECT_EQ(online.status().statusText, "Published as Zo\xC3\xAB");
    ASSERT_TRUE(online.share(memoryRun(99, {}), "Ann"));
    const OnlineStatus second = waitIdle(online);
    EXPECT_EQ(second.statusText, "Published as Ann");
    // The client remembers one published run. Run 99 has taken its place, so the first one no
    // longer counts as shared.
    EXPECT_FALSE(online.isShared(run));
}

TEST(OnlineShare, TheLanderGameUsesItsOwnPathsAndIdentifier)
{
    // A lander that falls until it crashes; its score is raised by hand, so
    // the share gets as far as the end check, past replies that name the
    // lander game.
    GameRun run(GameRun::landerGame, 3);
    // Recorded in the log, unlike the single frames below, which are only applied.
    append(run, command::start, 0);
    std::uint16_t frames = 0;
    // How long the fall takes is not known beforehand, so the game is advanced frame by frame
    // until it leaves the playing state, and the frames are counted for the log record.
    while (run.gameStatus() == 1) {
        run.apply(command::advance, 1);
        ++frames;
    }
    // All the frames go into the log as one advance, low byte first: 300 frames would be written
    // as 0x2C, 0x01. This works while the fall is short enough for one chunk, because a record is
    // never split between two.
    run.inputLog.insert(run.inputLog.end(), {command::advance, static_cast<std::uint8_t>(frames & 0xFF),
                                             static_cast<std::uint8_t>(frames >> 8)});
    ASSERT_EQ(run.gameStatus(), 4);
    // A score of 0 would be refused before any request. With 10 the share starts, but the replay
    // ends with a different score, so it fails after the checkpoint and before the finish request.
    run.lander.score = 10;
    FakeService service(1);
    GameOnline online(1, service.hook());
    ASSERT_TRUE(online.share(run, "Ann"));
    EXPECT_EQ(waitIdle(online).statusText, "The recorded game does not match this result.");
    // No finish request: the end check stands between the last checkpoint and the publication.
    EXPECT_EQ(service.paths(), (std::vector<std::string>{"/lander/v1/start", "/lander/v1/checkpoint"}));

    // A run that lands twice (seed 5, score 1500, level 2) is published
    // past every reply of the lander game.
    const std::string landed =
        "050000020200001f00020100000400020200000400020100002a000202000008000206000007000202000007000206000004000202000008"
        "0002060000040002020000060002050000050002020000020002050000070002020000090002010000020002030000080002040000050002"
        "0100000800020600000800020500000300020100000300020500000100020600000800020100000d00020500000800020100000800020200"
        "0008000205000005000202000001000203000008000204000005000200000003000201000002000206000001000205000006000202000007"
        "0002010000040002060000040002010000060002020000050002050000080002020000060002000000060002040000070002010000030002"
        "0200000600020100000700020600000500020100000800020600000600020400000400020000000800020400000300020500000600020200"
        "000500020600000300020500000600020200000500020500000500020200000e00020500000e000200000005000204000004000202000007"
        "00020500000800020600000800020100000c00020600000600020000000800020400003300020100000600020200000700020100000a0002"
        "0200000100020100000700020200000800020100000700020200000500020100000300020000000500020100000900020200000600020100"
        "003600020600005e00020200000900020100000500020600000800020100000800020500000700020100000500020200000400020500000e"
        "00020200000600020100000800020200000b00020500000500020100000700020200000800020100000700020000000e0002050000060002"
        "0200000500020500000100020400000700020100000300020200000400020100000300020200000400020500000500020200000700020500"
        "000800020700000200020500000200020600000800020100000b00020200000800020100000c000202000007000201000035000206000047"
        "00020700000200020200000d00020600003300020500002c0002010000150002000000040002010000150002020000050002010000080002"
        "0200001600020500001400020000000100020500000e00040000020200002000020100000800020200002e00020500000c00020000000300"
        "0205000016000202000008000205000013000201000002000205000005000201000008000205000003000201000005000205000009000201"
        "00001000020500000700020200000b0002040000010002060000020002000000020002040000040002020000070002050000050002020000"
        "2300020500000700020600000500020500000700020100000200020500000400020100000a00020500000500020100000700020700000200"
        "020100000800020600000d00020000000400020400000600020200000500020400000400020500000600020200000c000205000005000203"
        "0000080002040000080002060000080002050000030002010000070002040000080002020000010002000000010002040000050002000000"
        "0700020500000200020600000500020100000800020600000900020500000500020600000300020100000700020200000500020100003a00"
        "020600001600020000000600020600003e00020200000e000205000007000206000004000200000008000204000001000205000005000201"
        "00000300020600000100020100000600020600000400020100000800020600000a0002010000080002050000060002010000050002020000"
        "0800020500000500020100000600020600000200020100000900020600000500020200000200020000000400020500000100020400000500"
        "0200000005000201000004000206000005000201000007000206000003000202000002000201000003000202000004000205000003000202"
        "00000500020500000400020100001400020600000500020000000600020600000d0002020000090002050000030002000000080002050000"
        "0300020200000200020400000500020100000400020200000300020000000700020500000300020600000600020100000800020200000800"
        "020500001b000202000020000201000001000200000007000201000003000202000004000201000008000206000003000202000004000201"
        "0000080002020000030002030000030002020000050002010000020002000000080002010000060002060000030002020000250002050000"
        "3800020100000c00020200000800020100000d00020200000800020100000600020200000400020100000200020000001f00020200001000"
        "0206000005000202000009000205000007000202000001000204000008000202000007000205000004000201000007000206000007000201"
        "0000070002060000080002010000010002050000040002020000030002000000040002040000060002000000080002040000080002000000"
        "0a00030000020100002300020200000600020100000500020200000400020000002000020400000400020000000700020300000100020400"
        "000b000200000008000204000005000200000005000204000005000202000007000205000002000204000003000202000007000205000004"
        "00020600000300020200000700020500000800020200000c00020500000400020200003200020500004000020600000700020000009e00";
    GameRun twoMissions(GameRun::landerGame, 5);
    // Reads the two hex digits at a character position, not at a byte index, so the byte after the
    // one at position i is at i + 2.
    const auto byte = [&](std::size_t at) {
        return static_cast<std::uint8_t>(std::stoi(landed.substr(at, 2), nullptr, 16));
    };
    // A record is three bytes and thus six characters: the command, then the low and the high byte
    // of its value. The bytes 2C and 01 give 0x2C | 0x01 << 8 = 300. The length of the text has to
    // be a multiple of 6. append plays each record as well as storing it, so the run ends up in
    // its final state.
    for (std::size_t i = 0; i < landed.size(); i += 6)
        append(twoMissions, byte(i), static_cast<std::uint16_t>(byte(i + 2) | (byte(i + 4) << 8)));
    // Replaying the record must still give this result. If a change to the game's rules alters it,
    // the test stops here and not at a share that fails for a less obvious reason.
    ASSERT_EQ(twoMissions.runScore(), 1500);
    ASSERT_EQ(twoMissions.runLevel(), 2);
    FakeService landing(1);
    GameOnline lander(1, landing.hook());
    ASSERT_TRUE(lander.share(twoMissions, "Ann"));
    EXPECT_EQ(waitIdle(lander).statusText, "Published as Ann");
    EXPECT_EQ(landing.paths(), (std::vector<std::string>{"/lander/v1/start", "/lander/v1/checkpoint",
                                                          "/lander/v1/checkpoint", "/lander/v1/finish",
                                                          "/lander/v1/scores"}));
}

//==============================================================================
// Share: every failure row

struct BendCase {
    const char* name;
    const char* endpoint; // the request whose reply is bent
    // Gets the body of the service's normal reply and gives the one to send instead.
    std::function<std::string(std::string)> reply;
    int status;
    // The final statusText. Some rows expect "Published as ...": their change is one that the
    // client has to accept.
    const char* text;
};

// Changes the first occurrence only. A body without the text passes unchanged, so a row can aim at
// one of two checkpoint replies by naming text that only that one contains. The returned function
// keeps its own copies of both strings and may outlive the arguments.
std::function<std::string(std::string)> replaceText(const std::string& from, const std::string& to)
{
    return [from, to](std::string body) {
        const std::size_t at = body.find(from);
        if (at != std::string::npos)
            body.replace(at, from.size(), to);
        return body;
    };
}

// Replaces the value of a member written as a number, boolean, null or string
// without escapes (the first member of that name, nested ones included);
// `to` gets the value's text. An empty result removes the member.
std::function<std::string(std::string)> replaceMember(const std::string& name,
                                                      std::function<std::string(const std::string&)> to)
{
    return [name, to](std::string body) {
        const std::string key = "\"" + name + "\":";
        const std::size_t at = body.find(key);
        if (at == std::string::npos)
            return body;
        const std::size_t from = at + key.size();
        // A string ends after its closing quote, any other value before the next comma or brace.
        // For "seed":55, the value is 55 without the comma; for "ok":"true" it includes both
        // quotes.
        const std::size_t end = body[from] == '"' ? body.find('"', from + 1) + 1 : body.find_first_of(",}", from);
        const std::string value = to(body.substr(from, end - from));
        if (!value.empty())
            return body.replace(from, end - from, value);
        // The last member goes with the comma before it, any other with the comma after it. In
        // {"a":1,"b":2}, removing b erases from the comma and leaves {"a":1}; removing a erases up
        // to the comma and leaves {"b":2}. Both spans have the length end - at + 1. The object
        // needs a second member, since a single one has no comma to go with it.
        return body.erase(body[end] == '}' ? at - 1 : at, end - at + 1); // with one comma
    };
}

std::function<std::string(std::string)> setMember(const std::string& name, const std::string& value)
{
    // The value is JSON text, so a string has to bring its own quotes. An empty value removes the
    // member.
    return replaceMember(name, [value](const std::string&) { return value; });
}

// The number plus delta, as an integer.
std::function<std::string(std::string)> addToMember(const std::string& name, long long delta)
{
    // long long has room for the row that adds 2^32. The old value has to start with a whole
    // number, or std::stoll throws.
    return replaceMember(name, [delta](const std::string& v) { return std::to_string(std::stoll(v) + delta); });
}

// The change applied to the terminal checkpoint's reply only.
std::function<std::string(std::string)> atTheEnd(std::function<std::string(std::string)> change)
{
    // The test is on the reply's own text, so of the two checkpoints in the table below only the
    // last is changed. That lets a row show that the final reply is compared as strictly as the
    // earlier ones.
    return [change](std::string body) {
        return body.find("\"terminal\":true") != std::string::npos ? change(body) : body;
    };
}

std::function<std::string(std::string)> replaceTicket(const std::string& ticket)
{
    return [ticket](std::string body) {
        // The 10 is the length of "ticket":" with its quotes and colon, so at is the first
        // character of the value. The body must contain a ticket: the rows use this on start and
        // checkpoint replies, which do.
        const std::size_t at = body.find("\"ticket\":\"") + 10;
        body.replace(at, body.find('"', at) - at, ticket);
        return body;
    };
}

// Runs the whole exchange against the service once per row and changes the replies of one
// endpoint. The order of the requests gives the order of the rules: a start reply is checked for
// protocol, limits, seed and ticket, a checkpoint reply for its ticket and the state after the
// chunk, and a finish reply for ok and the published entry.
TEST(OnlineShare, EveryFailingReplyEndsTheShareWithItsMessage)
{
    const auto same = [](std::string body) { return body; };
    // Numbers are compared as integers of full width: seed 4294967351 is 2^32 + 55 and -4294967241
    // is 55 - 2^32, and both would look like 55 after a cut to 32 bits. Tickets have 100 to 8192
    // bytes, and the rows at both limits are published. In a finish reply, an entry that breaks
    // the rules of the world list makes the scoreboard invalid, while a valid entry with another
    // score or level means that the publication is not confirmed.
    const BendCase cases[] = {
        {"start 429", "/v1/start", same, 429, "Online limit reached. Try again later."},
        {"checkpoint 500", "/v1/checkpoint", same, 500, "Online ranking unavailable. Your local result is kept."},
        {"finish 302", "/v1/finish", same, 302, "Online ranking unavailable. Your local result is kept."},
        {"finish no response", "/v1/finish", [](std::string) { return std::string(); }, 0,
         "Online ranking unavailable. Your local result is kept."},
        {"start other game", "/v1/start", replaceText("nuvoma-memory", "nuvoma2-lander"), 200,
         "The online service returned an invalid response."},
        {"checkpoint not JSON", "/v1/checkpoint", [](std::string b) { return b.substr(0, b.size() - 1); }, 200,
         "The online service returned an invalid response."},
        {"protocol 2", "/v1/start", replaceText("\"protocol\":1", "\"protocol\":2"), 200,
         "The online service needs an application update."},
        {"protocol 1.0", "/v1/start", setMember("protocol", "1.0"), 200, "The online service needs an application update."},
        {"protocol a string", "/v1/start", setMember("protocol", "\"1\""), 200,
         "The online service needs an application update."},
        {"protocol missing", "/v1/start", setMember("protocol", ""), 200, "The online service needs an application update."},
        {"chunkFrames 1921", "/v1/start", setMember("chunkFrames", "1921"), 200,
         "The online service needs an application update."},
        {"chunkFrames 960", "/v1/start", setMember("chunkFrames", "960"), 200,
         "The online service needs an application update."},
        {"framesPerSecond 60.0", "/v1/start", setMember("framesPerSecond", "60.0"), 200,
         "The online service needs an application update."},
        {"framesPerSecond 61", "/v1/start", setMember("framesPerSecond", "61"), 200,
         "The online service needs an application update."},
        {"maxFrames 216001", "/v1/start", setMember("maxFrames", "216001"), 200,
         "The online service needs an application update."},
        {"maxFrames 215999", "/v1/start", setMember("maxFrames", "215999"), 200,
         "The online service needs an application update."},
        {"maxFrames 2.16e5", "/v1/start", setMember("maxFrames", "2.16e5"), 200,
         "The online service needs an application update."},
        {"seed 55.0", "/v1/start", setMember("seed", "55.0"), 200, "The online service needs an application update."},
        {"seed 2^32 + 55", "/v1/start", setMember("seed", "4294967351"), 200,
         "The online service needs an application update."},
        {"seed 55 - 2^32", "/v1/start", setMember("seed", "-4294967241"), 200,
         "The online service needs an application update."},
        {"seed missing", "/v1/start", setMember("seed", ""), 200, "The online service needs an application update."},
        {"chunkFrames 1920.0", "/v1/start", replaceText("1920", "1920.0"), 200,
         "The online service needs an application update."},
        {"framesPerSecond 30", "/v1/start", replaceText("\"framesPerSecond\":60", "\"framesPerSecond\":30"), 200,
         "The online service needs an application update."},
        {"maxFrames missing", "/v1/start", replaceText(",\"maxFrames\":216000", ""), 200,
         "The online service needs an application update."},
        {"seed a string", "/v1/start", replaceText("\"seed\":55", "\"seed\":\"55\""), 200,
         "The online service needs an application update."},
        {"seed another", "/v1/start", replaceText("\"seed\":55", "\"seed\":56"), 200,
         "The online service needs an application update."},
        {"start ticket of 99 bytes", "/v1/start", replaceTicket(std::string(99, 'a')), 200, "The online ticket is invalid."},
        {"start ticket of 8193 bytes", "/v1/start", replaceTicket(std::string(8193, 'a')), 200, "The online ticket is invalid."},
        {"ticket with /", "/v1/start", replaceTicket(std::string(100, 'a') + "/"), 200, "The online ticket is invalid."},
        {"start ticket missing", "/v1/start", setMember("ticket", ""), 200, "The online ticket is invalid."},
        {"start ticket of 100 bytes, every kind of byte", "/v1/start",
         replaceTicket("AZaz09-._" + std::string(91, 'q')), 200, "Published as Ann"},
        {"ticket with a space", "/v1/start", replaceTicket(std::string(100, 'a') + " "), 200,
         "The online ticket is invalid."},
        {"ticket with a byte above 127", "/v1/start", replaceTicket(std::string(100, 'a') + "\xC3\xA9"), 200,
         "The online ticket is invalid."},
        {"ticket with +", "/v1/checkpoint", replaceTicket(std::string(100, 'a') + "+"), 200, "The online ticket is invalid."},
        {"ticket with =", "/v1/checkpoint", replaceTicket(std::string(100, 'a') + "="), 200, "The online ticket is invalid."},
        {"ticket a number", "/v1/checkpoint", replaceText("\"ticket\":\"", "\"ticket\":5,\"x\":\""), 200,
         "The online ticket is invalid."},
        {"checkpoint ticket missing", "/v1/checkpoint", setMember("ticket", ""), 200, "The online ticket is invalid."},
        {"checkpoint ticket of 8192 bytes", "/v1/checkpoint", replaceTicket(std::string(8192, '_')), 200,
         "Published as Ann"},
        {"checkpoint ticket of 8193 bytes", "/v1/checkpoint", replaceTicket(std::string(8193, '.')), 200,
         "The online ticket is invalid."},
        {"frames off by one", "/v1/checkpoint", replaceText("\"frames\":", "\"frames\":1"), 200,
         "The recorded game did not match the server result."},
        {"score off", "/v1/checkpoint", replaceText("\"score\":", "\"score\":9"), 200,
         "The recorded game did not match the server result."},
        {"level off", "/v1/checkpoint", replaceText("\"level\":1", "\"level\":2"), 200,
         "The recorded game did not match the server result."},
        {"terminal false at the end", "/v1/checkpoint", replaceText("\"terminal\":true", "\"terminal\":false"), 200,
         "The recorded game did not match the server result."},
        {"terminal 1", "/v1/checkpoint", replaceText("\"terminal\":true", "\"terminal\":1"), 200,
         "The recorded game did not match the server result."},
        {"frames one less", "/v1/checkpoint", addToMember("frames", -1), 200,
         "The recorded game did not match the server result."},
        {"frames plus 2^32", "/v1/checkpoint", addToMember("frames", 4294967296LL), 200,
         "The recorded game did not match the server result."},
        {"frames a fraction", "/v1/checkpoint", replaceMember("frames", [](const std::string& v) { return v + ".0"; }),
         200, "The recorded game did not match the server result."},
        {"frames a string", "/v1/checkpoint", replaceMember("frames", [](const std::string& v) { return '"' + v + '"'; }),
         200, "The recorded game did not match the server result."},
        {"frames missing", "/v1/checkpoint", setMember("frames", ""), 200,
         "The recorded game did not match the server result."},
        {"score one more", "/v1/checkpoint", addToMember("score", 1), 200,
         "The recorded game did not match the server result."},
        {"score one less at the end", "/v1/checkpoint", atTheEnd(addToMember("score", -1)), 200,
         "The recorded game did not match the server result."},
        {"frames one more at the end", "/v1/checkpoint", atTheEnd(addToMember("frames", 1)), 200,
         "The recorded game did not match the server result."},
        {"score a fraction", "/v1/checkpoint", replaceMember("score", [](const std::string& v) { return v + ".0"; }),
         200, "The recorded game did not match the server result."},
        {"score a string", "/v1/checkpoint", replaceMember("score", [](const std::string& v) { return '"' + v + '"'; }),
         200, "The recorded game did not match the server result."},
        {"score missing", "/v1/checkpoint", setMember("score", ""), 200,
         "The recorded game did not match the server result."},
        {"level 0", "/v1/checkpoint", setMember("level", "0"), 200, "The recorded game did not match the server result."},
        {"level 1.0", "/v1/checkpoint", setMember("level", "1.0"), 200,
         "The recorded game did not match the server result."},
        {"level a string", "/v1/checkpoint", setMember("level", "\"1\""), 200,
         "The recorded game did not match the server result."},
        {"level missing", "/v1/checkpoint", setMember("level", ""), 200,
         "The recorded game did not match the server result."},
        {"terminal true before the end", "/v1/checkpoint", replaceText("\"terminal\":false", "\"terminal\":true"), 200,
         "The recorded game did not match the server result."},
        {"terminal a string", "/v1/checkpoint", setMember("terminal", "\"false\""), 200,
         "The recorded game did not match the server result."},
        {"terminal 0", "/v1/checkpoint", setMember("terminal", "0"), 200,
         "The recorded game did not match the server result."},
        {"terminal missing", "/v1/checkpoint", setMember("terminal", ""), 200,
         "The recorded game did not match the server result."},
        {"ok false", "/v1/finish", replaceText("\"ok\":true", "\"ok\":false"), 200, "Could not confirm the published score."},
        {"ok 1", "/v1/finish", replaceText("\"ok\":true", "\"ok\":1"), 200, "Could not confirm the published score."},
        {"ok a string", "/v1/finish", setMember("ok", "\"true\""), 200, "Could not confirm the published score."},
        {"ok missing", "/v1/finish", setMember("ok", ""), 200, "Could not confirm the published score."},
        {"entry of another level", "/v1/finish", replaceText("\"level\":1", "\"level\":2"), 200,
         "Could not confirm the published score."},
        {"entry of another score", "/v1/finish", replaceText("\"score\":", "\"score\":1"), 200,
         "Could not confirm the published score."},
        {"entry without date", "/v1/finish", replaceText("\"date\":\"2026-12-26\",", ""), 200,
         "The online scoreboard is invalid."},
        {"entry score one less", "/v1/finish", addToMember("score", -1), 200, "Could not confirm the published score."},
        {"entry level 0", "/v1/finish", setMember("level", "0"), 200, "The online scoreboard is invalid."},
        {"entry score a fraction", "/v1/finish", replaceMember("score", [](const std::string& v) { return v + ".0"; }),
         200, "The online scoreboard is invalid."},
        {"entry seconds 3601", "/v1/finish", setMember("seconds", "3601"), 200, "The online scoreboard is invalid."},
        {"entry nick of 129 bytes", "/v1/finish", setMember("nick", '"' + std::string(129, 'a') + '"'), 200,
         "The online scoreboard is invalid."},
        {"entry null", "/v1/finish", replaceText("\"entry\":{", "\"entry\":null,\"x\":{"), 200,
         "The online scoreboard is invalid."},
        {"entry an array", "/v1/finish", replaceText("\"entry\":{", "\"entry\":[],\"x\":{"), 200,
         "The online scoreboard is invalid."},
        {"entry missing", "/v1/finish", replaceText("\"entry\":{", "\"x\":{"), 200, "The online scoreboard is invalid."},
        {"entry nick as the service cleaned it", "/v1/finish", setMember("nick", "\" *Bo! \""), 200,
         "Published as Bo"},
        {"checkpoint game missing", "/v1/checkpoint", setMember("game", ""), 200,
         "The online service returned an invalid response."},
        {"finish other game", "/v1/finish", replaceText("nuvoma-memory", "nuvoma2-lander"), 200,
         "The online service returned an invalid response."},
        {"finish status 201", "/v1/finish", same, 201, "Online ranking unavailable. Your local result is kept."},
    };
    for (const BendCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService service(0);
        // The rows name the endpoint without the game, because this table is run for the memory
        // game alone.
        const std::string bent = std::string("/memory") + c.endpoint;
        // Called with the service's finished reply, so the service has already moved on when the
        // reply is changed: the error exists only in what the client sees.
        service.bend = [&](const Request& request, HttpResponse reply) {
            // Applies to each request to that path, so a checkpoint row changes both checkpoint
            // replies unless its text occurs in just one of them.
            if (request.path == bent)
                return HttpResponse{c.status, c.reply(reply.body)};
            return reply;
        };
        GameOnline online(0, service.hook());
        // Two checkpoints: the first not terminal (score 0), the second terminal.
        const GameRun run = memoryRun(55, {600, 600, 600, 600});
        // The rows about the seed look for 55 in the start reply, so the seed of this run has to
        // stay 55. With another seed their replaceText would find nothing and the reply would pass
        // unchanged.
        ASSERT_TRUE(online.share(run, "Ann"));
        const OnlineStatus status = waitIdle(online);
        EXPECT_EQ(status.statusText, c.text);
        // rfind with position 0 can only match at the front, so this asks whether the text starts
        // with the words.
        const bool published = std::string(c.text).rfind("Published as ", 0) == 0;
        EXPECT_EQ(status.shared, published);
        // A share that fails at any step must not mark the run as shared, or the player could not
        // try again.
        EXPECT_EQ(online.isShared(run), published);
        EXPECT_EQ(status.worldText, published ? "Verified online results" : ""); // a failed share leaves it
    }
}

// These runs pass the checks that share makes at once, since their status, score and log length
// look right. The fault comes out when the job replays the log and compares the end with the run.
TEST(OnlineShare, RecordsTheReplayRefusesOrThatEndElsewhereFailTheShare)
{
    const GameRun good = finishedRun(8);
    GameRun refused = good; // a pick of card 40 inserted before the last record
    // The log ends with a record of 3 bytes, so the pick goes in just before the last one. The
    // game refuses card 40, and a log with a refused record counts as incomplete.
    refused.inputLog.insert(refused.inputLog.end() - 3, {command::pick, 40, 0});
    GameRun oversized = good; // an advance of 2000 frames cannot form a chunk
    // 0xD0, 0x07 is 0x07D0 = 2000 frames, low byte first. That is above the 1920 frames of a
    // chunk, and since records are not split, the chunk would stay empty. It stands after the
    // start record of 3 bytes.
    oversized.inputLog.insert(oversized.inputLog.begin() + 3, {command::advance, 0xD0, 0x07});
    GameRun otherScore = good;
    // The log is untouched, so the replay ends one point below what the run claims.
    otherScore.memory.score += 1;
    GameRun otherFrames = good;
    // The frame total is compared too, not just the score and the status.
    otherFrames.frames += 1;
    GameRun cut = good; // the last pick is missing: the replay is still playing
    // Only the log is shortened. The run itself still says that it is finished, which is why share
    // accepts it.
    cut.inputLog.resize(cut.inputLog.size() - 3);

    const struct {
        const char* name;
        GameRun run;
        const char* text;
    } cases[] = {
        {"refused record", refused, "The recorded game is incomplete."},
        {"empty chunk", oversized, "The recorded game is invalid."},
        {"other score", otherScore, "The recorded game does not match this result."},
        {"other frames", otherFrames, "The recorded game does not match this result."},
        {"replay not at the end", cut, "The recorded game does not match this result."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService service(0);
        GameOnline online(0, service.hook());
        // The job must start in each case; a false here would mean that the fault was already
        // caught by the first checks.
        ASSERT_TRUE(online.share(c.run, "Ann"));
        EXPECT_EQ(waitIdle(online).statusText, c.text);
    }
}

// Verification ends with a ticket, and the client keeps it when the publication fails. A second
// try for the same run then needs no start and no checkpoints. The steps below check when the
// ticket is used, when it stays and when it is lost.
TEST(OnlineShare, AFailedPublicationKeepsTheTicketAndTheNextShareOnlyFinishes)
{
    FakeService service(0);
    // Read by the hook through a reference and set between jobs. When empty it makes no endpoint
    // fail, because "/memory" alone is not the path of any request.
    std::string failing; // the endpoint whose reply fails
    service.bend = [&](const Request& request, HttpResponse reply) {
        if (request.path != "/memory" + failing)
            return reply;
        // The entry names level 2 where the run has level 1, so the client cannot confirm it. The
        // verification before it has gone through, which is what leaves a ticket to keep.
        if (failing == "/v1/finish")
            return HttpResponse{200, replaceText("\"level\":1", "\"level\":2")(reply.body)};
        // Puts a 1 in front of the number, so 200 frames become 1200. The share then fails while
        // it is still verifying.
        if (failing == "/v1/checkpoint")
            return HttpResponse{200, replaceText("\"frames\":", "\"frames\":1")(reply.body)};
        return HttpResponse{500, ""};
    };
    GameOnline online(0, service.hook());
    // Shares a run with one endpoint failing; the requests it sent.
    auto share = [&](const GameRun& run, const std::string& nick, const std::string& fail, const char* text) {
        failing = fail;
        // The service collects requests over the whole test, so the position before the share
        // marks where its own begin.
        const std::size_t before = service.requests().size();
        EXPECT_TRUE(online.share(run, nick));
        EXPECT_EQ(waitIdle(online).statusText, text);
        const std::vector<Request> all = service.requests();
        // Only the requests of this share, from the first one after the mark.
        return std::vector<Request>(all.begin() + before, all.end());
    };
    const GameRun run = finishedRun(31);
    const std::vector<Request> first = share(run, "Ann", "/v1/finish", "Could not confirm the published score.");
    ASSERT_EQ(first.back().path, "/memory/v1/finish");
    // Taken from the finish request that failed, to be compared with the one sent in the second
    // try.
    const std::string ticket = jsonStringMember(first.back().body, "ticket");

    // Another run verifies from the start; failing before its end check, it
    // leaves the cached ticket as it was.
    const std::vector<Request> other =
        share(finishedRun(33), "Ann", "/v1/checkpoint", "The recorded game did not match the server result.");
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(other[0].path, "/memory/v1/start");

    const std::vector<Request> again = share(run, "Bo", "", "Published as Bo");
    // The finish and the reload of the list, nothing else: the game was not verified a second
    // time.
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].path, "/memory/v1/finish");
    // The old ticket with the new nickname. The name is not part of the verification, so it may
    // change between the tries.
    EXPECT_EQ(again[0].body, "{\"nick\":\"Bo\",\"ticket\":\"" + ticket + "\"}\n");
    EXPECT_EQ(again[1].path, "/memory/v1/scores");

    // Published: the cache is spent, so the same run (shared no more after
    // another share started) verifies again.
    share(finishedRun(32), "Bo", "/v1/start", "Online ranking unavailable. Your local result is kept.");
    // Fails at the finish again, so this run's new ticket is now the cached one, which the next
    // step relies on.
    const std::vector<Request> spent = share(run, "Bo", "/v1/finish", "Could not confirm the published score.");
    ASSERT_FALSE(spent.empty());
    EXPECT_EQ(spent[0].path, "/memory/v1/start");

    // A verified run replaces the cached one.
    share(finishedRun(34), "Bo", "/v1/finish", "Could not confirm the published score.");
    // The cached ticket belonged to this run until run 34 passed its end check and took the place.
    // There is room for one ticket, so this run has to start over.
    const std::vector<Request> replaced = share(run, "Bo", "", "Published as Bo");
    ASSERT_FALSE(replaced.empty());
    EXPECT_EQ(replaced[0].path, "/memory/v1/start");
}

TEST(OnlineShare, AFailedWorldReloadAfterPublicationOnlySetsTheWorldText)
{
    FakeService service(0);
    // Only the list is bent. The replies to start, checkpoint and finish keep protocol 1, so the
    // publication itself succeeds.
    service.scoresReply = withGame("nuvoma-memory", ",\"protocol\":2");
    GameOnline online(0, service.hook());
    ASSERT_TRUE(online.share(finishedRun(), "Ann"));
    const OnlineStatus status = waitIdle(online);
    // The error of the reload must not cover the success: the score is published whether or not
    // the list can be shown.
    EXPECT_EQ(status.statusText, "Published as Ann");
    EXPECT_TRUE(status.shared);
    EXPECT_EQ(status.worldText, "The online scoreboard format is not supported.");
}

//==============================================================================
// Chunks and progress

// The checkpoints' inputs as the service received them.
std::vector<std::vector<std::uint8_t>> chunksOf(FakeService& service)
{
    std::vector<std::vector<std::uint8_t>> chunks;
    // Kept in the order of the requests, so the chunks can be compared with consecutive parts of
    // the log.
    for (const Request& r : service.requests())
        if (r.path == "/memory/v1/checkpoint")
            chunks.push_back(decodeBase64(jsonStringMember(r.body, "inputs")));
    return chunks;
}

std::vector<std::uint8_t> slice(const GameRun& run, std::size_t from, std::size_t to)
{
    // from and to are offsets in bytes, with to left out, so a record boundary is a multiple of 3.
    return std::vector<std::uint8_t>(run.inputLog.begin() + from, run.inputLog.begin() + to);
}

// A chunk ends before the record that would take it past 1920 frames, or after 1920 records. The
// three rows lie on those limits.
TEST(OnlineShare, ChunksHoldWholeRecordsUpTo1920FramesOr1920Records)
{
    // In the first row 3 x 600 + 120 = 1920 frames just fit, so nine records go together: the
    // start, four advances and four retries. With 121 frames the sum would be 1921, so that
    // advance begins the next chunk and seven records stay. In the last row no frames pass, and
    // 1920 records of 3 bytes give 5760 bytes; the other 80 go into the second chunk.
    const struct {
        const char* name;
        GameRun run;
        std::size_t firstChunkBytes;
    } cases[] = {
        // start, A600, R, A600, R, A600, R, A120, R | A200, picks
        {"600+600+600+120 frames", memoryRun(11, {600, 600, 600, 120}), 9 * 3},
        // start, A600, R, A600, R, A600, R | A121, R, A200, picks
        {"121 frames begin the next chunk", memoryRun(11, {600, 600, 600, 121}), 7 * 3},
        // start and 1999 retries: cut after 1920 records
        {"records without advances", memoryRun(11, {}, 1999), 5760},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeService service(0);
        GameOnline online(0, service.hook());
        ASSERT_TRUE(online.share(c.run, "Ann"));
        EXPECT_EQ(waitIdle(online).statusText, "Published as Ann");
        const auto chunks = chunksOf(service);
        // Stops before chunks[1] is read if the log was cut differently.
        ASSERT_EQ(chunks.size(), 2u);
        EXPECT_EQ(chunks[0], slice(c.run, 0, c.firstChunkBytes));
        // With the check above this covers the log from its first to its last byte, so nothing is
        // lost or sent twice at the cut.
        EXPECT_EQ(chunks[1], slice(c.run, c.firstChunkBytes, c.run.inputLog.size()));
    }
    const GameRun run = memoryRun(11, {600, 600, 600, 120});
    FakeService service(0);
    GameOnline online(0, service.hook());
    ASSERT_TRUE(online.share(run, "Ann"));
    waitIdle(online);
    // Nine groups of 3 bytes become nine groups of 4 characters. Since records are 3 bytes long, a
    // chunk never needs padding.
    EXPECT_EQ(jsonStringMember(service.requests()[1].body, "inputs").size(), 36u); // 27 bytes
}

TEST(OnlineShare, ProgressIsTheShareOfConfirmedBytes)
{
    // 1000 records (3000 bytes, 1920 frames), then 1000 more: 6000 bytes.
    GameRun run(GameRun::memoryGame, 21);
    // The first 1000 records are this start, 995 retries and 4 advances. The advances come last
    // and add up to 1920 frames, so the chunk is full in frames just there.
    append(run, command::start, 0);
    for (int i = 0; i < 995; ++i)
        append(run, command::retry, 0);
    for (const std::uint16_t frames : {600, 600, 600, 120})
        append(run, command::advance, frames);
    // Does not fit into the first chunk any more, so it opens the second one at byte 3000.
    append(run, command::advance, 200);
    for (int i = 0; i < 982; ++i)
        append(run, command::retry, 0);
    append(run, command::advance, 200);
    clearBoard(run);
    // The second half is 1 + 982 + 1 records and the picks, which must therefore be 16. The check
    // fails if the board ever needs another number.
    ASSERT_EQ(run.inputLog.size(), 6000u);

    // start and advances of 600, 600, 600 and 120 frames (15 bytes), then 200
    // frames and the board's picks.
    GameRun small(GameRun::memoryGame, 21);
    // Five records of 15 bytes fill the first chunk with 1920 frames. The advance of 200 and 16
    // picks add 17 records, or 51 bytes, which gives 66 in all.
    append(small, command::start, 0);
    for (const std::uint16_t frames : {600, 600, 600, 120, 200})
        append(small, command::advance, frames);
    clearBoard(small);

    const struct {
        const char* name;
        GameRun run;
        std::size_t bytes;
        // The four values belong to the first checkpoint, the second checkpoint, the finish and
        // the list. 15 / 66 is 22.7 percent and shows as 22.
        std::vector<std::uint32_t> seen; // at each request after the start
    } cases[] = {
        {"3000 of 6000 bytes", run, 6000, {0, 50, 100, 100}},
        {"15 of 66 bytes: 22.7 rounded down", small, 66, {0, 22, 100, 100}},
    };
    // One client for all: each share starts again from 0.
    FakeService service(0);
    std::vector<std::uint32_t> seen;
    // The hook needs the client, but the client is built with the hook, so the pointer is filled
    // in afterwards and before the first share.
    GameOnline* client = nullptr;
    service.bend = [&](const Request& request, HttpResponse reply) {
        if (request.path != "/memory/v1/start")
            seen.push_back(client->status().progress);
        return reply;
    };
    GameOnline online(0, service.hook());
    client = &online;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.run.inputLog.size(), c.bytes);
        // No job runs here, so the list can be emptied. The next row must begin with 0 although
        // the last one ended at 100.
        seen.clear();
        ASSERT_TRUE(online.share(c.run, "Ann"));
        EXPECT_EQ(waitIdle(online).statusText, "Published as Ann");
        EXPECT_EQ(seen, c.seen);
    }
}

TEST(OnlineShare, ARunOfMoreThan86400FramesPausesBeforeEachCheckpoint)
{
    // 145 x 600 frames are well above the limit of 86400, before the frames of the final board are
    // added.
    std::vector<std::uint16_t> advances(145, 600); // 87000 frames
    const GameRun run = memoryRun(5, advances);
    FakeService service(0);
    std::chrono::steady_clock::time_point started, checkpoint;
    service.bend = [&](const Request& request, HttpResponse reply) {
        if (request.path == "/memory/v1/start")
            started = std::chrono::steady_clock::now();
        if (request.path == "/memory/v1/checkpoint") {
            checkpoint = std::chrono::steady_clock::now();
            // Ends the job at the first checkpoint, so the test takes one pause and not one for
            // each of the many chunks.
            return HttpResponse{500, ""};
        }
        return reply;
    };
    GameOnline online(0, service.hook());
    ASSERT_TRUE(online.share(run, "Ann"));
    EXPECT_EQ(waitIdle(online).statusText, "Online ranking unavailable. Your local result is kept.");
    // Only a lower bound: a slow machine may make the wait longer, but it cannot make it shorter
    // than the pause.
    EXPECT_GE(checkpoint - started, 1100ms);
}

// Tests the limit from both sides: 86400 frames must not pause and 86401 must.
TEST(OnlineShare, OnlyARunOfMoreThan86400FramesPauses)
{
    struct Case {
        const char* name;
        std::vector<std::uint16_t> advances; // then 200 frames and the board cleared
        std::uint32_t frames;
        bool pauses;
    };
    // 143 x 600 = 85800, then 400 makes 86200, and the 200 frames before the board is cleared make
    // exactly 86400.
    std::vector<std::uint16_t> longest(143, 600);
    longest.push_back(400);
    std::vector<std::uint16_t> longer = longest;
    // One frame more in the last advance gives 86401, the smallest run that pauses.
    longer.back() = 401;
    const Case cases[] = {
        {"a short run", {}, 200, false},
        {"86400 frames", longest, 86400, false},
        {"86401 frames", longer, 86401, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameRun run = memoryRun(6, c.advances);
        // Confirms the sum. If memoryRun added another number of frames, the rows would no longer
        // lie on the limit.
        ASSERT_EQ(run.frames, c.frames);
        // The second checkpoint fails and ends the job: the time from the
        // start to the last checkpoint sent spans one pause of 1.1 s per
        // checkpoint, or none.
        FakeService service(0);
        std::chrono::steady_clock::time_point started, checkpoint;
        // Counted because the short run has a single checkpoint and is published, while the long
        // ones reach the second.
        int checkpoints = 0;
        service.bend = [&](const Request& request, HttpResponse reply) {
            if (request.path == "/memory/v1/start")
                started = std::chrono::steady_clock::now();
            if (request.path == "/memory/v1/checkpoint") {
                checkpoint = std::chrono::steady_clock::now();
                // The time is taken before this, so the failing checkpoint counts with its own
                // pause.
                if (++checkpoints == 2)
                    return HttpResponse{500, ""};
            }
            return reply;
        };
        GameOnline online(0, service.hook());
        ASSERT_TRUE(online.share(run, "Ann"));
        waitIdle(online);
        // Without a checkpoint the difference of the two times would mean nothing.
        ASSERT_GE(checkpoints, 1);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(checkpoint - started).count();
        // A pausing run reaches two checkpoints, so at least 2200 ms must pass. Without pauses the
        // whole time has to stay below a single one.
        if (c.pauses)
            EXPECT_GE(ms, checkpoints * 1100);
        else
            EXPECT_LT(ms, 1100);
    }
}

//==============================================================================
// One job at a time, and destruction

TEST(OnlineJobs, FetchWorldWhileAShareRunsIsRefusedAndChangesNothing)
{
    FakeService service(0);
    Gate gate;
    // Holds the share at its first request, so the calls below meet a job that is surely running.
    service.bend = [&](const Request& request, HttpResponse reply) {
        if (request.path == "/memory/v1/start")
            gate.arrive();
        return reply;
    };
    GameOnline online(0, service.hook());
    const GameRun run = finishedRun();
    ASSERT_TRUE(online.share(run, "Ann"));
    ASSERT_TRUE(gate.waitArrived());
    const OnlineStatus before = online.status();
    EXPECT_EQ(before.statusText, "Verifying your game...");
    // The two refusals cover both kinds of job. The run in the second is another one, so it is
    // refused because of the running job and not as a repeat.
    EXPECT_FALSE(online.fetchWorld());
    EXPECT_FALSE(online.share(finishedRun(3), "Bo"));
    const OnlineStatus after = online.status();
    EXPECT_FALSE(after.loadingWorld);
    // Had the refused fetch set its loading text before it noticed the running job, the difference
    // would show here.
    EXPECT_EQ(after.worldText, before.worldText);
    EXPECT_EQ(after.statusText, before.statusText);
    gate.open();
    // The first share goes on to its end under its own nickname, undisturbed by the refused calls.
    EXPECT_EQ(waitIdle(online).statusText, "Published as Ann");
}

// Destroys the client while its worker is inside a request. The destructor has to wait for that
// request, then the job must stop without sending the next one.
TEST(OnlineJobs, DestroyingTheClientDuringARequestEndsTheJobWithoutFurtherRequests)
{
    FakeService service(0);
    Gate gate;
    service.bend = [&](const Request& request, HttpResponse reply) {
        if (request.path == "/memory/v1/start")
            gate.arrive();
        return reply;
    };
    auto online = std::make_unique<GameOnline>(0, service.hook());
    ASSERT_TRUE(online->share(memoryRun(4, {600, 600, 600, 600}), "Ann"));
    ASSERT_TRUE(gate.waitArrived());

    // The thread below changes the unique_ptr, so this one may not read it any more. The object
    // stays alive as long as its destructor waits for the request that the gate holds.
    GameOnline* raw = online.get();
    // On its own thread, because the destructor waits for the request and this thread has to open
    // the gate.
    std::thread destroyer([&] { online.reset(); });
    const auto until = std::chrono::steady_clock::now() + jobBound;
    // The gate may open only after the destructor has asked the job to stop. If it opened earlier,
    // the job could send its first checkpoint before it saw the request to stop. The time bound
    // keeps a client that never sets the flag from hanging the test.
    while (!GameOnlineTestAccess::stopping(*raw) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    gate.open();
    destroyer.join();
    // The run has enough frames for two checkpoints, so the single start request shows that the
    // job ended early.
    EXPECT_EQ(service.paths(), std::vector<std::string>{"/memory/v1/start"});
}

TEST(OnlineJobs, ADestroyedIdleClientAndAClientAfterItsJobEndCleanly)
{
    { GameOnline idle(0, TransportHook{}); }
    // The block below is shorter than the life of the service, so the client is gone before the
    // service and its hook are.
    FakeService service(0);
    {
        GameOnline online(0, service.hook());
        ASSERT_TRUE(online.fetchWorld());
        waitIdle(online);
        ASSERT_TRUE(online.fetchWorld()); // the previous worker is joined first
        waitIdle(online);
    }
    // One request per fetch; the end of the client has added none.
    EXPECT_EQ(service.paths().size(), 2u);
}

//==============================================================================
// Request bytes

TEST(OnlineRequestBytes, StartCheckpointAndFinishBodiesAreExact)
{
    // start, A200, then the board cleared: one checkpoint.
    const GameRun run = finishedRun(4000000000u);
    FakeService service(0);
    GameOnline online(0, service.hook());
    ASSERT_TRUE(online.share(run, "Zo\xC3\xAB \xE5\xA4\xAA"));
    EXPECT_EQ(waitIdle(online).statusText, "Published as Zo\xC3\xAB \xE5\xA4\xAA");
    const std::vector<Request> requests = service.requests();
    // Start, one checkpoint, finish and list. The number also protects the indexes below.
    ASSERT_EQ(requests.size(), 4u);

    EXPECT_EQ(requests[0].body, "{\"protocol\":1,\"replay\":true,\"seed\":4000000000}\n");

    // The log written out by hand: start, advance 200, then the picks.
    std::string expectedInputs;
    {
        // Written out by hand: the start command is 5 with value 0, an advance is 0 and its 200
        // frames stand low byte first.
        std::vector<std::uint8_t> log = {5, 0, 0, 0, 200, 0};
        // The picks depend on how the board was dealt for this seed, so they are taken from the
        // run.
        log.insert(log.end(), run.inputLog.begin() + 6, run.inputLog.end());
        ASSERT_EQ(log, run.inputLog);
        // A second encoder, kept apart from base64Encode, so that an error there cannot appear on
        // both sides of the comparison.
        static const char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::size_t i = 0; i < log.size(); i += 3) { // whole records: no padding
            // Three bytes form one number of 24 bits, which is then read as four groups of 6. The
            // start record 5, 0, 0 gives 0x050000 with the groups 1, 16, 0, 0, which are the
            // letters BQAA.
            const std::uint32_t g = (log[i] << 16) | (log[i + 1] << 8) | log[i + 2];
            expectedInputs += {a[g >> 18], a[(g >> 12) & 63], a[(g >> 6) & 63], a[g & 63]};
        }
    }
    // The second half comes from 0, 200, 0: 0x00C800 has the groups 0, 12, 32, 0, which are AMgA.
    EXPECT_EQ(expectedInputs.substr(0, 8), "BQAAAMgA");
    const std::string ticket1 = ticketText(1);
    // The members stand in alphabetical order, and the ticket is the one from the start reply.
    EXPECT_EQ(requests[1].body, "{\"inputs\":\"" + expectedInputs + "\",\"level\":1,\"score\":" +
                                    std::to_string(run.memory.score) + ",\"ticket\":\"" + ticket1 + "\"}\n");
    // The checkpoint reply has brought a new ticket, and the finish uses that one.
    EXPECT_EQ(requests[2].body, "{\"nick\":\"Zo\xC3\xAB \xE5\xA4\xAA\",\"ticket\":\"" + ticketText(2) + "\"}\n");
    // The list is asked for with an empty body, by which the client tells it apart from the other
    // requests.
    EXPECT_EQ(requests[3].body, "");
}

// A checkpoint claims the level and score that the replay has after its chunk, not those of the
// finished run. The run is built so that the two differ at the first checkpoint.
TEST(OnlineRequestBytes, EachCheckpointClaimsTheReplayAfterItsChunkAndCarriesTheLatestTicket)
{
    // Level 1 played out for 1800 frames, then level 1 and level 2 cleared:
    // the first chunk ends in level 1 with score 0, the second in level 2.
    GameRun run(GameRun::memoryGame, 808);
    append(run, command::start, 0);
    for (int i = 0; i < 3; ++i) {
        append(run, command::advance, 600);
        append(run, command::retry, 0);
    }
    // Seven records, the start and three pairs of advance and retry, with 1800 frames. The next
    // advance of 200 would make 2000, so the first chunk has to end here.
    const std::size_t firstChunk = run.inputLog.size();
    append(run, command::advance, 200);
    clearBoard(run);
    // Kept to show that the score grows again in level 2.
    const std::int32_t levelOneScore = run.runScore();
    append(run, command::nextLevel, 0);
    append(run, command::advance, 200);
    clearBoard(run);
    ASSERT_EQ(run.gameStatus(), 3);
    ASSERT_EQ(run.runLevel(), 2);
    // With equal scores, a checkpoint that claimed the score of level 1 would pass unnoticed.
    ASSERT_GT(run.runScore(), levelOneScore);
    ASSERT_GT(levelOneScore, 0);

    FakeService service(0);
    GameOnline online(0, service.hook());
    ASSERT_TRUE(online.share(run, "Ann"));
    EXPECT_EQ(waitIdle(online).statusText, "Published as Ann");
    const std::vector<Request> requests = service.requests();
    ASSERT_EQ(requests.size(), 5u);
    auto inputs = [&](std::size_t from, std::size_t to) {
        // Uses the client's own encoder, which has its own test below; this test is about where
        // the chunks are cut and what is claimed.
        return base64Encode(run.inputLog.data() + from, to - from);
    };
    // Level 1 and score 0, although the run as a whole ends in level 2 with points.
    EXPECT_EQ(requests[1].body, "{\"inputs\":\"" + inputs(0, firstChunk) + "\",\"level\":1,\"score\":0,\"ticket\":\"" +
                                    ticketText(1) + "\"}\n");
    // The ticket is the second one, from the reply to the first checkpoint: each request passes on
    // the latest one.
    EXPECT_EQ(requests[2].body, "{\"inputs\":\"" + inputs(firstChunk, run.inputLog.size()) + "\",\"level\":2,\"score\":" +
                                    std::to_string(run.runScore()) + ",\"ticket\":\"" + ticketText(2) + "\"}\n");
    EXPECT_EQ(requests[3].body, "{\"nick\":\"Ann\",\"ticket\":\"" + ticketText(3) + "\"}\n");
}

TEST(OnlineRequestBytes, TheWriterEscapesOnlyQuotesBackslashesAndControlCharacters)
{
    Json::Value value(Json::objectValue);
    value["b"] = std::string("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f Zo\xC3\xAB");
    // The largest unsigned 32-bit number, which must not turn into -1.
    value["a"] = Json::UInt(4294967295u);
    // Set after b and a but expected first: names are sorted by byte value, and capitals come
    // before small letters.
    value["Z"] = -5;
    value["c"] = false;
    value["d"] = Json::Value(Json::nullValue);
    EXPECT_EQ(writeRequestBody(value),
              "{\"Z\":-5,\"a\":4294967295,\"b\":\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001F\x7f Zo\xC3\xAB\","
              "\"c\":false,\"d\":null}\n");
}

TEST(OnlineRequestBytes, Base64FollowsRfc4648)
{
    const struct {
        // Read as a C string, so no row can contain a zero byte; the vector below covers that one.
        const char* in;
        const char* out;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"}};
    for (const auto& c : cases) {
        const std::string in = c.in;
        EXPECT_EQ(base64Encode(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()), c.out) << in;
    }
    // Every character of the alphabet once, in order.
    const std::vector<std::uint8_t> every = {0x00, 0x10, 0x83, 0x10, 0x51, 0x87, 0x20, 0x92, 0x8B, 0x30, 0xD3, 0x8F,
                                             0x41, 0x14, 0x93, 0x51, 0x55, 0x97, 0x61, 0x96, 0x9B, 0x71, 0xD7, 0x9F,
                                             0x82, 0x18, 0xA3, 0x92, 0x59, 0xA7, 0xA2, 0x9A, 0xAB, 0xB2, 0xDB, 0xAF,
                                             0xC3, 0x1C, 0xB3, 0xD3, 0x5D, 0xB7, 0xE3, 0x9E, 0xBB, 0xF3, 0xDF, 0xBF};
    // 48 bytes make 64 groups of 6 bits that count from 0 to 63, so a wrong or swapped letter
    // anywhere in the table shows.
    EXPECT_EQ(base64Encode(every.data(), every.size()),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    // The size of the largest chunk, 1920 records of 3 bytes: 5760 / 3 x 4 = 7680 characters.
    const std::vector<std::uint8_t> chunk(5760, 0xAB);
    EXPECT_EQ(base64Encode(chunk.data(), chunk.size()).size(), 7680u);
}

} // namespace
