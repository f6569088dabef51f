#include "support/run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace kindsat::test {

RunResult runProgram(const std::vector<std::string>& argv) { return runProgram(argv[0], argv); }

RunResult runProgram(const std::string& path, const std::vector<std::string>& argv) {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, args.data(), environ) != 0)
        throw std::runtime_error("cannot start " + path);
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[1]);
    close(err_pipe[1]);

    RunResult result;
    struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    char buffer[65536];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) throw std::runtime_error("poll failed");
        for (int k = 0; k < 2; k++) {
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
    int status;
    waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path == nullptr ? "" : path;
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

RunResult runKindsat(const std::vector<std::string>& args) {
    std::vector<std::string> argv{KINDSAT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

TempFile::TempFile(const std::string& contents, const std::string& suffix) {
    std::string pattern = "/tmp/kindsat-test-XXXXXX" + suffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    int fd = mkstemps(name.data(), int(suffix.size()));
    if (fd < 0) throw std::runtime_error("mkstemps failed");
    close(fd);
    path_ = name.data();
    std::ofstream(path_, std::ios::binary) << contents;
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

std::string maskTimes(const std::string& report) {
    const std::string cpu_label = "CPU time              : ";
    std::string masked;
    size_t pos = 0;
    while (pos < report.size()) {
        size_t end = report.find('\n', pos);
        end = end == std::string::npos ? report.size() : end + 1;
        std::string line = report.substr(pos, end - pos);
        size_t open = line.find("   (");
        size_t close = line.find(" /sec)");
        if (open != std::string::npos && close != std::string::npos && close > open)
            line = line.substr(0, open) + "   (* /sec)" + line.substr(close + 6);
        else if (line.compare(0, cpu_label.size(), cpu_label) == 0)
            line = cpu_label + "* s" + (line.back() == '\n' ? "\n" : "");
        masked += line;
        pos = end;
    }
    return masked;
}

std::string maskedStatistics(int starts, int conflicts, int decisions, int propagations,
                             int inspects) {
    auto line = [](const char* label, int value) {
        return std::string(label) + std::to_string(value) + "   (* /sec)\n";
    };
    return "starts                : " + std::to_string(starts) + "\n" +
           line("conflicts             : ", conflicts) +
           line("decisions             : ", decisions) +
           line("propagations          : ", propagations) +
           line("inspects              : ", inspects) + "CPU time              : * s\n";
}

bool haveCorpus() { return std::ifstream(KINDSAT_CORPUS_DIR "/manifest.tsv").good(); }

} // namespace kindsat::test
