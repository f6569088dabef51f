// The parts of a portfolio, shared by the program's --threads and the library's Portfolio:
// the exchange of learnt clauses between the members, the fixed list of their
// diversifications, and the race of their solves in threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace kindsat {

// The learnt clauses that members offer and others take, in one ring of numbers behind a
// lock held only to copy a clause in or a batch out. Only clauses of low glue and few literals
// over the problem's variables are taken (a member's own auxiliary variables mean nothing to
// the others); a clause offered again, by any member, is filtered out by its hash in a table
// of recent ones; a member exports at most one clause per share_ratio offers past a first burst.
// A member that falls behind by more than the ring holds loses the oldest clauses.
class ClauseExchange {
  public:
    static constexpr int max_glue = 2;
    static constexpr int max_length = 32;

    struct Counts {
        int64_t exported = 0; // clauses put in the ring
        int64_t imported = 0; // clauses handed to members
        int64_t filtered = 0; // clauses offered again, left out
        double seconds = 0;   // time spent in offer and take, over all members
    };

    // members members, over the variables 1 to vars.
    ClauseExchange(int members, int vars);

    // A clause that member learnt, as signed numbers, with its glue.
    void offer(int member, std::span<const int> clause, int glue);
    // The next clause for member that the others exported since its last take: false when
    // there is none now. The span stays valid until the next call for member.
    bool take(int member, std::span<const int>& clause, int& glue);

    // Read when no member runs.
    Counts counts() const;

    // From now on offers wait in their member's own list until publish, which puts every
    // member's list into the ring, in member order: the ring then holds the same clauses in the
    // same order whatever the threads' speeds.
    void holdOffers() { holding_ = true; }
    void publish();

  private:
    static constexpr int64_t ring_size = int64_t(1) << 20; // numbers
    static constexpr int table_bits = 18;
    static constexpr int share_ratio = 2;
    static constexpr int64_t burst = 1000;

    // Each member's own part, touched by its thread alone; apart in memory so that the members'
    // writes do not share a cache line.
    struct alignas(64) Member {
        int64_t read_at = 0;    // the ring's position up to which it has taken
        std::vector<int> batch; // the records taken out in the last fetch
        size_t batch_at = 0;    // the next record in batch
        int64_t offered = 0;    // clauses offered that passed the glue and length bounds
        int64_t exported = 0;   // of those, put in the ring
        int64_t imported = 0;   // clauses taken
        int64_t filtered = 0;   // clauses left out as offered before
        std::vector<int> held;  // records (glue, size, literals...) waiting for publish
        int64_t held_count = 0;
        std::chrono::steady_clock::duration busy{};
    };

    int vars_;
    bool holding_ = false;
    std::vector<Member> members_;
    mutable std::mutex lock_;
    // Records of (member, glue, size, literals...) at positions modulo ring_size; oldest_ is
    // the position of the oldest whole record, end_ where the next one goes.
    std::vector<int> ring_;
    int64_t oldest_ = 0;
    int64_t end_ = 0;
    std::vector<uint64_t> recent_; // the hashes of recent clauses, one per slot

    int at(int64_t position) const { return ring_[size_t(position % ring_size)]; }
    void fetch(int member);
    // Under the lock: the clause in the ring, or counted as filtered.
    void put(int member, std::span<const int> clause, int glue);
};

// Repeatable sharing: the members meet after every `every` conflicts of each, and only there
// do the clauses learnt since the last meeting reach the others, so that each member takes the
// same clauses at the same point of its search in every run. The race ends at a meeting too:
// the winner is the lowest member among those that answered in the earliest round, whatever
// the threads' speeds.
class SharingRounds {
  public:
    SharingRounds(int members, int64_t every, ClauseExchange& exchange);

    // Before each race, on the caller's thread; then each member, at the start of its solve,
    // with its conflicts so far.
    void start();
    void begin(int member, int64_t conflicts);
    // After each conflict of member: true when the race is over for it (at its first meeting
    // after an answer, and from then on).
    bool afterConflict(int member, int64_t conflicts);
    // member's solve ended, with an answer or without (a limit, a stop, no thread).
    void end(int member, bool answered);
    // After the race: the winner, or -1.
    int winner() const;

  private:
    struct alignas(64) Member {
        int64_t next_meeting = 0; // the conflicts at which it meets the others next
        bool over = false;
        int64_t answered_in = -1; // the round it answered in
    };

    int64_t every_;
    ClauseExchange& exchange_;
    std::vector<Member> members_;
    std::mutex lock_;
    std::condition_variable met_;
    int64_t round_ = 0; // the meetings held in this race
    int running_ = 0;   // members whose solve has not ended
    int waiting_ = 0;   // of those, at this round's meeting
    int64_t first_answer_round_ = INT64_MAX;

    void holdMeeting(); // under the lock, once every running member is waiting
};

// The settings of member k (0 is the search as it stands), as (name, value) pairs of the
// option table: the list in diversify.cpp, which repeats with members beyond it. Each member
// after the first also takes the seed plus k.
struct SettingValue {
    std::string_view name;
    double value;
};
std::vector<SettingValue> diversification(int member, int64_t seed);

// The member count that threads asks for: threads itself, or one per available core for 0 or
// less.
int memberCount(int64_t threads);

// Runs solve(k) for each of members members, member 0 on the calling thread and the others in
// threads of their own. solve answers true when its member answered (rather than being stopped);
// the first to answer is the winner, and stop_others(winner) is called once, at that moment.
// Returns the winner, or -1 when none answered.
// absent(k) is called for each member that the system gave no thread to, which takes no part.
int race(int members, const std::function<bool(int)>& solve,
         const std::function<void(int)>& stop_others,
         const std::function<void(int)>& absent = nullptr);

} // namespace kindsat
