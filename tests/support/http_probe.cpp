// http_probe URL MAX_BYTES DEADLINE_SECONDS ADDRESS_SPACE_MIB: one HttpRequest
// in a process whose address space is capped, so that a test can watch its
// memory, its time and how it ends. MAX_BYTES "-" keeps no limit. Prints the
// status and the size of the result on two lines; exit status 0 when the
// request returned. MAX_BYTES "default" leaves the request's own limit.
#include "HttpRequest.h"

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    const rlim_t limit = static_cast<rlim_t>(std::strtoull(argv[4], nullptr, 10)) << 20;
    const rlimit space{limit, limit};
    if (setrlimit(RLIMIT_AS, &space) != 0)
        return 3;
    Text status;
    HttpRequestArgs args;
    args.status = &status;
    const std::string maxBytes = argv[2];
    if (maxBytes == "-")
        args.maxBytes = SIZE_MAX;
    else if (maxBytes != "default")
        args.maxBytes = std::strtoull(maxBytes.c_str(), nullptr, 10);
    args.deadlineSeconds = std::atoi(argv[3]);
    const Text body = HttpRequest(argv[1], args);
    std::printf("%s\n%zu\n", status.c_str(), body.size());
    return 0;
}
