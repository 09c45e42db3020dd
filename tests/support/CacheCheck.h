#pragma once
// For tests that run the program as a child process on a scenario's mouse: the cache file the
// child left against what the mouse holds.
#include <QString>

#include <cstdint>

// The cache file of mouse `cid`/`mid` holds the image of the first mouse of `scenario`, as the
// library loads the scenario afresh (its active profile). Fails the running test otherwise;
// a missing file passes where `mayBeMissing` (a mouse that was never loaded).
void compareCacheWithScenarioMouse(const QString& scenario, uint8_t cid, uint8_t mid, bool mayBeMissing = false);
