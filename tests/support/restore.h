#pragma once
// A process-wide setting that a test changes (the engine's fault and write
// hooks, the hooks of waits and notices, the guarded folder, the length of
// a wait) is put back when the scope ends, however it ends: a failed ASSERT
// returns early, and a hook left set would fail every later test of the run.
// Works with any setter that returns what it replaces:
//
//     const pvtest::Restore faults(dbf::setFaultHook);            // as it is now, at the end
//     const pvtest::Restore waits(dbf::setWaitHook, [&](...) {}); // set now, put back at the end
#include <type_traits>
#include <utility>

namespace pvtest {

template <typename Value, typename Arg>
class Restore
{
public:
    using Setter = Value (*)(Arg);

    // Leaves the setting as it is, whatever the scope sets meanwhile.
    explicit Restore(Setter set) : m_set(set), m_before(set(Value{})) { m_set(m_before); }
    // Sets value for the scope.
    Restore(Setter set, std::type_identity_t<Value> value) : m_set(set), m_before(set(std::move(value))) {}
    ~Restore() { m_set(std::move(m_before)); }

    Restore(const Restore &) = delete;
    Restore &operator=(const Restore &) = delete;

private:
    Setter m_set;
    Value m_before;
};

} // namespace pvtest
