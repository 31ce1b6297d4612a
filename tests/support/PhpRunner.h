// Running PHP from the tests: the command-line php, when installed, on files
// the test wrote. Commands are the test's own, with its own paths quoted.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace php_runner {

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs a command line and gives its standard output; status receives the
// exit status (-1 when it did not exit normally).
inline std::string RunCommand(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

inline std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

inline bool HavePhp() {
    int status = 0;
    RunCommand("php -v >/dev/null 2>&1", status);
    return status == 0;
}

struct PhpRun {
    int lintStatus = -1;
    std::string lint;
    int status = -1;
    std::string output;
};

// Writes the PHP bytes to folder/demo.php, checks it with "php -l" and runs
// it from that folder.
inline PhpRun LintAndRun(const std::filesystem::path& folder, std::string_view php) {
    PhpRun run;
    const std::filesystem::path file = folder / "demo.php";
    WriteAll(file, php);
    run.lint = RunCommand("php -l " + Quoted(file) + " 2>&1", run.lintStatus);
    if (run.lintStatus == 0)
        run.output = RunCommand("cd " + Quoted(folder) + " && php demo.php 2>&1", run.status);
    return run;
}

}  // namespace php_runner
