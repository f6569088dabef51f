// Whether what was written to standard output has reached it. A full disk or a closed stream
// shows only when the buffered bytes are written out, so this flushes first; the error flag
// then also tells of any earlier write that failed.
#pragma once

#include <cstdio>

namespace kindsat {

inline bool stdoutWritten() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

} // namespace kindsat
