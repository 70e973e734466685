#pragma once
// Which program this is: the brand chosen from the executable's name and the
// running version. Set once at start-up, before any request thread starts;
// read everywhere afterwards.
#include <cstdint>
#include <string>

namespace core {

// The brand name: window titles, messages, the agent name of requests.
inline std::string ProgramTitle = "Veltrano";
// The running version's text (the packed "Version" entry), as sent to the
// report server.
inline std::string ProgramVersion;
// Exactly one of the two is 1.
inline std::int32_t MainBrandActive = 1;
inline std::int32_t SecondBrandActive = 0;

}  // namespace core
