// The parallel adapter's wiring on the standard PC parallel port registers.
#pragma once

#include <cstdint>

namespace orv::link {

// Data register bits.
inline constexpr std::uint32_t kParallelData = 0x01;
inline constexpr std::uint32_t kParallelClock = 0x02;
inline constexpr std::uint32_t kParallelReset = 0x08;  // 1 = released
// Data in, the status register's ACK input, as seen in ParallelIn.
inline constexpr std::uint16_t kParallelDataIn = 0x4000;

}  // namespace orv::link
