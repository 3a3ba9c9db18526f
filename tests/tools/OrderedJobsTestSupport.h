#pragma once

#include <cstddef>
#include <numeric>
#include <vector>

// 0, 1, ..., count - 1: the order in which jobs must finish.
inline std::vector<std::size_t> Indices(std::size_t count)
{
    std::vector<std::size_t> all(count);
    std::iota(all.begin(), all.end(), std::size_t{0});
    return all;
}
