// The exchange of learnt clauses between the members of a portfolio: a ring of records behind
// one lock, held to copy one clause in or every new record out, never while a member searches.
// Duplicates are recognised by a hash of the set of literals, the sum of a mix of each, so that
// the order the learner gave them in does not matter.
#include <cstdlib>

#include "portfolio/portfolio.h"

namespace kindsat {

static uint64_t mixed(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

static uint64_t clauseHash(std::span<const int> clause) {
    uint64_t sum = mixed(clause.size());
    for (int d : clause) sum += mixed(uint64_t(uint32_t(d)));
    return mixed(sum) | 1; // never 0, the table's empty slot
}

ClauseExchange::ClauseExchange(int members, int vars)
    : vars_(vars), members_(size_t(members)), ring_(size_t(ring_size)),
      recent_(size_t(1) << table_bits, 0) {}

void ClauseExchange::offer(int member, std::span<const int> clause, int glue) {
    if (glue > max_glue || clause.empty() || clause.size() > size_t(max_length)) return;
    for (int d : clause)
        if (std::abs(d) > vars_) return;
    Member& m = members_[size_t(member)];
    m.offered++;
    if (m.exported + m.held_count >= burst + m.offered / share_ratio) return;
    if (holding_) {
        m.held.push_back(glue);
        m.held.push_back(int(clause.size()));
        m.held.insert(m.held.end(), clause.begin(), clause.end());
        m.held_count++;
        return;
    }
    auto start = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> guard(lock_);
        put(member, clause, glue);
    }
    m.busy += std::chrono::steady_clock::now() - start;
}

void ClauseExchange::put(int member, std::span<const int> clause, int glue) {
    Member& m = members_[size_t(member)];
    uint64_t hash = clauseHash(clause);
    uint64_t& slot = recent_[size_t(hash >> (64 - table_bits))];
    if (slot == hash) {
        m.filtered++;
        return;
    }
    slot = hash;
    int64_t need = 3 + int64_t(clause.size());
    while (end_ + need - oldest_ > ring_size) oldest_ += 3 + at(oldest_ + 2);
    int64_t to = end_;
    auto number = [&](int d) { ring_[size_t(to++ % ring_size)] = d; };
    number(member);
    number(glue);
    number(int(clause.size()));
    for (int d : clause) number(d);
    end_ = to;
    m.exported++;
}

// Every member waits at a meeting meanwhile, so the time counts once, for the last to arrive.
void ClauseExchange::publish() {
    auto start = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> guard(lock_);
    for (size_t k = 0; k < members_.size(); k++) {
        Member& m = members_[k];
        for (size_t at = 0; at < m.held.size(); at += 2 + size_t(m.held[at + 1]))
            put(int(k), std::span<const int>(m.held.data() + at + 2, size_t(m.held[at + 1])),
                m.held[at]);
        m.held.clear();
        m.held_count = 0;
    }
    members_[0].busy += std::chrono::steady_clock::now() - start;
}

void ClauseExchange::fetch(int member) {
    Member& m = members_[size_t(member)];
    auto start = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> guard(lock_);
        int64_t from = m.read_at < oldest_ ? oldest_ : m.read_at;
        while (from < end_) {
            int size = at(from + 2);
            if (at(from) != member)
                for (int64_t k = from + 1; k < from + 3 + size; k++) m.batch.push_back(at(k));
            from += 3 + size;
        }
        m.read_at = end_;
    }
    m.busy += std::chrono::steady_clock::now() - start;
}

bool ClauseExchange::take(int member, std::span<const int>& clause, int& glue) {
    Member& m = members_[size_t(member)];
    if (m.batch_at >= m.batch.size()) {
        m.batch.clear();
        m.batch_at = 0;
        fetch(member);
        if (m.batch.empty()) return false;
    }
    glue = m.batch[m.batch_at];
    size_t size = size_t(m.batch[m.batch_at + 1]);
    clause = std::span<const int>(m.batch.data() + m.batch_at + 2, size);
    m.batch_at += 2 + size;
    m.imported++;
    return true;
}

ClauseExchange::Counts ClauseExchange::counts() const {
    std::lock_guard<std::mutex> guard(lock_);
    Counts counts;
    for (const Member& m : members_) {
        counts.exported += m.exported;
        counts.imported += m.imported;
        counts.filtered += m.filtered;
        counts.seconds += std::chrono::duration<double>(m.busy).count();
    }
    return counts;
}

} // namespace kindsat
