// The itfcode program: reads code texts, writes code strings (and images), reports refusals.
#pragma once

#include <span>
#include <string>

namespace itfcode {

inline constexpr int kExitAllEncoded = 0;
inline constexpr int kExitSomeRefused = 1;
inline constexpr int kExitUsage = 2;

// Runs the program on its arguments (without the program name), with the standard streams.
int Run(std::span<const std::string> args);

}  // namespace itfcode
