#pragma once
// The flags that the register's writers take, named so that a call says what it does and a
// swapped or bare flag does not compile.
#include <cstdint>

// A register's error flag (gregister::setError): raised when its value is lost.
enum class registerError : uint8_t { cleared, raised };
// Whether a change is told: setError tells the linked computers, setOperatorMask the journal.
enum class registerNews : uint8_t { told, quiet };
// A mask's new state: the operator's, the data sources' or the scripts'.
enum class maskState : uint8_t { unmasked, masked };
constexpr maskState maskStateOf(bool masked) { return masked ? maskState::masked : maskState::unmasked; }
// Where a supplement's new value comes from: fresh from its source, which keeps it where it
// keeps values, or restored at the open from what was kept already.
enum class valueChange : uint8_t { restored, fresh };
