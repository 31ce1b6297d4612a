// "php -S" for the tests: serves a folder of the test's own on the loopback
// interface while the object lives, on a port the system hands out.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace php_server {

// A free port of the loopback interface, as the system hands one out; 0 when
// there is none.
inline int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(s);
    return port;
}

// Whether something listens on the loopback port.
inline bool Accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return ok;
}

// Starts a program (searched in PATH) with its output thrown away; -1 when it
// could not be started.
inline pid_t Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Ends a program that Spawn started and waits for it.
inline void Stop(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

class PhpServer {
  public:
    // phpOptions go before "-S", such as {"-d", "name=value"}.
    PhpServer(const std::string& folder, int port, const std::vector<std::string>& phpOptions = {}) {
        std::vector<std::string> arguments = {"php"};
        arguments.insert(arguments.end(), phpOptions.begin(), phpOptions.end());
        arguments.insert(arguments.end(), {"-S", "127.0.0.1:" + std::to_string(port), "-t", folder});
        pid_ = Spawn(arguments);
        // Until it listens (each try waits on the connection itself).
        for (int i = 0; pid_ > 0 && i < 3000 && !Accepts(port); ++i) usleep(10000);
    }
    ~PhpServer() { Stop(pid_); }
    PhpServer(const PhpServer&) = delete;
    PhpServer& operator=(const PhpServer&) = delete;

    bool Running() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

}  // namespace php_server
