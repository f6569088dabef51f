// Repeatable sharing (--share-every): each member stops after every `every` conflicts of its
// own and waits for the others; the last to arrive publishes what everyone offered since the
// last meeting, and all go on. A member's search then depends only on its own settings and on
// the clauses of the rounds before, never on how fast the threads ran, and so does the winner.
// The price is the wait: each round lasts as long as its slowest member.
#include "portfolio/portfolio.h"

namespace kindsat {

SharingRounds::SharingRounds(int members, int64_t every, ClauseExchange& exchange)
    : every_(every), exchange_(exchange), members_(size_t(members)) {
    exchange_.holdOffers();
}

void SharingRounds::start() {
    round_ = 0;
    running_ = int(members_.size());
    waiting_ = 0;
    first_answer_round_ = INT64_MAX;
    for (Member& m : members_) {
        m.over = false;
        m.answered_in = -1;
    }
}

void SharingRounds::begin(int member, int64_t conflicts) {
    members_[size_t(member)].next_meeting = conflicts + every_;
}

void SharingRounds::holdMeeting() {
    exchange_.publish();
    waiting_ = 0;
    round_++;
    met_.notify_all();
}

bool SharingRounds::afterConflict(int member, int64_t conflicts) {
    Member& m = members_[size_t(member)];
    if (m.over) return true;
    if (conflicts < m.next_meeting) return false;
    m.next_meeting = conflicts + every_;
    std::unique_lock<std::mutex> guard(lock_);
    int64_t round = round_;
    if (++waiting_ == running_)
        holdMeeting();
    else
        met_.wait(guard, [&] { return round_ != round; });
    return m.over = first_answer_round_ <= round;
}

void SharingRounds::end(int member, bool answered) {
    std::lock_guard<std::mutex> guard(lock_);
    if (answered) {
        members_[size_t(member)].answered_in = round_;
        first_answer_round_ = std::min(first_answer_round_, round_);
    }
    running_--;
    if (waiting_ > 0 && waiting_ == running_) holdMeeting();
}

int SharingRounds::winner() const {
    for (size_t k = 0; k < members_.size(); k++)
        if (members_[k].answered_in == first_answer_round_) return int(k);
    return -1;
}

} // namespace kindsat
