/*
 * Starts a program with its standard streams on pipes, feeds it input while collecting both
 * outputs, and reaps it for its exit status and peak memory. The shorter ways to start one all end
 * in the overload that takes a path, where a single poll loop serves the pipes and sends the
 * optional signal. Other functions treat the text such a run leaves: they star out values that
 * vary between runs, build the text expected after that, or pick one count from a report. The
 * label columns in them must match the program's output to the character.
 */
#include "support/run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace kindsat::test {

// argv must have at least one entry here, because its first one is also the path to start.
RunResult runProgram(const std::vector<std::string>& argv, const RunInput& with) {
    return runProgram(argv[0], argv, with);
}

RunResult runProgram(const std::string& path, const std::vector<std::string>& argv,
                     const RunInput& with) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    // The child must not keep the write end of its own standard input: while any copy is open,
    // reading there never comes to an end of file.
    for (int fd : {in_pipe[1], out_pipe[0], err_pipe[0]})
        posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char*> args;
    // posix_spawn takes pointers to non-const characters. They point into argv, which outlives the
    // call, and the null after them ends the list even when argv is empty.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, args.data(), environ) != 0)
        throw std::runtime_error("cannot start " + path);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends. If it kept out_pipe[1] or err_pipe[1], the reads below
    // would never return 0 and the loop would not end.
    for (int fd : {in_pipe[0], out_pipe[1], err_pipe[1]}) close(fd);
    // A program that stops reading must not end the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);

    RunResult result;
    struct pollfd fds[3] = {
        {out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_pipe[1], POLLOUT, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    size_t written = 0;
    if (with.input.empty()) {
        close(in_pipe[1]);
        // poll skips an entry whose descriptor is negative, so -1 marks a stream as finished here
        // and below.
        fds[2].fd = -1;
    }
    auto start = std::chrono::steady_clock::now();
    bool signalled = with.signal == 0;
    // Counts the two output pipes still open; the loop ends when both have reached end of file,
    // whether or not all input was taken.
    int open_count = 2;
    char buffer[65536];
    while (open_count > 0) {
        // Without a pending signal poll waits as long as it takes. With one it wakes after the
        // milliseconds left, so the signal goes out even while the program is silent.
        int timeout = -1;
        if (!signalled) {
            auto due = start + std::chrono::milliseconds(with.signal_after_ms);
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                due - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                kill(pid, with.signal);
                signalled = true;
            } else
                timeout = int(left.count());
        }
        if (poll(fds, 3, timeout) < 0) throw std::runtime_error("poll failed");
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            ssize_t n = write(fds[2].fd, with.input.data() + written, with.input.size() - written);
            if (n > 0) written += size_t(n);
            // A failed write means the program no longer reads, so the rest of the input is
            // dropped. Closing after the last byte is what gives the program its end of file.
            if (n <= 0 || written == with.input.size()) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
        for (int k = 0; k < 2; k++) {
            // Any event counts, not just POLLIN: a hangup without data must also reach the read,
            // whose 0 closes the stream.
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0)
                sinks[k]->append(buffer, size_t(n));
            else {
                close(fds[k].fd);
                fds[k].fd = -1;
                open_count--;
            }
        }
    }
    if (fds[2].fd >= 0) close(fds[2].fd);
    int status;
    struct rusage usage;
    // wait4 reaps this child and gives the resource usage of it alone, not a maximum over earlier
    // children.
    wait4(pid, &status, 0, &usage);
    // A program killed by SIGKILL, signal 9, gives 128 + 9 = 137, as a shell reports it.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peak_kb = usage.ru_maxrss;
    return result;
}

double physicalMemory() { return double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE)); }

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path == nullptr ? "" : path;
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        // An empty entry of PATH has end == start and is skipped; this also covers a PATH that is
        // unset.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

RunResult runKindsat(const std::vector<std::string>& args, const RunInput& with) {
    std::vector<std::string> argv{KINDSAT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, with);
}

TempFile::TempFile(const std::string& contents, const std::string& suffix) {
    std::string pattern = "/tmp/kindsat-test-XXXXXX" + suffix;
    // mkstemps replaces the X's in place, so it needs a writable, zero-terminated copy, and the
    // suffix length to find them before the suffix.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    int fd = mkstemps(name.data(), int(suffix.size()));
    if (fd < 0) throw std::runtime_error("mkstemps failed");
    close(fd);
    path_ = name.data();
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // contents are on disk when the constructor returns.
    std::ofstream(path_, std::ios::binary) << contents;
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

// Works line by line, keeping each newline. "conflicts : 12   (3000 /sec)" keeps its count and
// becomes "conflicts : 12   (* /sec)"; a line without a rate is replaced whole if it starts with
// one of the varying labels, after an optional "c ".
std::string maskTimes(const std::string& report) {
    // The lines whose value varies from run to run, and its unit.
    const std::pair<std::string, const char*> varying[] = {{"CPU time              : ", " s"},
                                                           {"wall time             : ", " s"},
                                                           {"peak memory           : ", " MB"}};
    std::string masked;
    size_t pos = 0;
    while (pos < report.size()) {
        size_t end = report.find('\n', pos);
        end = end == std::string::npos ? report.size() : end + 1;
        std::string line = report.substr(pos, end - pos);
        size_t open = line.find("   (");
        size_t close = line.find(" /sec)");
        size_t at = line.compare(0, 2, "c ") == 0 ? 2 : 0;
        if (open != std::string::npos && close != std::string::npos && close > open)
            line = line.substr(0, open) + "   (* /sec)" + line.substr(close + 6);
        else
            for (const auto& [label, unit] : varying)
                if (line.compare(at, label.size(), label) == 0)
                    line =
                        line.substr(0, at) + label + "*" + unit + (line.back() == '\n' ? "\n" : "");
        masked += line;
        pos = end;
    }
    return masked;
}

std::string runStatistics(const std::string& prefix) {
    return prefix + "STATISTICS:\n" + prefix + "wall time             : * s\n" + prefix +
           "CPU time              : * s\n" + prefix + "peak memory           : * MB\n";
}

// Labels are padded to 22 characters and followed by ": ", so the number starts 24 after the
// match; a label must not be longer than 22. The first match counts, and stoll stops at the blanks
// before a rate.
int64_t counter(const std::string& report, const std::string& label) {
    size_t at = report.find(label + std::string(22 - label.size(), ' ') + ": ");
    if (at == std::string::npos) return -1;
    return std::stoll(report.substr(at + 24));
}

std::string maskedStatistics(int starts, int conflicts, int decisions, int propagations,
                             int inspects, const std::string& prefix) {
    auto line = [&](const char* label, int value) {
        return prefix + label + std::to_string(value) + "   (* /sec)\n";
    };
    return prefix + "starts                : " + std::to_string(starts) + "\n" +
           line("conflicts             : ", conflicts) +
           line("decisions             : ", decisions) +
           line("propagations          : ", propagations) +
           line("inspects              : ", inspects) + prefix + "CPU time              : * s\n";
}

bool haveCorpus() { return std::ifstream(KINDSAT_CORPUS_DIR "/manifest.tsv").good(); }

} // namespace kindsat::test
