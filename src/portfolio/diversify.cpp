// What makes the members of a portfolio search differently. Member 0 is the search as it
// stands; each later one takes its own seed (which shuffles the modern search's first order and
// steers its random choices) and a row of this list, which repeats past its end:
//   1  starts in the stable mode (target phases, Luby restarts) instead of the focused one
//   2  decides false first
//   3  no variable elimination
//   4  modes three times as long
//   5  walks ten times as long
//   6  its first 1000 decisions at random
//   7  substitutes equivalent literals
#include "global/sort.h"
#include "portfolio/portfolio.h"

namespace kindsat {

static const std::vector<std::vector<SettingValue>> rows = {
    {{"stable", 1}},
    {{"phase", 0}},
    {{"eliminate", 0}},
    {{"mode-length", 3000}},
    {{"walk-effort", 1}},
    {{"random-decisions", 1000}},
    {{"substitute", 1}},
};

std::vector<SettingValue> diversification(int member, int64_t seed) {
    if (member == 0) return {};
    std::vector<SettingValue> settings = rows[size_t(member - 1) % rows.size()];
    settings.push_back({"seed", double(1 + (seed - 1 + member) % max_seed)});
    return settings;
}

} // namespace kindsat
