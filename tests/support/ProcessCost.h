#pragma once
// What this process holds and spends, as the kernel counts it.

// Its open sockets (D-Bus connections, the X connection, ...).
int openSockets();
// Its open files of every kind.
int openFiles();
// The processor time it has used so far, user and system, in milliseconds.
long long cpuMs();
