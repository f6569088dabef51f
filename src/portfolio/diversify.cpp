// What makes the members of a portfolio search differently. Member 0 is the search as it
// stands; each later one takes its own seed (which shuffles the modern search's first order and
// steers its random choices) and a row of this list, which repeats past its end.
#include "global/sort.h"
#include "portfolio/portfolio.h"

namespace kindsat {

static const std::vector<std::vector<SettingValue>> rows = {
    {{"stable", 1}},              // 1: starts in the stable mode (target phases, Luby restarts)
    {{"phase", 0}},               // 2: decides false first
    {{"eliminate", 0}},           // 3: no variable elimination
    {{"mode-length", 3000}},      // 4: modes three times as long
    {{"walk-effort", 1}},         // 5: walks ten times as long
    {{"random-decisions", 1000}}, // 6: its first 1000 decisions at random
    {{"substitute", 1}},          // 7: substitutes equivalent literals
};

std::vector<SettingValue> diversification(int member, int64_t seed) {
    if (member == 0) return {};
    std::vector<SettingValue> settings = rows[size_t(member - 1) % rows.size()];
    settings.push_back({"seed", double(1 + (seed - 1 + member) % max_seed)});
    return settings;
}

} // namespace kindsat
