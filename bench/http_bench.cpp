// Downloading 100 MB from a server on 127.0.0.1: RtHttpGet beside the curl
// program fetching the same file in the same run (written to /dev/null).
// Goal: RtHttpGet within 1.2 times curl's time.
#include "HttpRequest.h"
#include "LocalServer.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>

// POSIX leaves this declaration to the program; passing it to posix_spawn hands curl this
// process's environment.
extern char** environ;

namespace {

// 100 × 1,048,576 = 104,857,600 bytes.
constexpr size_t kFileSize = 100u << 20;

// Both statics are built on the first call and shared by the two benchmarks; the body comes first,
// so it outlives the server whose handler reads it.
testserver::Server& FileServer() {
    static const std::string file(kFileSize, 'z');
    static testserver::Server server(
        [](const testserver::Request&, testserver::Connection& c) { c.Respond("200 OK", "", file); });
    return server;
}

void BM_RtHttpGet(benchmark::State& state) {
    const std::string url = FileServer().Url("/file");
    for (auto _ : state) {
        Bytes bytes = RtHttpGet(url, kFileSize);
        if (bytes.size() != kFileSize)
            state.SkipWithError("short download");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_RtHttpGet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlProgram(benchmark::State& state) {
    std::string url = FileServer().Url("/file");
    std::string program = ZAV_CURL_PROGRAM;
    // -f turns an HTTP error status into a non-zero exit code, which the check in the loop relies
    // on.
    char silent[] = "-sSf";
    char output[] = "-o";
    char sink[] = "/dev/null";
    // posix_spawn takes non-const char pointers, hence the arrays and non-const strings, and needs
    // the closing null.
    char* argv[] = {program.data(), silent, output, sink, url.data(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        // The order matters: pid is valid only after a successful spawn, and the exit code only
        // after a normal exit.
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
// Wall time, since this process's CPU time would leave out curl's work.
BENCHMARK(BM_CurlProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
