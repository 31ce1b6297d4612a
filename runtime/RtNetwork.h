// Whether this machine is connected to a network beyond itself.
//
// The system's network information (Qt's reachability backend, such as
// NetworkManager's) answers when a backend is available; otherwise a network
// interface other than loopback that is up and running counts as a
// connection. Any thread may ask: the backend lives on the user-interface
// thread, and another thread's question is answered there (within a few
// seconds, else by the interface check).
#pragma once

bool RtSystemReportsOnline();

// The fallback on its own: true when an interface other than loopback is up
// and running.
bool RtAnyNetworkInterfaceUp();
