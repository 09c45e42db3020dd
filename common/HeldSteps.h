#pragma once

// What the GUI thread is held in (a modal dialog's run, a wait, the end's writes), named for the
// quit's watcher (app/QuitSignals.h): a quit it has to cut short says which step it cut. Names
// are texts that live as long as the program (literals, a class's meta-object name); the watcher
// reads them from its own thread while the GUI thread may hold any lock, so they are kept in
// plain atomics, never allocated. Entered and left on the GUI thread only, in any order.
namespace HeldSteps {

// Marks `name` as entered; returns its slot for leave() (-1 when the record is full).
int enter(const char* name);
void leave(int slot);

// The step entered last of those not left yet; null for none. Safe in a signal handler.
const char* innermost();

// A step for the length of a scope.
class Scope {
public:
    explicit Scope(const char* name)
        : m_slot(enter(name))
    {
    }
    ~Scope() { leave(m_slot); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    int m_slot;
};

}  // namespace HeldSteps
