#pragma once

#include <functional>

// Every event handler runs under this guard: an exception shows its message in
// a box and the program carries on, as the desktop program always did.
void runGuarded(const std::function<void()>& handler);
