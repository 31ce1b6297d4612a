// The network interfaces a test gives in place of the system's.
//
// This header defines getifaddrs and freeifaddrs for the test program that
// includes it (in one source file only): while a list is set they answer that
// list (or a failure), otherwise they pass the call on to the C library.
// Set the list on the test's own thread before the code under test asks.
#pragma once

#include <dlfcn.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <cerrno>
#include <string>
#include <vector>

struct FakeInterface {
    std::string name;
    unsigned flags;
};

namespace fake_interfaces {

inline bool active = false;
inline bool fails = false;
inline std::vector<FakeInterface> given;
inline std::vector<ifaddrs> entries;

}  // namespace fake_interfaces

// Answers these interfaces from now on.
inline void SetFakeInterfaces(std::vector<FakeInterface> interfaces) {
    fake_interfaces::given = std::move(interfaces);
    fake_interfaces::fails = false;
    fake_interfaces::active = true;
}

// Answers a failure (-1, ENOMEM) from now on.
inline void SetFakeInterfacesFailing() {
    SetFakeInterfaces({});
    fake_interfaces::fails = true;
}

// Passes the calls on to the system again.
inline void ClearFakeInterfaces() {
    fake_interfaces::active = false;
}

extern "C" int getifaddrs(ifaddrs** list) noexcept {
    using namespace fake_interfaces;
    if (!active) {
        static const auto real = reinterpret_cast<int (*)(ifaddrs**)>(dlsym(RTLD_NEXT, "getifaddrs"));
        return real(list);
    }
    if (fails) {
        errno = ENOMEM;
        return -1;
    }
    entries.assign(given.size(), ifaddrs{});
    for (std::size_t i = 0; i < given.size(); ++i) {
        entries[i].ifa_next = i + 1 < given.size() ? &entries[i + 1] : nullptr;
        entries[i].ifa_name = given[i].name.data();
        entries[i].ifa_flags = given[i].flags;
    }
    *list = entries.empty() ? nullptr : entries.data();
    return 0;
}

extern "C" void freeifaddrs(ifaddrs* list) noexcept {
    using namespace fake_interfaces;
    if (list == nullptr || (!entries.empty() && list == entries.data())) {
        return;
    }
    static const auto real = reinterpret_cast<void (*)(ifaddrs*)>(dlsym(RTLD_NEXT, "freeifaddrs"));
    real(list);
}
